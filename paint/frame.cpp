// The paint program's main frame (see frame.h).
#include "paint/frame.h"

#include "paint/bodybars.h"
#include "paint/colorbutton.h"
#include "paint/crewwindow.h"
#include "paint/decals.h"
#include "paint/palettegadget.h"
#include "paint/palettewindow.h"
#include "paint/preview.h"
#include "paint/selection.h"
#include "paint/textdlg.h"
#include "paint/view.h"
#include "platform/help/help.h"
#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

namespace {

// These ids are the keys of actions_ and are also what help mode receives, so each must be unique
// among all commands. The tool and brush commands are not listed here: they come from kTools and
// from kFirstBrushCommand onwards.
enum Command : int {
    cmFileNew = 24331,
    cmFileOpen = 24332,
    cmFileSave = 24333,
    cmFileSaveAs = 24334,
    cmFileExit = 24310,
    cmEditUndo = 24321,
    cmZoomIn = 9166,
    cmZoomOut = 9167,
    cmClearBody = 9131,
    cmClearDecals = 9146,
    cmHelpAbout = 2009,
    cmExportDecals = 11103,
    cmImportDecal = 11101,
    cmEditCut = 24322,
    cmEditCopy = 24323,
    cmEditPaste = 24324,
    cmText = 1910,
    cmRotateClockwise = 9168,
    cmRotateCounterclockwise = 9169,
    cmFlipHorizontal = 9170,
    cmFlipVertical = 9171,
    cmColourWindow = 9144,
    cmCrewWindow = 9147,
    cmClearSuits = 9132,
    cmClearHelmet = 9133,
    cmPreviewWindow = 9145,
};

// One row supplies a turn's menu item, shortcut and toolbar button, and followCanvas enables it
// through the same table. The icon is UTF-8 text shown as the button's label.
struct TurnEntry {
    int command;
    PaintTurn turn;
    const char* text;
    const char* icon;
    const char* key;
};
const TurnEntry kTurns[] = {
    {cmRotateClockwise, PaintTurn::clockwise, "&Rotate Clockwise", "\u21bb", "R"},
    {cmRotateCounterclockwise, PaintTurn::counterclockwise, "Rotate C&ounterclockwise", "\u21ba", "Shift+R"},
    {cmFlipHorizontal, PaintTurn::mirror, "Flip &Horizontally", "\u2194", "H"},
    {cmFlipVertical, PaintTurn::flip, "Flip &Vertically", "\u2195", "V"},
};

// A command less kFirstToolCommand must equal the canvas's number for that tool, because
// followCanvas compares the two to set the check mark.
struct ToolEntry {
    int command;
    const char* text;
    const char* key;
};
const ToolEntry kTools[] = {
    {1900, "&Pen", "P"},         {1905, "&Line", "L"},        {1901, "&Eraser", "E"},  {1902, "&Fill", "F"},
    {1904, "&Body Colour", "B"}, {1906, "Pic&k Colour", "K"}, {1903, "&Select", "S"},
};

// The status line's hint of each command while its menu item is highlighted
// or the pointer is over its button.
const std::pair<int, const char*> kHints[] = {
    {cmFileNew, "Creates a new document"},
    {cmFileOpen, "Opens an existing document"},
    {cmFileSave, "Saves this document"},
    {cmFileSaveAs, "Saves this document with a new name"},
    {cmImportDecal, "Import a decal from a PCX or BMP file"},
    {cmExportDecals, "Export the car decals to a PCX or BMP file"},
    {cmFileExit, "Quits Pintora application and prompts to save the documents"},
    {cmEditUndo, "Reverses the last operation"},
    {cmEditCut, "Cuts the selection and puts it on the Clipboard"},
    {cmEditCopy, "Copies the selection and puts it on the Clipboard"},
    {cmEditPaste, "Inserts the clipboard contents at the insertion point"},
    {1900, "Draw on the car in the given pencil width"},
    {1901, "Erase a section of the car"},
    {1902, "Fill an area of the car"},
    {1903, "Select an area of the car"},
    {1904, "Paint the body of the car in the selected color"},
    {1905, "Draw a line on the car"},
    {1906, "Pick a color off of the car"},
    {cmText, "Enter text to paste onto the car"},
    {cmClearBody, "Clears the body colors"},
    {cmClearDecals, "Clears all decals"},
    {cmColourWindow, "Displays/Hides the color palette"},
    {cmCrewWindow, "Displays/Hides the helmet window"},
    {cmClearSuits, "Clears the suit colors"},
    {cmClearHelmet, "Clears the helmet colors"},
    {cmPreviewWindow, "Displays/Hides the 3D preview window"},
    {9149, "Sets the line width to one pixel"},
    {9150, "Sets the pixel size to two pixels"},
    {9151, "Sets the brush size to three pixels"},
    {9152, "Sets the brush size to four pixels"},
    {9153, "Sets the brush size to six pixels"},
    {9154, "Sets the brush size to eight pixels"},
    {cmZoomIn, "Zooms the image in"},
    {cmZoomOut, "Zooms the image out"},
    {cmRotateClockwise, "Rotates the selection 90 degrees clockwise"},
    {cmRotateCounterclockwise, "Rotates the selection 90 degrees counterclockwise"},
    {cmFlipHorizontal, "Flips the selection horizontally"},
    {cmFlipVertical, "Flips the selection vertically"},
    {cmHelpAbout, "About the Pintora application"},
};

void tell(const std::string& text, const std::string& caption, WinIcon icon) {
    winMessageBox({true, false, text, caption, WinButtons::ok, icon});
}

// Open and Save As share this request, so both offer the same filter and extension.
FileDialogRequest carDialog(bool save) {
    FileDialogRequest r;
    r.save = save;
    r.title = save ? "Save As" : "Open";
    r.filters = {{"Car Files (*.car)", "*.car"}};
    r.defaultExtension = "car";
    return r;
}

} // namespace

// The canvas is made first because the gadgets and windows below keep a pointer to its palette. It
// has to stay the same object for the frame's whole life, which is why another car is loaded into
// it and never replaces it. The menus are built before the signals are connected, since several
// connections look up an action.
PintoraFrame::PintoraFrame(std::vector<uint8_t> templatePixels, const std::array<uint32_t, 256>& palette)
    : canvas_(std::make_unique<PaintCanvas>(std::move(templatePixels), palette)) {
    view_ = new PintoraWindowView(*canvas_, nullptr);
    scroller_ = new QScrollArea;
    scroller_->setWidget(view_);
    // The size is fixed at 420 + 4 = 424 pixels each way, so zooming in brings scroll bars and
    // does not enlarge the frame.
    scroller_->setFixedSize(kSheetSide + 4, kSheetSide + 4);
    scroller_->setAlignment(Qt::AlignCenter);
    palette_ = new PaletteGadget(nullptr);
    colourGadget_ = new ColorGadget(cmColourWindow, 2 * PaletteGadget::kCell, 5 * PaletteGadget::kCell,
                                   &canvas_->palette(), nullptr);

    panels_ = new PanelBar(&canvas_->palette(), nullptr);
    shades_ = new ShadeBar(&canvas_->palette(), nullptr);
    colours_ = new PaletteWindow(&canvas_->palette(), this);
    crew_ = new PitCrewAndHelmetFrame(this, &canvas_->palette());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // primaryScreen can return null, in which case the preview is given an empty size.
    preview_ = new PreviewFrame(kPreviewFolder, &canvas_->palette(), screen ? screen->size() : QSize(), this);

    // The gadgets made with a null parent are adopted when the layouts and setCentralWidget take
    // them in, and are then deleted with the frame.
    QWidget* client = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(client);
    QHBoxLayout* row = new QHBoxLayout;
    row->addWidget(scroller_, 0, Qt::AlignTop);
    row->addWidget(shades_);
    row->addWidget(panels_);
    column->addLayout(row);
    QHBoxLayout* colours = new QHBoxLayout;
    colours->addWidget(colourGadget_);
    colours->addWidget(palette_);
    colours->addStretch();
    column->addLayout(colours);
    setCentralWidget(client);
    setAcceptDrops(true);
    buildMenusAndGadgets();

    connect(palette_, &PaletteGadget::colourChosen, this, [this](int colour) {
        // Help mode gets the first say: a colour chosen there is treated as a question about it
        // and leaves the canvas alone.
        if (helpTaken(colour)) return;
        canvas_->SetColor(colour);
        view_->update();
        followCanvas();
    });
    connect(view_, &PintoraWindowView::canvasChanged, this, &PintoraFrame::followCanvas);
    // One signal is passed on as the other, so a colour from the floating window runs the same
    // handler as one from the gadget, help check included.
    connect(colours_, &PaletteWindow::colourChosen, palette_, &PaletteGadget::colourChosen);
    // Triggering the action, and not toggling the window directly, sends the click through the
    // same help check as the menu item.
    connect(colourGadget_, &ColorGadget::clicked, this, [this] { action(cmColourWindow)->trigger(); });
    // A window can also be closed without its menu item, so its check mark is refreshed on each
    // change of visibility.
    connect(colours_, &FloatingFrame::visibilityChanged, this, &PintoraFrame::followCanvas);
    connect(preview_, &FloatingFrame::visibilityChanged, this, &PintoraFrame::followCanvas);
    // Wraps a change to the car in the steps it needs: help check first, then the change, a
    // repaint and a refresh of the gadgets. The command is copied into the returned lambda because
    // this local is gone by the time a button is clicked.
    const auto bodyCommand = [this](auto command) {
        return [this, command](int id) {
            if (helpTaken(id)) return;
            command(id);
            view_->update();
            followCanvas();
        };
    };
    connect(panels_, &PanelBar::clicked, this,
            bodyCommand([this](int id) { canvas_->ColourPanel(id - panelTable()[0].command, 0); }));
    connect(shades_, &ShadeBar::clicked, this, bodyCommand([this](int id) { canvas_->Shade(id); }));
    connect(crew_, &FloatingFrame::visibilityChanged, this, &PintoraFrame::followCanvas);
    // The window keys work in the pit crew window too.
    crew_->addActions({action(cmColourWindow), action(cmCrewWindow)});
    crew_->LoadRegionColors(canvas_->model().colours);
    // This touches nearly every widget and action, so it must wait until all of them exist.
    followCanvas();
    setTitle();
    statusBar()->showMessage("Ready");
}

// The override cursor belongs to the application, not to this window, so it would outlive a frame
// destroyed in help mode. Outside help mode the call does nothing.
PintoraFrame::~PintoraFrame() { enterHelpMode(false); }

// Gives null for an id that was never added. The callers here use the result at once, so every id
// they ask for must have gone through addCommand.
QAction* PintoraFrame::action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// Menu item, shortcut and toolbar button share one action, so the help check placed here covers
// all three. The handler hangs on triggered and not on toggled: followCanvas can then set check
// marks without running commands. Adding an id twice would leave only the later action in the map.
QAction* PintoraFrame::addCommand(QMenu* menu, int command, const QString& text, const QKeySequence& key,
                                  std::function<void()> handler) {
    QAction* a = menu->addAction(text);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, command, handler = std::move(handler)] {
        if (!helpTaken(command)) handler();
    });
    actions_[command] = a;
    return a;
}

// Fills the menus and toolbars and registers each command in actions_. The status hints and the
// event filter come last because they need every action and menu to be there.
void PintoraFrame::buildMenusAndGadgets() {
    QMenu* file = menuBar()->addMenu("&File");
    addCommand(file, cmFileNew, "&New", QKeySequence::New, [this] { cmNew(); });
    addCommand(file, cmFileOpen, "&Open...", QKeySequence(), [this] { cmOpen(); });
    addCommand(file, cmFileSave, "&Save", QKeySequence::Save, [this] { cmSave(); });
    addCommand(file, cmFileSaveAs, "Save &As...", QKeySequence(), [this] { cmSaveAs(); });
    file->addSeparator();
    addCommand(file, cmImportDecal, "&Import Decal...", QKeySequence(), [this] { cmImport(); });
    addCommand(file, cmExportDecals, "&Export Decals...", QKeySequence(), [this] { cmExport(); });
    file->addSeparator();
    addCommand(file, cmFileExit, "E&xit", QKeySequence(), [this] { close(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    addCommand(edit, cmEditUndo, "&Undo", QKeySequence::Undo, [this] {
        canvas_->Undo();
        view_->update();
        followCanvas();
    });
    addCommand(edit, cmEditCut, "Cu&t", QKeySequence::Cut, [this] {
        // The copy has to come first, as Cut takes the picture off the selection.
        copySelection();
        canvas_->selection().Cut(*canvas_);
        view_->update();
        followCanvas();
    });
    addCommand(edit, cmEditCopy, "&Copy", QKeySequence::Copy, [this] { copySelection(); });
    addCommand(edit, cmEditPaste, "&Paste", QKeySequence::Paste, [this] {
        const QImage image = QGuiApplication::clipboard()->image();
        if (image.isNull()) return;
        // The size is checked before the mapping, which visits every pixel. A side of exactly 4096
        // is still accepted.
        if (image.width() > kSelectionMaxSide || image.height() > kSelectionMaxSide) {
            tell("The picture is too large: at most 4096 pixels a side can be pasted.", kPintoraTitle,
                 WinIcon::warning);
            return;
        }
        floatPicture(paintMapPicture(image, canvas_->palette()));
    });
    // Another program can change the clipboard at any time, and Paste is enabled only while it
    // holds an image.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &PintoraFrame::followCanvas);
    QMenu* clear = edit->addMenu("C&lear");
    addCommand(clear, cmClearSuits, "&Suits", QKeySequence(), [this] { crew_->ClearSuits(); });
    addCommand(clear, cmClearHelmet, "&Helmet", QKeySequence(), [this] { crew_->ClearHelmet(); });
    edit->addSeparator();
    QToolBar* turnBar = new QToolBar("Selection");
    turnBar->setMovable(false);
    for (const TurnEntry& t : kTurns) {
        QAction* a = addCommand(edit, t.command, t.text, QKeySequence(t.key), [this, turn = t.turn] {
            // Turn reports whether it changed anything, and only then is a repaint needed.
            if (canvas_->Turn(turn)) view_->update();
            followCanvas();
        });
        a->setIconText(QString::fromUtf8(t.icon));
        turnBar->addAction(a);
    }

    QMenu* tools = menuBar()->addMenu("&Tools");
    QToolBar* toolBar = new QToolBar("Tools");
    toolBar->setMovable(false);
    addToolBar(Qt::LeftToolBarArea, toolBar);
    // An action group is exclusive by default, so clicking the current tool again does not uncheck
    // it.
    QActionGroup* toolGroup = new QActionGroup(this);
    for (const ToolEntry& t : kTools) {
        QAction* a = addCommand(tools, t.command, t.text, QKeySequence(t.key), [this, c = t.command] {
            canvas_->SelectTool(c);
            followCanvas();
        });
        a->setCheckable(true);
        toolGroup->addAction(a);
        toolBar->addAction(a);
    }
    addCommand(tools, cmText, "&Text...", QKeySequence("T"), [this] { cmTextTool(); });
    tools->addSeparator();
    // Added after the tool bar, although it was made before it, so that it takes its place behind
    // it on the left edge.
    addToolBar(Qt::LeftToolBarArea, turnBar);
    toolBar->addSeparator();
    QActionGroup* brushGroup = new QActionGroup(this);
    for (size_t i = 0; i < kBrushWidths.size(); ++i) {
        const int command = kFirstBrushCommand + int(i);
        // The plural depends on the index alone: item 0 reads "pixel" and all later ones "pixels",
        // so the first width in the table must be 1.
        QAction* a = addCommand(tools, command, QString("Brush %1 pixel%2").arg(kBrushWidths[i]).arg(i ? "s" : ""),
                                QKeySequence(), [this, command] {
                                    canvas_->SetBrushSize(command);
                                    followCanvas();
                                });
        a->setCheckable(true);
        a->setIconText(QString::number(kBrushWidths[i]));
        brushGroup->addAction(a);
        toolBar->addAction(a);
    }

    QMenu* body = menuBar()->addMenu("&Body");
    addCommand(body, cmClearBody, "Clear &Body", QKeySequence(), [this] {
        canvas_->ClearBody();
        view_->update();
    });
    addCommand(body, cmClearDecals, "Clear &Decals", QKeySequence(), [this] {
        canvas_->ClearDecals();
        view_->update();
    });

    QMenu* viewMenu = menuBar()->addMenu("&View");
    addCommand(viewMenu, cmZoomIn, "Zoom &In", QKeySequence(Qt::Key_Plus), [this] { zoom(true); });
    addCommand(viewMenu, cmZoomOut, "Zoom &Out", QKeySequence(Qt::Key_Minus), [this] { zoom(false); });

    QMenu* window = menuBar()->addMenu("&Window");
    // The handler only shows or hides the window. The check mark is then set from the window's
    // actual visibility by followCanvas.
    QAction* colours = addCommand(window, cmColourWindow, "&Colors", QKeySequence("Ctrl+O"),
                                  [this] { colours_->setVisible(!colours_->isVisible()); });
    colours->setCheckable(true);
    addCommand(window, cmCrewWindow, "Pit Crew and &Helmet", QKeySequence("Ctrl+H"),
               [this] { crew_->setVisible(!crew_->isVisible()); })
        ->setCheckable(true);
    QAction* preview = addCommand(window, cmPreviewWindow, "&Preview", QKeySequence("Ctrl+P"),
                                  [this] { preview_->setVisible(!preview_->isVisible()); });
    preview->setCheckable(true);
    // The key works from the floating windows too.
    preview->setShortcutContext(Qt::ApplicationShortcut);

    // F1 asks for the help's index, Shift+F1 enters help mode, Escape leaves it.
    QAction* index = new QAction(this);
    index->setShortcut(Qt::Key_F1);
    connect(index, &QAction::triggered, this, [this] {
        help_.Index();
        statusBar()->showMessage(QString::fromStdString(help_.LastRequest()));
    });
    QAction* helpMode = new QAction(this);
    helpMode->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    connect(helpMode, &QAction::triggered, this, [this] { enterHelpMode(true); });
    leaveHelp_ = new QAction(this);
    leaveHelp_->setShortcut(Qt::Key_Escape);
    // Escape is claimed only during help mode and stays free for other uses the rest of the time.
    leaveHelp_->setEnabled(false);
    connect(leaveHelp_, &QAction::triggered, this, [this] { enterHelpMode(false); });
    // These three are in no menu, so the frame must own up to them for their shortcuts to work.
    // They also bypass addCommand, and so help mode cannot take the Escape that is meant to end
    // it.
    addActions({index, helpMode, leaveHelp_});

    QMenu* help = menuBar()->addMenu("&Help");
    for (const PaintHelpItem& item : paintHelpItems()) {
        addCommand(help, item.command, item.text, QKeySequence(), [this, topic = item.topic] {
            help_.Topic(topic);
            statusBar()->showMessage(QString::fromStdString(help_.LastRequest()));
        })->setStatusTip(item.hint);
        // The first help item is set apart from the rest by a separator.
        if (item.command == paintHelpItems()[0].command) help->addSeparator();
    }
    help->addSeparator();
    addCommand(help, cmHelpAbout, "&About Pintora...", QKeySequence(), [] {
        tell(std::string(kPintoraTitle) + "\nThe car paint program.", "About Pintora", WinIcon::information);
    });
    // Each id in kHints must already be registered, as the action is used without a null check.
    // That includes the brush ids 9149 to 9154, given there as plain numbers.
    for (const auto& [command, hint] : kHints) action(command)->setStatusTip(hint);
    // F1 on a highlighted menu item asks for its topic.
    for (QMenu* m : menuBar()->findChildren<QMenu*>()) m->installEventFilter(this);
    colourGadget_->setStatusTip(action(cmColourWindow)->statusTip());
}

// While a menu is open, Qt first offers F1 as a ShortcutOverride. Accepting that keeps the index
// shortcut from firing and lets the key come back as a KeyPress, which does the work. Other keys,
// and F1 with a modifier, pass through.
bool PintoraFrame::eventFilter(QObject* watched, QEvent* e) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    e->accept();
    if (e->type() == QEvent::ShortcutOverride) return true;
    // Help mode must be on before the item is chosen, or the command would run in place of showing
    // its topic.
    enterHelpMode(true);
    helpChooseHighlightedItem(menu);
    return true;
}

// Qt stacks override cursors, so each set needs exactly one restore. Returning early when the mode
// is already right keeps them paired, even if Shift+F1 is pressed twice.
void PintoraFrame::enterHelpMode(bool enter) {
    if (enter == help_.helpMode()) return;
    if (enter) {
        help_.EnterHelpMode();
        QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
        statusBar()->showMessage("Help: choose a command to read about it, or press Escape");
    } else {
        help_.LeaveHelpMode();
        QGuiApplication::restoreOverrideCursor();
        statusBar()->clearMessage();
    }
    leaveHelp_->setEnabled(enter);
}

// True means that help mode used up the command and the caller must not carry it out. The cursor
// and the Escape key are put back here without enterHelpMode, which counts on TakeCommand having
// ended the mode; otherwise the cursor would be restored twice.
bool PintoraFrame::helpTaken(int command) {
    if (!help_.TakeCommand(command)) return false;
    QGuiApplication::restoreOverrideCursor();
    leaveHelp_->setEnabled(false);
    statusBar()->showMessage(QString::fromStdString(help_.LastRequest()));
    return true;
}

// Scroll positions are kept as a share of their range. At 100 of 400, a new range of 800 gives 100
// * 800 / 400 = 200. With an old range of 0 there is no share to keep, so a new range of 420
// starts at 210.
void PintoraFrame::zoom(bool in) {
    QScrollBar* bars[] = {scroller_->horizontalScrollBar(), scroller_->verticalScrollBar()};
    int oldRange[2], oldPosition[2];
    // Both bars are read before the zoom, which changes their ranges.
    for (int i = 0; i < 2; ++i) oldRange[i] = bars[i]->maximum(), oldPosition[i] = bars[i]->value();
    if (in) view_->ZoomIn();
    else view_->ZoomOut();
    // Pending layout requests are delivered now, so that the maximum read below belongs to the new
    // size.
    QCoreApplication::sendPostedEvents(scroller_, QEvent::LayoutRequest);
    // The same part of the car stays in view; from a view without scrolling, its middle.
    for (int i = 0; i < 2; ++i) {
        const int range = bars[i]->maximum();
        // The product is formed in 64 bits so that it cannot overflow before the division.
        bars[i]->setValue(oldRange[i] ? int(int64_t(oldPosition[i]) * range / oldRange[i]) : range / 2);
    }
}

// Carries state one way, from the canvas, the document and the windows to the gadgets, and changes
// nothing on the car. It can therefore be called after any change, however small, and repeated
// calls do no harm. A command that alters the canvas should end with it.
void PintoraFrame::followCanvas() {
    view_->FollowCursor();
    for (const ToolEntry& t : kTools)
        action(t.command)->setChecked(canvas_->currentTool() == t.command - kFirstToolCommand);
    for (size_t i = 0; i < kBrushWidths.size(); ++i)
        action(kFirstBrushCommand + int(i))->setChecked(canvas_->brushWidth() == kBrushWidths[i]);
    palette_->setPalette(canvas_->palette());
    palette_->setCurrent(canvas_->currentColour());
    colours_->setCurrent(canvas_->currentColour());
    panels_->follow(*canvas_);
    shades_->follow(*canvas_);
    action(cmColourWindow)->setChecked(colours_->isVisible());
    action(cmCrewWindow)->setChecked(crew_->isVisible());
    action(cmPreviewWindow)->setChecked(preview_->isVisible());
    preview_->SetPaintTexture(canvas_->model().texture);
    preview_->SetTyreMaker(document_.driver().tyreMaker);
    colourGadget_->SetColor(canvas_->currentColour());
    colourGadget_->update();
    // A car without a file can be saved even when unchanged; one with a file only after a change.
    action(cmFileSave)->setEnabled(canvas_->dirty() || document_.path().empty());
    // Both conditions count: a picture must be floating and the select tool must be current, or
    // Cut, Copy and the turns stay disabled.
    const bool floats = canvas_->currentTool() == toolSelect && canvas_->selection().floating();
    action(cmEditCut)->setEnabled(floats);
    action(cmEditCopy)->setEnabled(floats);
    for (const TurnEntry& t : kTurns) action(t.command)->setEnabled(floats);
    action(cmEditPaste)->setEnabled(!QGuiApplication::clipboard()->image().isNull());
    setWindowModified(canvas_->dirty());
}

void PintoraFrame::setTitle() {
    const std::string& path = document_.path();
    const std::string name = path.empty() ? "Untitled" : std::filesystem::path(path).filename().string();
    // Qt shows the [*] as a star while the window is marked modified, which followCanvas sets.
    // Both values go into a single arg call, so a file name containing "%1" is not substituted
    // again.
    setWindowTitle(QString("%1 - %2[*]").arg(kPintoraTitle, QString::fromStdString(name)));
}

// Does not ask about unsaved changes, so callers must go through mayDropCar first. On failure the
// user is told, and the tools, crew window and title are left as they are.
bool PintoraFrame::OpenCar(const std::string& path) {
    std::string why;
    if (!document_.Open(path, *canvas_, &why)) {
        tell("Unable to open document.\n" + path + " " + why + ".", kPintoraTitle, WinIcon::warning);
        return false;
    }
    followNewCar();
    view_->update();
    followCanvas();
    setTitle();
    return true;
}

// Another car: colour 25, the thinnest brush and the tool used before the current one.
void PintoraFrame::resetTools() {
    canvas_->PickColor(kFirstPaintable);
    canvas_->SetBrushSize(kFirstBrushCommand);
}

// Shared by a new car and an opened one, and run after the canvas holds the car, because the crew
// window takes its colours from the model.
void PintoraFrame::followNewCar() {
    resetTools();
    crew_->LoadRegionColors(canvas_->model().colours);
}

void PintoraFrame::setCrewPictures(const CrewPictures& pictures) { crew_->setPictures(pictures); }

// The gadgets are refreshed because the change can affect whether the car counts as modified, and
// with it the Save item and the title mark.
void PintoraFrame::CrewRegionChanged(int32_t region, int32_t colour) {
    canvas_->SetRegionColour(region, colour);
    followCanvas();
}

void PintoraFrame::cmNew() {
    if (!mayDropCar()) return;
    canvas_->LoadCar(paintNewCarModel());
    // An empty document has no path, so the title reads "Untitled" and the next save asks for a
    // name. It must be in place before followCanvas and setTitle read it.
    document_ = CarDocument();
    followNewCar();
    view_->update();
    followCanvas();
    setTitle();
}

void PintoraFrame::cmOpen() {
    // The question comes before the file dialog. Answering No and then cancelling the dialog still
    // keeps the current car, since nothing has been loaded yet.
    if (!mayDropCar()) return;
    const std::optional<QString> chosen = uiFileDialog(this, carDialog(false));
    if (chosen) OpenCar(chosen->toStdString());
}

// A floating picture is put down first so that it is part of what is saved. The result is false
// when saving fails or the user cancels the name dialog, and mayDropCar relies on that to keep the
// car.
bool PintoraFrame::cmSave() {
    putDownSelection();
    if (document_.path().empty()) return cmSaveAs();
    std::string why;
    // The empty path goes with a document that already has one; a car without a path has left for
    // cmSaveAs above.
    if (!document_.Commit(*canvas_, "", &why)) {
        tell("Unable to save " + document_.path() + ": " + why + ".", kPintoraTitle, WinIcon::warning);
        return false;
    }
    followCanvas();
    return true;
}

bool PintoraFrame::cmSaveAs() {
    putDownSelection();
    const std::optional<QString> chosen = uiFileDialog(this, carDialog(true));
    if (!chosen) return false;
    // The extension is settled before saving, so an error message names the path that was really
    // tried.
    const std::string path = carDocPathWithExtension(chosen->toStdString());
    std::string why;
    if (!document_.Commit(*canvas_, path, &why)) {
        tell("Unable to save " + path + ": " + why + ".", kPintoraTitle, WinIcon::warning);
        return false;
    }
    followCanvas();
    setTitle();
    return true;
}

// Puts the picture on the clipboard as palette indices with their colour table, so other programs
// see true colours. Pasting it back goes by colour through paintMapPicture, not by these indices.
void PintoraFrame::copySelection() {
    if (!canvas_->selection().floating()) return;
    const FloatingPicture& p = canvas_->selection().picture();
    QImage image(p.width, p.height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (uint32_t c : canvas_->palette()) colours.push_back(0xFF000000u | c);
    image.setColorTable(colours);
    // The picture's rows are packed but QImage pads its rows to four bytes. With a width of 5, row
    // 2 starts at byte 10 in the source and at byte 16 in the image, so one single copy would
    // shear the picture.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), p.pixels.data() + size_t(y) * size_t(p.width), size_t(p.width));
    QGuiApplication::clipboard()->setImage(image);
}

// Common end of pasting and importing. The select tool is chosen only once the picture floats, so
// a refusal leaves the current tool alone. Without that tool, followCanvas would keep Cut, Copy
// and the turns disabled.
void PintoraFrame::floatPicture(FloatingPicture picture) {
    std::string why;
    if (!canvas_->selection().Float(*canvas_, std::move(picture), &why)) {
        tell(why, kPintoraTitle, WinIcon::warning);
        return;
    }
    canvas_->SelectTool(1903);
    view_->update();
    followCanvas();
}

void PintoraFrame::cmTextTool() {
    putDownSelection();
    FontDlg dialog(this, text_, textFont_);
    const int result = dialog.exec();
    // The font is remembered even when the dialog is cancelled, the text only when it is accepted.
    textFont_ = dialog.font();
    if (result != QDialog::Accepted) return;
    text_ = dialog.text();
    const FloatingPicture picture = paintRenderText(text_, textFont_, uint8_t(canvas_->currentColour()));
    // Text that renders to no pixels ends here quietly, with the tool unchanged.
    if (picture.pixels.empty()) return;
    std::string why;
    // Text passes one more argument to Float than floatPicture does, so the steps that follow are
    // repeated here.
    if (!canvas_->selection().Float(*canvas_, picture, &why, true)) {
        tell(why, kPintoraTitle, WinIcon::warning);
        return;
    }
    canvas_->SelectTool(1903);
    view_->update();
    followCanvas();
}

void PintoraFrame::cmImport() {
    FileDialogRequest r;
    r.title = "Import Decal";
    r.filters = {{"PCX Files (*.PCX)", "*.pcx"}, {"BMPFiles (*.BMP)", "*.bmp"}};
    r.defaultExtension = "PCX";
    const std::optional<QString> chosen = uiFileDialog(this, r);
    if (!chosen) return;
    FloatingPicture picture;
    std::string why;
    // The format is chosen by the end of the file name, not by the filter picked in the dialog.
    // The message is shown as it stands, without any text around it.
    if (!paintReadDecal(chosen->toStdString(), canvas_->palette(), picture, &why)) {
        tell(why, kPintoraTitle, WinIcon::warning);
        return;
    }
    floatPicture(std::move(picture));
}

// Called before saving, exporting, entering text and dropping the car, so that a floating picture
// becomes part of the sheet and is not left out or lost.
void PintoraFrame::putDownSelection() {
    canvas_->selection().PutDown(*canvas_);
    view_->update();
}

void PintoraFrame::cmExport() {
    // The export reads the work image, so a picture still floating has to be put down first, even
    // if the dialog is then cancelled.
    putDownSelection();
    FileDialogRequest r;
    r.save = true;
    r.title = "Export Decals";
    r.filters = {{"PCX Files (*.PCX)", "*.pcx"}, {"BMPFiles (*.BMP)", "*.bmp"}};
    r.defaultExtension = "PCX";
    const std::optional<QString> chosen = uiFileDialog(this, r);
    if (!chosen) return;
    std::string why;
    if (!paintExportDecals(*canvas_, chosen->toStdString(), &why))
        tell("Unable to export " + chosen->toStdString() + ": " + why + ".", kPintoraTitle, WinIcon::warning);
}

// True means the current car may be replaced or closed. The selection is put down before dirty is
// read, so that a picture still floating is counted. An unchanged car passes without a question.
bool PintoraFrame::mayDropCar() {
    putDownSelection();
    while (canvas_->dirty()) {
        const int answer = winMessageBox({true, false, "The document has been changed.\n\nDo you want to save the changes?",
                                          kPintoraTitle, WinButtons::yesNoCancel, WinIcon::question});
        if (answer == winIdCancel) return false;
        if (answer == winIdNo) return true;
        // If the save fails or its dialog is cancelled, the loop asks again, so a Yes never leads
        // to losing the changes.
        if (cmSave()) return true;
    }
    return true;
}

void PintoraFrame::dragEnterEvent(QDragEnterEvent* e) {
    // Anything with URLs is welcomed here; whether it is a local car file is decided on the drop.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

// Of several dropped files only the first is taken, and only a car file.
void PintoraFrame::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    const std::string path = urls.first().toLocalFile().toStdString();
    e->acceptProposedAction();
    // The extension is tested first, so dropping some other file does not bring up the question
    // about unsaved changes.
    if (carDocHasCarExtension(path) && mayDropCar()) OpenCar(path);
}

// Gives an empty string while there are unsaved changes, because the file on disk would not match
// the car on screen. A car that has no file gives an empty string too.
std::string PintoraFrame::CarForGame() const {
    return canvas_->dirty() ? std::string() : document_.path();
}

void PintoraFrame::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The windows are placed on the first showing only, so later ones keep the positions the user
    // gave them.
    if (placed_) return;
    placed_ = true;
    const QRect f = frameGeometry();
    // QRect's right and bottom are one less than the true edge, hence the + 1. With a frame at
    // 100, 640 wide, and a window 200 wide, x is 740 - 20 - 200 = 520.
    colours_->move(f.right() + 1 - f.width() / 32 - colours_->width(), f.bottom() + 1 - f.height() / 16 - colours_->height());
    colours_->show();
    crew_->move(f.left() + 40, f.top() + 40);
    // The preview waits, hidden, at the frame's top left.
    preview_->move(f.left() + 20, f.top() + 20);
}

// The Exit command and the window's close button both arrive here. Ignoring the event keeps the
// frame open after a Cancel.
void PintoraFrame::closeEvent(QCloseEvent* e) {
    if (mayDropCar()) e->accept();
    else e->ignore();
}
