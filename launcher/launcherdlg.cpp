/*
 * Builds the launcher's window and carries out what its buttons ask for. A click hands the
 * button's id to launcherAction together with the window itself, which then calls back through the
 * LauncherHost methods. The program that startProgram launches is kept in program_, where
 * waitForProgram finds it, so the start has to come before the wait.
 */
#include "launcher/launcherdlg.h"

#include "launcher/bitmapbutton.h"
#include "launcher/chooser.h"
#include "launcher/shareddlg.h"
#include "platform/win/msgbox.h"
#include "platform/fs/dosfs.h"
#include "platform/help/help.h"

#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include <cstdint>

namespace {

constexpr QSize kWindowSize(480, 320);
// Each button's place, in the order of kLauncherButtons: two columns of three.
constexpr QPoint kButtonPlaces[] = {{20, 90}, {20, 150}, {20, 210}, {310, 90}, {310, 210}, {310, 150}};
// The constructor indexes both tables with the same i, so a button added without a place stops the
// build.
static_assert(std::size(kButtonPlaces) == std::size(kLauncherButtons));

} // namespace

CLauncherDlg::CLauncherDlg(LauncherSetup setup) : QDialog(nullptr, Qt::FramelessWindowHint), setup_(std::move(setup)) {
    setWindowTitle("The Corvan Utilities");
    setWindowIcon(QIcon(QPixmap::fromImage(LoadBitmapWithPalette(setup_.artFolder, "129"))));
    setFixedSize(kWindowSize);
    for (size_t i = 0; i < std::size(kLauncherButtons); ++i) {
        const LauncherButton& entry = kLauncherButtons[i];
        auto* button = new DBitmapButton(this);
        button->setGeometry(QRect(kButtonPlaces[i], QSize(150, 40)));
        button->AutoLoad(setup_.artFolder, entry.caption);
        button->SizeToContent();
        button->setToolTip(entry.tip);
        button->setAccessibleName(entry.caption);
        // The id is copied into the handler. An action that answers close ends the dialog with
        // kButtonQuit as its result code.
        connect(button, &QAbstractButton::clicked, this, [this, id = entry.id] {
            if (launcherAction(id, *this, setup_.places) == LauncherOutcome::close) done(kButtonQuit);
        });
        // Kept in table order, since button() finds an id in kLauncherButtons and takes the widget
        // at the same index.
        buttons_.push_back(button);
    }
    background_ = LoadBitmapWithPalette(setup_.artFolder, "133");
}

DBitmapButton* CLauncherDlg::button(int id) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (kLauncherButtons[i].id == id) return buttons_[i];
    return nullptr;
}

void CLauncherDlg::paintEvent(QPaintEvent*) {
    if (background_.isNull()) return;
    QPainter painter(this);
    // The picture's last column and row are left out: of a 480 by 320 picture, 479 by 319 is
    // stretched over the window.
    const QRect source(0, 0, background_.width() - 1, background_.height() - 1);
    painter.drawImage(rect(), background_, source);
}

void CLauncherDlg::keyPressEvent(QKeyEvent* event) {
    // QDialog would click its default button on Enter. Other keys still reach it, so Escape closes
    // the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return; // Enter does nothing
    QDialog::keyPressEvent(event);
}

std::optional<std::string> CLauncherDlg::chooseProduct(int action) {
    CProductChooserDlg chooser(action, setup_.places.webAddress, this);
    // Cancel becomes no value at all, so the caller need not test for an empty folder.
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.result();
}

int CLauncherDlg::shellOpen(const std::string& target, bool address) {
    const QUrl url = address ? QUrl(QString::fromStdString(target)) : QUrl::fromLocalFile(QString::fromStdString(target));
    // Qt reports just success or failure, which is turned into the number the LauncherHost
    // interface expects: 42 for opened, 31 for not.
    return QDesktopServices::openUrl(url) ? 42 : 31;
}

bool CLauncherDlg::openHelp(const std::string& dosPath, int context) {
    std::string host;
    return fsResolve(dosPath, false, host) && helpOpen(host, HelpCommand::context, context);
}

bool CLauncherDlg::startProgram(const std::vector<std::string>& argv) {
    // An empty command is refused before the process call, which leaves program_ as it was.
    return !argv.empty() && winCreateProcess(argv, program_, nullptr);
}

void CLauncherDlg::waitForProgram() {
    // A wait that merely runs out is started again; any other answer, a failure included, ends the
    // loop.
    while (winWaitProcess(program_, UINT32_MAX, nullptr) == WinWait::timeout) {
    }
}

bool CLauncherDlg::askRemoveSharedFile(const std::string& path) {
    CSharedFileDlg question(path, this);
    // Just winIdYes counts as consent, so any other way of ending the dialog keeps the file.
    return question.exec() == winIdYes;
}

void CLauncherDlg::setWindowVisible(bool visible) { setVisible(visible); }
