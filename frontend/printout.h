// APXPrintOut: the printed reports, one page of plain text in two fonts (a
// normal and an underlined one) laid out on lines and in columns given as
// percentages of the page width:
// - a saved single race or season (the file's session block, read by the
//   caller: its mode, session, circuit, the season standings or the race's
//   figures and standings);
// - the current qualifying or race standings (the running game's block);
// - a control-settings file, read into a scratch record, so that the
//   current controls never change.
//
// The page is drawn on a PrintContext: Qt's painter on a printer or a PDF
// file for the game, a recording context for tests. Every value of a block
// is bounded before it indexes a table: the circuit, the field size, the
// car indexes and the reasons out. No state beyond the printout's own; main
// thread.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QPaintDevice;
class QPainter;
class QWidget;

enum class PrintKind : int {
    singleRace = 0,
    season = 1,
    garage = 2,
    controls = 3,
    qualifyStandings = 4,
    raceStandings = 5,
};

// Where a page is drawn.
class PrintContext {
  public:
    virtual ~PrintContext() = default;
    virtual int32_t PageWidth() const = 0;
    virtual int32_t PageHeight() const = 0;
    // Selects the face at a height and average width in device pixels,
    // underlined or not; returns the line height (the height and the
    // external leading).
    virtual int32_t SelectFont(const QString& face, int32_t height, int32_t width, bool underlined) = 0;
    virtual int32_t TextWidth(const std::string& text) = 0;
    // Text (code page 1252 bytes) with its top left corner at x, y.
    virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
};

// A context over a painter on a device (a printer, a PDF writer).
class PainterPrintContext : public PrintContext {
  public:
    PainterPrintContext(QPainter& painter, const QPaintDevice& device);
    int32_t PageWidth() const override { return width_; }
    int32_t PageHeight() const override { return height_; }
    int32_t SelectFont(const QString& face, int32_t height, int32_t width, bool underlined) override;
    int32_t TextWidth(const std::string& text) override;
    void TextOut(int32_t x, int32_t y, const std::string& text) override;

  private:
    QPainter& painter_;
    int32_t width_, height_;
};

class APXPrintOut {
  public:
    // file: the printed file (a saved game's name for its heading, the
    // controls file's name of the file layer); block: the session block of
    // kinds 0, 1, 4 and 5 (none: nothing is printed).
    APXPrintOut(PrintKind kind, std::string file, QString title, std::optional<std::vector<uint8_t>> block = {});

    PrintKind Kind() const { return kind_; }
    const QString& Title() const { return title_; }
    // Draws the page; false when nothing could be printed (a controls file
    // that cannot be read shows its warning box).
    bool PrintPage(PrintContext& dc);

  private:
    int32_t ColumnX(int column) const;
    int32_t CentreX(const std::string& text);
    void Text(int column, int line, const std::string& text);
    void Centred(int line, const std::string& text);
    void Underline(bool on);
    void PrintSavedGame();
    int PrintQualifyStandings(int line);
    int PrintRaceStandings(int line);
    int PrintStandingsList(int line, bool race);
    bool PrintControls();

    PrintKind kind_;
    std::string file_;
    QString title_;
    std::optional<std::vector<uint8_t>> block_;
    PrintContext* dc_ = nullptr;
    int32_t width_ = 0, height_ = 0, lineHeight_ = 0;
};

// The printout on a PDF file at a host path: false when it cannot be
// written or nothing was printed.
bool PrintToPdf(APXPrintOut& printout, const std::string& path);
// The printout through the print dialog on the printer the user chooses
// (or a PDF file); false when cancelled or nothing was printed.
bool PrintWithDialog(APXPrintOut& printout, QWidget* owner);
// The printer's set-up dialog.
void PrintSetup(QWidget* owner);
