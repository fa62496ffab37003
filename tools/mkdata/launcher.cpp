// The launcher's pictures: a dusk sky over a banked curve for the
// background, and for each button a bevelled plate with its caption in
// white, the down picture darker and sunk by a pixel. Drawn by Qt without
// antialiasing and reduced to one 256-colour table of ramps, so every file
// is the same on every run.
#include "tools/mkdata/launcher.h"

#include "platform/ui/app.h"
#include "support/outfile.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Seven ramps of 32 shades - grey, blue, red, orange, green, yellow, violet -
// and the dusk sky's 32 steps from night blue to orange.
QList<QRgb> launcherColours() {
    // The brightest shade of each ramp, in RGB.
    const int tips[7][3] = {{255, 255, 255}, {90, 150, 255}, {255, 70, 60}, {255, 160, 40},
                            {80, 220, 90},   {255, 240, 90}, {190, 110, 255}};
    QList<QRgb> table;
    // Dividing by 31 makes shade 0 black and shade 31 the exact tip. The product comes first to
    // keep precision: blue's red part at shade 16 is 90 * 16 / 31 = 46.
    for (const auto& tip : tips)
        for (int shade = 0; shade < 32; ++shade)
            table.push_back(qRgb(tip[0] * shade / 31, tip[1] * shade / 31, tip[2] * shade / 31));
    // Seven ramps of 32 give 224 entries, and these 32 fill the table to 256, the most an 8-bit
    // picture can index. The ends, (20, 30, 90) and (250, 150, 60), equal the gradient's ends in
    // background().
    for (int step = 0; step < 32; ++step)
        table.push_back(qRgb(20 + 230 * step / 31, 30 + 120 * step / 31, 90 - 30 * step / 31));
    return table;
}

// Each pixel takes a near table colour with no dither pattern, so flat areas stay flat. Drawing
// colours that are not in the table shift slightly.
QImage indexed(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_Indexed8, launcherColours(),
                                   Qt::ThresholdDither | Qt::AvoidDither);
}

QImage background() {
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter p(&image);
    // The gradient ends at y = 200, where the grass drawn below begins.
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(20, 30, 90));
    sky.setColorAt(1, QColor(250, 150, 60));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 50));
    p.drawRect(0, 200, 480, 120);
    // The banked curve and its kerb.
    p.setBrush(QColor(70, 70, 70));
    // The top of this ellipse is at 330 - 90 = 240. The grass ellipse painted over it tops out at
    // 340 - 60 = 280, which leaves a grey band 40 pixels deep at the middle.
    p.drawEllipse(QPoint(240, 330), 300, 90);
    p.setBrush(QColor(40, 110, 50));
    p.drawEllipse(QPoint(240, 340), 220, 60);
    // 24 blocks of 20 pixels span the full 480, red on even i. They come after the road because
    // their rows 236 to 241 overlap its top edge.
    for (int i = 0; i < 24; ++i) {
        p.setBrush(i % 2 ? QColor(255, 255, 255) : QColor(220, 40, 40));
        p.drawRect(i * 20, 236, 20, 6);
    }
    QFont title;
    title.setPixelSize(30);
    title.setBold(true);
    title.setStyleStrategy(QFont::NoAntialias);
    p.setFont(title);
    p.setPen(QColor(255, 240, 120));
    p.drawText(QRect(0, 8, 480, 40), Qt::AlignCenter, "Corvan Utilities");
    return indexed(image);
}

QImage button(const char* caption, bool down) {
    QImage image(150, 40, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor face = down ? QColor(30, 60, 140) : QColor(60, 110, 220);
    p.fillRect(image.rect(), face);
    // A light top and left edge with a dark bottom and right edge looks raised; swapping the two
    // pens for the down picture makes it look pressed.
    p.setPen(down ? QColor(10, 20, 60) : QColor(180, 210, 255));
    p.drawLine(0, 0, 149, 0);
    p.drawLine(0, 0, 0, 39);
    p.setPen(down ? QColor(180, 210, 255) : QColor(10, 20, 60));
    p.drawLine(0, 39, 149, 39);
    p.drawLine(149, 0, 149, 39);
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect().translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, caption);
    return indexed(image);
}

// A ring: the inner disc has the background's colour and the same centre, (16, 16), leaving a band
// 6 pixels wide.
QImage icon() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 90));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 160, 40));
    p.drawEllipse(4, 4, 24, 24);
    p.setBrush(QColor(20, 30, 90));
    p.drawEllipse(10, 10, 12, 12);
    return indexed(image);
}

} // namespace

int mkdataLauncherArt(const MkdataPaths& paths, std::FILE* err) {
    // Has to come before the Qt application starts, which is when Qt reads the variable. It lets
    // the pictures be drawn without a display, and a platform already chosen is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    uiQtApp();
    const std::filesystem::path folder = std::filesystem::path(paths.home) / "UPDATER/c/CORVAN/UTILS";
    std::error_code ec;
    // A failure is held in ec and reported by the loop below with the first file's path.
    std::filesystem::create_directories(folder, ec);
    std::vector<std::pair<std::string, QImage>> files = {{"133", background()}, {"129", icon()}};
    for (const char* caption : {"UPDATE", "UNINSTALL", "SUPPORT", "WEB", "QUIT", "README"}) {
        // "QUIT", for example, gives QUITU.BMP and QUITD.BMP.
        files.emplace_back(std::string(caption) + "U", button(caption, false));
        files.emplace_back(std::string(caption) + "D", button(caption, true));
    }
    for (const auto& [name, image] : files) {
        // Encoded in memory first, so a picture that cannot be encoded never reaches the disk.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const std::string path = (folder / (name + ".BMP")).string();
        std::string why = ec ? ec.message() : "cannot encode the picture";
        // The order matters: a folder error skips the encoding, and a failed encoding skips the
        // write, so why still holds the matching reason. The first failure ends the run, and files
        // written before it stay.
        if (ec || !image.save(&buffer, "BMP") ||
            !outFileSave(path, {reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())}, &why)) {
            std::fprintf(err, "mkdata: %s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
    }
    return 0;
}
