// The update session of the download page, `CMERKDownLoadProgress`: checks
// whether the updater itself must be updated, checks every selected product
// on the update server, offers each update's information text, downloads the
// archives with a progress display and, on a second click of its button,
// applies them. This is the page's logic; what it shows goes through a
// `DownloadView` (the wizard's page, or the console of the quiet mode).
// Everything runs on the caller's thread; the view's pump keeps the window
// alive between steps.
#pragma once

#include "updater/client.h"

#include <functional>
#include <string>
#include <vector>

// The updater's own version as its version resource gives it.
inline constexpr char kMerkPatProductVersion[] = "1, 0, 0, 0";

class DownloadView {
  public:
    virtual ~DownloadView() = default;
    virtual void showStatus(const std::string& text) = 0;
    // The list: one row per title, its status cell "Pending".
    virtual void setRows(const std::vector<std::string>& titles) = 0;
    virtual void setCell(int row, const std::string& text) = 0;
    virtual void showProgress(bool visible, int percent) = 0;
    virtual void showAnimation(bool playing) = 0;
    virtual void setStartButton(const std::string& caption, bool visible, bool enabled) = 0;
    // The wizard's buttons; an empty caption keeps Cancel's text.
    virtual void setWizardButtons(bool next, bool back, bool cancel, const std::string& cancelCaption) = 0;
    virtual void pump() = 0;
    virtual void pause(int ms) = 0;
    // The information dialog on a downloaded text: true for Continue, false
    // for Cancel. The dialog deletes the file.
    virtual bool showInformation(const std::string& textFile) = 0;
};

// Where the session keeps its files and what day it is.
struct UpdatePlaces {
    std::string temporaryFolder; // DOS path with a trailing backslash, private to the user
    std::function<std::string()> today; // "MM/DD/YY"
};

// Program-wide: set once this run has applied the updater's own update in
// the temporary folder (the helper that replaces the program is started at
// exit); cleared at the start and by tests.
bool updaterSelfUpdated();
void resetSelfUpdateFlag();

// The download estimate: the rate samples of one transfer.
struct TransferEstimate {
    int calls = 0;
    double rateSum = 0;
    double samples = 0;
};
// The status text of ShowProgress for n bytes of total after elapsed seconds.
std::string progressText(TransferEstimate& estimate, int n, int total, double elapsed);

class CMERKDownLoadProgress : public DownloadOwner {
  public:
    CMERKDownLoadProgress(DownloadView& view, FtpServer server, UpdatePlaces places);

    void OnInitDialog();
    // The page shown: the list rebuilt from the selected products.
    void OnShow();
    // The Start button (Start, Stop, Continue by state).
    void OnStart();

    void RunUpdateSession();
    void ApplyUpdates();

    int buttonState() const { return buttonState_; }
    // Products whose update failed to download or to apply.
    int failures() const { return failures_; }

    // DownloadOwner
    void SetStatus(const std::string& text) override;
    void BeginTransfer() override;
    void ShowProgress(int bytesSoFar) override;
    void EndTransfer() override;
    void PumpMessages() override;
    bool cancelRequested() const override { return cancel_; }

  private:
    void stop();
    void writeDate(const InstalledProduct& record);

    DownloadView& view_;
    FtpServer server_;
    UpdatePlaces places_;
    int buttonState_ = 0;
    bool cancel_ = false;
    bool downloaded_ = false;
    int failures_ = 0;
    int total_ = 0;
    double transferStart_ = 0;
    TransferEstimate estimate_;
};
