// FRAME - PintoraFrame, the paint program's one main frame: the menus, the
// tool and brush gadgets, the palette gadget, the canvas view in its
// scrolling area and the status line. It owns the canvas and the car
// document and carries the File commands (New, Open, Save, Save As) with the
// save prompt at close. Main thread; one frame per program.
#pragma once

#include "paint/cardoc.h"
#include "paint/help.h"
#include "paint/canvas.h"
#include "paint/selection.h"

#include <QFont>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QScrollArea;
class PintoraWindowView;
class PaletteGadget;
class ColorGadget;
class PaletteWindow;
class PreviewFrame;
class PanelBar;
class ShadeBar;
class PitCrewAndHelmetFrame;
struct CrewPictures;

inline constexpr char kPintoraTitle[] = "ZOLT Zaruzu Pintora";
// The folder of the 3D preview's car, against the current folder.
inline constexpr char kPreviewFolder[] = "pintorad";

class PintoraFrame : public QMainWindow {
    Q_OBJECT
  public:
    PintoraFrame(std::vector<uint8_t> templatePixels, const std::array<uint32_t, 256>& palette);
    ~PintoraFrame() override;

    // Opens a car file as File Open does; false after telling the user.
    bool OpenCar(const std::string& path);
    PaintCanvas& canvas() { return *canvas_; }
    const CarDocument& document() const { return document_; }
    PintoraWindowView& view() { return *view_; }
    // The command's action (menu item), or null.
    QAction* action(int command) const;
    // The car file the game is to take back once the frame has closed: the
    // document's file when the car is as saved there, else empty.
    std::string CarForGame() const;
    // The help file of the context help: PINTORA.HLP in the home folder.
    void setHelpFile(const std::string& path) { help_.setFile(path); }
    const PaintHelp& help() const { return help_; }
    // In help mode the command asks for its help topic instead of running:
    // true then (the pit crew window asks with its buttons' own topics).
    bool helpTaken(int command);
    PanelBar& panelBar() { return *panels_; }
    ColorGadget& currentColourGadget() { return *colourGadget_; }
    ShadeBar& shadeBar() { return *shades_; }
    PaletteWindow& paletteWindow() { return *colours_; }
    PitCrewAndHelmetFrame& crewWindow() { return *crew_; }
    // The pit crew window's pictures, read from the data folder at start.
    void setCrewPictures(const CrewPictures& pictures);
    // A crew or helmet region changed in the pit crew window: the car's
    // colour table takes it and the car is changed.
    void CrewRegionChanged(int32_t region, int32_t colour);
    PreviewFrame& previewWindow() { return *preview_; }

  protected:
    void closeEvent(QCloseEvent*) override;
    // The first show places the colour palette window at the frame's lower right.
    void showEvent(QShowEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;
    // F1 on a highlighted menu item (the menus' events).
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QAction* addCommand(QMenu* menu, int command, const QString& text, const QKeySequence& key,
                        std::function<void()> handler);
    void buildMenusAndGadgets();
    void followCanvas();
    void zoom(bool in);
    void setTitle();
    void resetTools();
    // The controls of a car just loaded or new: the tools and the crew's colours.
    void followNewCar();
    void cmNew();
    void cmOpen();
    bool cmSave();
    bool cmSaveAs();
    void cmExport();
    void cmImport();
    void cmTextTool();
    void copySelection();
    void floatPicture(FloatingPicture picture);
    void putDownSelection();
    void enterHelpMode(bool enter);
    // The save prompt: true when the car may be dropped (saved, or the user said No).
    bool mayDropCar();

    std::unique_ptr<PaintCanvas> canvas_;
    CarDocument document_;
    PintoraWindowView* view_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    PaletteGadget* palette_ = nullptr;
    ColorGadget* colourGadget_ = nullptr;
    PanelBar* panels_ = nullptr;
    ShadeBar* shades_ = nullptr;
    PaletteWindow* colours_ = nullptr;
    PitCrewAndHelmetFrame* crew_ = nullptr;
    PreviewFrame* preview_ = nullptr;
    bool placed_ = false;
    PaintHelp help_;
    QAction* leaveHelp_ = nullptr;
    std::map<int, QAction*> actions_;
    QString text_;
    QFont textFont_;
};
