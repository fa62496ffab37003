// The standings windows the main window opens over itself between sessions
// of a weekend: PQualifyStandingsWindow (phases 2-6, the session times) and
// PRaceStandingsWindow (a race under way, the gaps, with Accelerate Time).
// Both list the standings table as text rows and save it as a standings
// report (".stn", frontend/standtext.h) in the home folder's "saved" folder.
//
// The race window refreshes about once a second while time is accelerated
// or a two-player race runs, and closes itself when the accelerated race
// ends or the link does. Each window tells its host when it asks to close;
// the host destroys it. Main thread only: the accelerated race's steps run
// in the window's timer.
#pragma once

#include "platform/ui/window.h"

#include <QFont>
#include <QString>

#include <cstdint>

class TButton;
class TListBox;
class TStatic;

// What the standings windows ask of the main window.
class StandingsWindowHost {
  public:
    virtual ~StandingsWindowHost() = default;
    // "Accelerate Time" was confirmed: the game is changed, "Go Race!" is
    // off and the player's car has left the race.
    virtual void accelerateStart() = 0;
    // One run of the accelerated race; true once the session is over.
    virtual bool accelerateStep() = 0;
    // The host folder Save As offers.
    virtual QString savedFolder() = 0;
    // OK, Close, the close box, or the race or link that ended.
    virtual void standingsCloseRequested() = 0;
};

enum : int {
    idStandingsList = 3000,
    idStandingsOk = 1000,
    idAccelerateTime = 1001,
    idDecelerateTime = 1002,
    idStandingsLapText = 2005,
    idStandingsTimer = 111,
    cmStandingsSaveAs = 24334,
    cmStandingsPrint = 24337,
    cmStandingsPrintSetup = 24338,
    cmStandingsClose = 24339,
};

// The list and report common to both windows.
class PStandingsWindow : public TWindow {
    Q_OBJECT
  public:
    PStandingsWindow(TWindow* parent, StandingsWindowHost& host, bool race);

    bool CloseRequested() const { return closeRequested_; }
    TListBox* List() const { return list_; }
    // Save As with the path chosen: false (with the error box) when the
    // report could not be written.
    bool SaveReport(const QString& hostPath);

  protected:
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    // The close box asks the host, which destroys the window.
    bool CanClose() override;
    void RequestClose();
    // The list from the table as it stands, the row of car `select` chosen.
    void ListRows(int select, bool selectFirst);
    QString Title(int formatId) const;
    void SetListTabStops();

    StandingsWindowHost& host_;
    TListBox* list_;
    QFont font_;

  private:
    void CmSaveAs();
    // Print: the standings of the running game through the print dialog.
    void CmPrint();

    bool race_;
    bool closeRequested_ = false;
};

class PRaceStandingsWindow : public PStandingsWindow {
    Q_OBJECT
  public:
    PRaceStandingsWindow(TWindow* parent, StandingsWindowHost& host);
    ~PRaceStandingsWindow() override;

    void SetupWindow() override;
    void EvTimer(int id) override;
    bool Accelerating() const { return accelerating_; }
    // The flag square's colour now: the bitmap of 9091-9094 or none (0).
    int FlagBitmap() const;

  protected:
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

  private:
    void Refresh(int select);
    int SelectedCar() const;
    void CmAccelerate();
    void CmDecelerate();
    void StopTimer();

    TButton* accelerate_;
    TButton* decelerate_;
    TStatic* lapText_;
    int refreshCounter_ = 0;
    bool accelerating_ = false;
    bool sessionFinished_ = false;
    bool timerStopped_ = false;
    bool twoPlayer_ = false; // a two-player race when the window opened
};

class PQualifyStandingsWindow : public PStandingsWindow {
    Q_OBJECT
  public:
    PQualifyStandingsWindow(TWindow* parent, StandingsWindowHost& host);
    void SetupWindow() override;
};
