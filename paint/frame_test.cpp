/*
 * Drives the paint program's main frame the way a user would, by menu actions triggered by command
 * number, mouse events sent to the view, gadget clicks, drops and the clipboard, and then reads
 * the results from the canvas, the document and the gadgets. A new frame is built before each test
 * on a blank sheet and the test palette, so colour, tool and document begin at their defaults.
 * Dialogs must be prepared before the action that opens them: file names come from a back end,
 * message boxes take scripted answers and go into a log. Some tests need the frame shown first,
 * because the placing of windows, scrolling and menus depend on it.
 */
#include "paint/frame.h"
#include "paint/bodybars.h"
#include "paint/colorbutton.h"
#include "paint/crewwindow.h"
#include "paint/palettewindow.h"
#include "paint/textdlg.h"
#include "paint/paint_testing.h"
#include "paint/view.h"
#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct FrameTest : ::testing::Test {
    PaintTempDir temp;
    // Initialised from temp, so temp has to stay declared above it.
    fs::path dir = temp.path;
    std::unique_ptr<PintoraFrame> frame;
    // The application object must exist before a widget is built. The message boxes are reset
    // because the tests count the log's entries from zero.
    void SetUp() override {
        paintTestApp();
        winResetMessageBoxes();
        frame = std::make_unique<PintoraFrame>(sheetTemplate(), paintTestPalette());
    }
    // Takes the test's file dialog answer away, so that it does not reach the next test, and
    // destroys the frame while the temporary folder still exists.
    void TearDown() override {
        uiSetFileDialogBackEnd({});
        frame.reset();
    }
    // The path is captured by value, so the answer outlives this call. It is given to each later
    // dialog, for opening or saving, until another call replaces it.
    void answerDialog(const fs::path& path) {
        uiSetFileDialogBackEnd([path](const FileDialogRequest&) { return QString::fromStdString(path.string()); });
    }
    // Sends one left-button event straight to the view, without the window system. The point is in
    // view pixels, which are sheet pixels at zoom 1. A release carries no held button, since Qt
    // reports the buttons as they are after the event.
    void press(QPoint p, QEvent::Type type) {
        QMouseEvent e(type, QPointF(p), QPointF(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame->view(), &e);
    }
};

// A PCX decoder of the test's own: 128-byte header, runs (192 + n, value, or
// a value below 192 alone) row by row, then 12 and the palette.
std::vector<uint8_t> decodePcx(const std::vector<uint8_t>& f, int& w, int& h, std::vector<uint8_t>& palette) {
    // The header holds the last column and row, low byte first, so one is added: a sheet 420 wide
    // stores 419, the bytes 163 and 1, and 163 + 256 + 1 = 420.
    w = f[8] + 256 * f[9] + 1;
    h = f[10] + 256 * f[11] + 1;
    // The stored length of a row, which may be longer than the width because rows can be padded.
    const int line = f[66] + 256 * f[67];
    std::vector<uint8_t> out;
    size_t at = 128;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row;
        // Rows are decoded one by one up to the stored length, so a run is expected to end with
        // its row. The bytes 195, 7 give three pixels of 7. A pixel of 200 has to come as 193,
        // 200, because a lone byte from 192 up would be read as a count.
        while (int(row.size()) < line) {
            const uint8_t b = f[at++];
            if (b >= 192) row.insert(row.end(), size_t(b - 192), f[at++]);
            else row.push_back(b);
        }
        // Drops the padding, so the result is packed at w pixels a row like the canvas's own
        // image.
        out.insert(out.end(), row.begin(), row.begin() + w);
    }
    // The marker must follow the last row directly. Whatever comes after it is taken as the
    // palette, and the caller checks that it is 768 bytes long.
    EXPECT_EQ(f[at], 12);
    palette.assign(f.begin() + long(at) + 1, f.end());
    return out;
}

// Exports one pen stroke under two PCX names and one BMP name. The stroke gives the sheet a colour
// that can be looked for in the files.
TEST_F(FrameTest, ExportWritesAPcxOfTheCanvasAndABmpForOtherNames) {
    frame->canvas().SetColor(130);
    press({100, 50}, QEvent::MouseButtonPress);
    press({180, 60}, QEvent::MouseMove);
    press({180, 60}, QEvent::MouseButtonRelease);
    // The second name is in capitals, as the file type must be recognised in either case.
    for (const char* name : {"car.pcx", "CAR2.PCX"}) {
        answerDialog(dir / name);
        frame->action(11103)->trigger();
        int w = 0, h = 0;
        std::vector<uint8_t> palette;
        const std::vector<uint8_t> pixels = decodePcx(paintBytesOf(dir / name), w, h, palette);
        EXPECT_EQ(w, 420);
        EXPECT_EQ(h, 420);
        EXPECT_EQ(pixels, frame->canvas().workImage()) << name;
        ASSERT_EQ(palette.size(), 768u);
        // Entry 130 begins at byte 390. Its red, green and blue bytes are packed into one number,
        // the form the test palette uses.
        EXPECT_EQ(palette[3 * 130] << 16 | palette[3 * 130 + 1] << 8 | palette[3 * 130 + 2],
                  int(paintTestPalette()[130]));
    }
    answerDialog(dir / "car.bmp");
    frame->action(11103)->trigger();
    const QImage bmp(QString::fromStdString((dir / "car.bmp").string()), "BMP");
    // Stops the test here for another format, because pixelIndex is meant for images with a colour
    // table.
    ASSERT_EQ(bmp.format(), QImage::Format_Indexed8);
    // The middle of the stroke: halfway from (100, 50) to (180, 60) is (140, 55).
    EXPECT_EQ(bmp.pixelIndex(140, 55), 130);
    EXPECT_TRUE(winMessageBoxLog().empty());
    // A name that cannot be written is reported.
    answerDialog(dir / "none" / "car.pcx");
    frame->action(11103)->trigger();
    // The log was empty just before, so this one box belongs to the failed export.
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
}

TEST_F(FrameTest, ZoomStopsAt32And1AndMapsTheMouseToTheSheet) {
    PintoraWindowView& view = frame->view();
    // Each step doubles the zoom: 1, 2, 4, 8, 16, 32. The sixth step has to leave it at 32.
    for (int i = 0; i < 6; ++i) frame->action(9166)->trigger();
    EXPECT_EQ(view.zoom(), 32);
    // Four halvings lead from 32 to 2, which would not come out if the sixth step in had been
    // counted somewhere.
    for (int i = 0; i < 4; ++i) frame->action(9167)->trigger();
    EXPECT_EQ(view.zoom(), 2);
    EXPECT_EQ(view.ToSheet({10, 10}), (PaintPoint{5, 5}));
    // Positions are divided by the zoom and rounded down: 421 / 2 gives 210, and 839 / 2 gives
    // 419, the last row of the sheet.
    EXPECT_EQ(view.ToSheet({421, 839}), (PaintPoint{210, 419}));
    // Zoomed in from a view without scrolling, the middle of the car is in view.
    frame->show();
    // The first step reaches 1 and the other two must change nothing, so the single step in that
    // follows ends at 2.
    for (int i = 0; i < 3; ++i) frame->action(9167)->trigger();
    frame->action(9166)->trigger();
    // A scrolled widget has a negative position inside its scrolling area. At zoom 2 the sheet is
    // 840 pixels wide, and bringing its middle into view moves it well to the left and up.
    EXPECT_LT(view.pos().x(), -150); // scrolled by about half the view
    EXPECT_LT(view.pos().y(), -150);
    frame->action(9167)->trigger();
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_EQ(view.width(), 420);
}

// Closes the frame twice with a changed car that has no file yet, first answering Cancel and then
// Yes.
TEST_F(FrameTest, ClosingAChangedCarAsksAndCancelKeepsIt) {
    const fs::path car = dir / "a.car";
    answerDialog(car);
    frame->canvas().SetColor(60);
    // A press and release without a move is enough to change the car.
    press({100, 50}, QEvent::MouseButtonPress);
    press({100, 50}, QEvent::MouseButtonRelease);
    // Scripted before the event is sent, because sendEvent returns after the close has been
    // handled, prompt included.
    winScriptMessageBoxAnswer(winIdCancel);
    // Qt creates events already accepted, so the frame has to refuse this one explicitly for the
    // check below to hold.
    QCloseEvent cancel;
    QApplication::sendEvent(frame.get(), &cancel);
    EXPECT_FALSE(cancel.isAccepted());
    EXPECT_FALSE(fs::exists(car));
    // The refused close left the car changed, so the prompt comes again. With Yes the car is saved
    // under the file dialog's answer, as the document has no path of its own.
    winScriptMessageBoxAnswer(winIdYes);
    QCloseEvent yes;
    QApplication::sendEvent(frame.get(), &yes);
    EXPECT_TRUE(yes.isAccepted());
    ASSERT_TRUE(fs::exists(car));
    EXPECT_EQ(frame->document().path(), car.string());
    // One prompt for each close; the successful save adds no box.
    EXPECT_EQ(winMessageBoxLog().size(), 2u);
}

TEST_F(FrameTest, PasteFloatsAPictureAndRefusesOneTooLarge) {
    // Too large by its width alone, as the height is only 2.
    QImage big(4097, 2, QImage::Format_RGB32);
    big.fill(0xFFFFFFFFu);
    QGuiApplication::clipboard()->setImage(big);
    frame->action(24324)->trigger();
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_NE(winMessageBoxLog()[0].text.find("too large"), std::string::npos);
    EXPECT_FALSE(frame->canvas().selection().floating());

    // With text on the clipboard there is no picture to paste, and with the selection tool chosen
    // but nothing lifted there is nothing to copy, so both commands are disabled.
    QGuiApplication::clipboard()->setText("only text");
    frame->canvas().SelectTool(1903);
    EXPECT_FALSE(frame->action(24324)->isEnabled());
    EXPECT_FALSE(frame->action(24323)->isEnabled());

    QImage small(3, 2, QImage::Format_RGB32);
    // An exact palette colour, opaque, so the paste has to find index 130 for each of the 3 x 2 =
    // 6 pixels.
    small.fill(0xFF000000u | paintTestPalette()[130]);
    QGuiApplication::clipboard()->setImage(small);
    frame->action(24324)->trigger();
    ASSERT_TRUE(frame->canvas().selection().floating());
    // Pasting switches to the selection tool, so the picture can be moved at once.
    EXPECT_EQ(frame->canvas().currentTool(), toolSelect);
    EXPECT_EQ(frame->canvas().selection().picture().pixels, std::vector<uint8_t>(6, 130));
    EXPECT_TRUE(frame->action(24323)->isEnabled());
    // Copy and Paste again give the same pixels; Cut drops them.
    frame->action(24323)->trigger();
    frame->action(24322)->trigger();
    EXPECT_FALSE(frame->canvas().selection().floating());
    frame->action(24324)->trigger();
    EXPECT_EQ(frame->canvas().selection().picture().pixels, std::vector<uint8_t>(6, 130));
    // Another tool puts it down at the centre of the sheet.
    frame->canvas().SelectTool(1900);
    // Centred, the 3 x 2 picture begins at column (420 - 3) / 2 = 208 and row (420 - 2) / 2 = 209,
    // so this is its upper left pixel in the row by row image.
    EXPECT_EQ(frame->canvas().workImage()[size_t(209 * kSheetSide + 208)], 130);
}

} // namespace

namespace {

// A picture pasted, copied to the clipboard and pasted back is the same,
// its transparent pixels too, whatever its width.
TEST_F(FrameTest, CopyAndPasteKeepEveryColumnOfOddAndEvenWidths) {
    QList<QRgb> table;
    // The source images use the canvas's palette, made opaque, so index and colour correspond and
    // the indices can be compared after the trip through the clipboard.
    for (uint32_t c : paintTestPalette()) table.push_back(0xFF000000u | c);
    const auto paste = [&] {
        // An X clipboard answers once its events are handled.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A failed ASSERT in here leaves the lambda, not the test.
        ASSERT_TRUE(frame->action(24324)->isEnabled());
        frame->action(24324)->trigger();
        ASSERT_TRUE(frame->canvas().selection().floating());
    };
    // QImage pads its 8-bit rows to multiples of four bytes. Widths 4 and 8 have no padding and
    // the others do, so a mix-up of width and row length would show as shifted pixels.
    for (int width : {1, 2, 3, 4, 5, 7, 8}) {
        QImage source(width, 3, QImage::Format_Indexed8);
        source.setColorTable(table);
        std::vector<uint8_t> want;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < width; ++x) {
                // The last column and a diagonal pattern are 0, the transparent index, so
                // transparent pixels at the right edge are tried too. Width 5 gives 0, 101, 102,
                // 0, 0 in the first row. The other values run up to 126 and so never become 0
                // themselves.
                want.push_back(x == width - 1 || (x + y) % 3 == 0 ? 0 : uint8_t(100 + x + 10 * y));
                source.scanLine(y)[x] = want.back();
            }
        QGuiApplication::clipboard()->setImage(source);
        paste();
        EXPECT_EQ(frame->canvas().selection().picture().pixels, want) << width;
        ASSERT_TRUE(frame->action(24323)->isEnabled());
        // Copy leaves the picture floating; Cut then removes it, so the next paste has to come
        // from the clipboard.
        frame->action(24323)->trigger();
        frame->action(24322)->trigger();
        EXPECT_FALSE(frame->canvas().selection().floating());
        paste();
        const FloatingPicture& pasted = frame->canvas().selection().picture();
        EXPECT_EQ(pasted.width, width);
        EXPECT_EQ(pasted.height, source.height());
        EXPECT_EQ(pasted.pixels, want) << width;
        // Removes the picture before the next width, so that it is not still floating when the
        // next one is pasted.
        frame->action(24322)->trigger();
    }
}

TEST_F(FrameTest, TheTextToolFloatsTextThatFollowsTheColour) {
    frame->canvas().SetColor(130);
    // Queued before the command, because the trigger below does not return until the modal dialog
    // has closed. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<FontDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Text Tool");
        // Longer than the limit, so the dialog has to cut the text down to kTextLimit characters.
        dialog->editor()->setPlainText(QString(300, 'W'));
        EXPECT_EQ(dialog->text().size(), FontDlg::kTextLimit);
        dialog->editor()->setPlainText("42");
        dialog->accept();
    });
    frame->action(1910)->trigger();
    SelectionTool& s = frame->canvas().selection();
    ASSERT_TRUE(s.floating());
    EXPECT_EQ(s.picture().width % 2, 0);
    EXPECT_NE(std::count(s.picture().pixels.begin(), s.picture().pixels.end(), 130), 0);
    EXPECT_TRUE(frame->canvas().dirty());
    // A colour change recolours the text; a lifted selection would keep its colours.
    frame->canvas().SetColor(70);
    // The text's pixels have all changed from 130 to 70; none keeps the old colour.
    EXPECT_EQ(std::count(s.picture().pixels.begin(), s.picture().pixels.end(), 130), 0);
    EXPECT_NE(std::count(s.picture().pixels.begin(), s.picture().pixels.end(), 70), 0);
    // Cancel changes nothing.
    frame->canvas().SelectTool(1900);
    // Taken after the change of tool, which puts the floating text down on the sheet. Taken
    // earlier, it would differ from the image after Cancel for that reason alone.
    const std::vector<uint8_t> before = frame->canvas().workImage();
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    frame->action(1910)->trigger();
    EXPECT_FALSE(s.floating());
    EXPECT_EQ(frame->canvas().workImage(), before);
}

} // namespace

namespace {

TEST_F(FrameTest, OfDroppedFilesOnlyTheFirstIsOpenedWhenItIsACar) {
    PaintCanvas painted(sheetTemplate(), paintTestPalette());
    painted.SetColor(130);
    // Gives panel 0 a colour that the test can recognise after the file has been loaded.
    painted.ColourPanel(0, 0);
    CarDocument doc;
    ASSERT_TRUE(doc.Commit(painted, (dir / "a.car").string(), nullptr));
    // The same car under a name that is not a car's, so the name alone decides whether it is
    // opened.
    ASSERT_TRUE(doc.Commit(painted, (dir / "b.txt").string(), nullptr));
    const auto drop = [&](const std::vector<std::string>& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& n : names) urls.push_back(QUrl::fromLocalFile(QString::fromStdString((dir / n).string())));
        data.setUrls(urls);
        // The event refers to the mime data without owning it, so both live in this call. It is
        // delivered through QObject, where event() is public.
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // To the frame's own handler, as a drop from the desktop arrives there.
        static_cast<QObject*>(frame.get())->event(&e);
    };
    drop({"b.txt", "a.car"});
    // The first file is no car, so the drop does nothing, although a car follows it in the list.
    EXPECT_TRUE(frame->document().path().empty());
    drop({"a.car", "b.txt"});
    EXPECT_EQ(frame->document().path(), (dir / "a.car").string());
    EXPECT_EQ(frame->canvas().panelColour(0), 130);
}

} // namespace

namespace {

TEST_F(FrameTest, PanelAndShadeButtonsColourThePanelsAndFollowThem) {
    frame->canvas().SetColor(37);
    // Colours panel 3 alone with the current colour; the button must take the new colour from the
    // canvas.
    paintClick(frame->panelBar().button(3));
    EXPECT_EQ(frame->canvas().panelColour(3), 37);
    EXPECT_EQ(frame->panelBar().button(3)->colour(), 37);
    paintClick(frame->shadeBar().button(9128));
    // One click colours panels 6 to 11 from the current colour 37: two below, one below, three
    // times the colour itself, one above.
    const int body[] = {35, 36, 37, 37, 37, 38};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frame->canvas().panelColour(6 + i), body[i]) << 6 + i;
        EXPECT_EQ(frame->panelBar().button(6 + i)->colour(), body[i]) << 6 + i;
    }
    EXPECT_TRUE(frame->canvas().dirty());
    // Undo takes the shade back, and the buttons follow.
    frame->action(24321)->trigger();
    // One Undo takes the whole shade back. Panel 11 is looked at because its colour really
    // changes, from 38 to 35, while panel 6 is 35 before and after. Panel 3 belongs to the step
    // before and keeps 37.
    EXPECT_EQ(frame->panelBar().button(11)->colour(), 35);
    EXPECT_EQ(frame->panelBar().button(3)->colour(), 37);
}

TEST_F(FrameTest, TheColourWindowChoosesColoursAndClosingItOnlyHidesIt) {
    frame->show();
    PaletteWindow& colours = frame->paletteWindow();
    ASSERT_TRUE(colours.isVisible());
    EXPECT_TRUE(frame->action(9144)->isChecked());
    // Not every palette index has a button; one without it gives null.
    EXPECT_EQ(colours.button(50), nullptr);
    // 25 is the colour a new frame starts with. Choosing another must raise this button as well as
    // press the new one.
    EXPECT_TRUE(colours.button(25)->down());
    paintClick(colours.button(132));
    EXPECT_EQ(frame->canvas().currentColour(), 132);
    EXPECT_TRUE(colours.button(132)->down());
    EXPECT_FALSE(colours.button(25)->down());

    colours.move(30, 40);
    // Read back after the move instead of assuming (30, 40), since a window system may place a
    // window a little differently.
    const QPoint place = colours.pos();
    const QSize size = colours.size();
    // The window is hidden and not destroyed, so the reference stays valid and the place and size
    // are still there when the menu item shows it again. The item's check mark follows both ways.
    colours.close();
    EXPECT_FALSE(colours.isVisible());
    EXPECT_FALSE(frame->action(9144)->isChecked());
    frame->action(9144)->trigger();
    EXPECT_TRUE(colours.isVisible());
    EXPECT_TRUE(frame->action(9144)->isChecked());
    EXPECT_EQ(colours.pos(), place);
    EXPECT_EQ(colours.size(), size);
    frame->action(9144)->trigger();
    EXPECT_FALSE(colours.isVisible());
    // A click on the current colour's display shows it too.
    paintClick(&frame->currentColourGadget());
    EXPECT_TRUE(colours.isVisible());
    EXPECT_EQ(frame->currentColourGadget().colour(), 132);
}

} // namespace

namespace {

// Gives the cursor's picture as an image, so that two cursors are compared by their pixels.
QImage cursorImage(const QCursor& c) { return c.pixmap().toImage(); }

TEST_F(FrameTest, TheViewShowsTheCurrentToolsCursorAndMoveWhileDraggingASelection) {
    const std::pair<int, int32_t> tools[] = {
        {1900, cursorPen},    {1901, cursorEraser},     {1902, cursorFill},   {1903, cursorSelect},
        {1904, cursorBodyColour}, {1905, cursorLine}, {1906, cursorPicker},
    };
    // The pictures of the tools already tried; each new one must differ from them, so no two tools
    // look alike.
    std::vector<QImage> seen;
    for (const auto& [command, cursor] : tools) {
        frame->action(command)->trigger();
        EXPECT_EQ(frame->canvas().cursor(), cursor) << command;
        const QCursor shown = frame->view().cursor();
        EXPECT_EQ(shown.hotSpot(), paintToolCursor(cursor).hotSpot()) << command;
        EXPECT_EQ(cursorImage(shown), cursorImage(paintToolCursor(cursor))) << command;
        for (const QImage& other : seen) EXPECT_NE(cursorImage(shown), other) << command;
        seen.push_back(cursorImage(shown));
    }
    // A selection dragged from inside shows the move cursor until the release.
    frame->action(1903)->trigger();
    // Dragging from (100, 40) to (140, 60) lifts that rectangle at the release. The next press, at
    // (120, 50), falls inside it and so begins a move instead of a new selection.
    press({100, 40}, QEvent::MouseButtonPress);
    press({140, 60}, QEvent::MouseMove);
    press({140, 60}, QEvent::MouseButtonRelease);
    ASSERT_TRUE(frame->canvas().selection().floating());
    press({120, 50}, QEvent::MouseButtonPress);
    EXPECT_EQ(frame->canvas().cursor(), cursorMove);
    EXPECT_EQ(cursorImage(frame->view().cursor()), cursorImage(paintToolCursor(cursorMove)));
    press({125, 50}, QEvent::MouseButtonRelease);
    EXPECT_EQ(cursorImage(frame->view().cursor()), cursorImage(paintToolCursor(cursorSelect)));
}

} // namespace

namespace {

TEST_F(FrameTest, InHelpModeACommandAsksForItsTopicInsteadOfRunning) {
    frame->setHelpFile("/home/p/PINTORA.HLP");
    // Triggers the frame's enabled actions that have this shortcut. This needs no keyboard focus,
    // which real key events would.
    const auto key = [&](QKeySequence k) {
        for (QAction* a : frame->actions())
            if (a->shortcut() == k && a->isEnabled()) a->trigger();
    };
    // F1 asks for the index at once and does not enter help mode; Shift+F1 does, for one command.
    key(QKeySequence(Qt::Key_F1));
    key(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    frame->action(1902)->trigger(); // the fill tool's topic; the tool is not chosen
    EXPECT_EQ(frame->canvas().currentTool(), toolPen);
    frame->canvas().SetColor(37);
    key(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    paintClick(frame->shadeBar().button(9128));
    EXPECT_EQ(frame->canvas().panelColour(6), 35);
    // Panel 6 would be 35 after a shade of 37 too, so the unchanged dirty flag is what shows that
    // the button did not run.
    EXPECT_FALSE(frame->canvas().dirty());
    // Escape leaves help mode; commands run again.
    key(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    key(QKeySequence(Qt::Key_Escape));
    frame->action(1902)->trigger();
    EXPECT_EQ(frame->canvas().currentTool(), toolFill);
    // Three requests: Escape adds none, and neither does the fill tool's second trigger, which
    // runs as a normal command.
    const std::vector<PaintHelp::Call> want = {
        {"/home/p/PINTORA.HLP", PaintHelp::kIndex}, {"/home/p/PINTORA.HLP", 1902}, {"/home/p/PINTORA.HLP", 9128}};
    EXPECT_EQ(frame->help().calls(), want);
    EXPECT_EQ(frame->help().LastRequest(), "Help: topic 9128 of /home/p/PINTORA.HLP");
    EXPECT_FALSE(frame->help().helpMode());
}

} // namespace

namespace {

TEST_F(FrameTest, TheHelpMenusItemsAskForTheirTopics) {
    frame->setHelpFile("/h/PINTORA.HLP");
    const struct {
        int32_t command;
        int32_t topic;
    } items[] = {{2001, PaintHelp::kContents}, {2004, 2004}, {2007, 2007}, {2006, 2006}};
    // Contents asks for kContents, not for its command number; the other three use the same number
    // for both.
    for (const auto& item : items) {
        ASSERT_NE(frame->action(item.command), nullptr) << item.command;
        EXPECT_TRUE(frame->action(item.command)->isEnabled()) << item.command;
        frame->action(item.command)->trigger();
        EXPECT_EQ(frame->help().calls().back(), (PaintHelp::Call{"/h/PINTORA.HLP", item.topic})) << item.command;
    }
    EXPECT_EQ(frame->help().calls().size(), std::size(items));
}

// F1 on a highlighted menu item asks for that item's topic and does not
// carry the command out; on a sub-menu's title it waits for the next command.
TEST_F(FrameTest, F1OnAHighlightedMenuItemAsksForItsTopic) {
    frame->setHelpFile("/h/PINTORA.HLP");
    frame->show();
    // Finds the menu that holds the item, pops it up, highlights the item and sends F1 to the
    // menu, where the frame's event filter sees it. An item with no sub-menu must close the menu
    // by itself; for a sub-menu's title this is not required, and the menu is closed at the end.
    const auto f1 = [&](QAction* item) {
        QMenu* menu = nullptr;
        for (QObject* o : item->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
        EXPECT_NE(menu, nullptr);
        if (!menu) return;
        // popup returns at once, unlike exec, so the key can be sent while the menu is open.
        menu->popup(QPoint(10, 10));
        menu->setActiveAction(item);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
        if (!item->menu()) {
            EXPECT_FALSE(menu->isVisible());
        }
        menu->close();
    };
    const int32_t items[] = {1902, 9133, 2004, 24321, 9147};
    for (int32_t command : items) {
        f1(frame->action(command));
        EXPECT_EQ(frame->help().calls().back(), (PaintHelp::Call{"/h/PINTORA.HLP", command})) << command;
        EXPECT_FALSE(frame->help().helpMode());
    }
    // The tool and the pit crew window are as before, so none of these commands was carried out.
    EXPECT_EQ(frame->canvas().currentTool(), toolPen);
    EXPECT_FALSE(frame->crewWindow().isVisible());
    EXPECT_EQ(frame->help().calls().size(), std::size(items));
    // The Clear sub-menu's title: help mode, and the next command gives its topic.
    frame->canvas().SetColor(60);
    // Puts colour 60 into slot 0, so there is something that command 9132 would change if it ran.
    paintClick(frame->crewWindow().slotButton(0));
    QMenu* clear = qobject_cast<QMenu*>(frame->action(9133)->associatedObjects().first());
    ASSERT_NE(clear, nullptr);
    f1(clear->menuAction());
    EXPECT_TRUE(frame->help().helpMode());
    // Help mode takes this command: its topic is requested and slot 0 keeps its 60.
    frame->action(9132)->trigger();
    EXPECT_EQ(frame->help().calls().back().topic, 9132);
    EXPECT_EQ(frame->crewWindow().view().slotColor(0), 60);
}

TEST_F(FrameTest, AnotherCarResetsTheColourTheBrushAndTheTool) {
    frame->action(1905)->trigger(); // line, then fill: the line is the tool before
    frame->action(1902)->trigger();
    frame->canvas().SetColor(130);
    frame->action(9152)->trigger();
    winScriptMessageBoxAnswer(winIdNo);
    // Without a change File New would have no reason to ask, and the scripted No would go unused.
    frame->canvas().MarkDirty();
    frame->action(24331)->trigger(); // File New, the changes dropped
    EXPECT_EQ(frame->canvas().currentColour(), 25);
    EXPECT_EQ(frame->canvas().brushWidth(), 1);
    // Fill is not kept for the new car; the tool chosen before it comes back, here the line.
    EXPECT_EQ(frame->canvas().currentTool(), toolLine);
    EXPECT_TRUE(frame->action(1905)->isChecked());
    EXPECT_TRUE(frame->action(9149)->isChecked());
    EXPECT_TRUE(frame->paletteWindow().button(25)->down());
    EXPECT_FALSE(frame->canvas().dirty());
}

} // namespace
