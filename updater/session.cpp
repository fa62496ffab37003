// The download page's session. A download that fails or ends short marks
// its product "Failed" and removes the partial archive, so nothing damaged
// is ever unpacked; the outcome texts stay those of the page.
#include "updater/session.h"

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "updater/log.h"
#include "updater/patch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

// Turned on in RunUpdateSession once the updater's own archive has been downloaded and run through
// PatchRunner. From then on the product loop stops before its next product, and the closing text
// asks for Continue instead of saying there is nothing to download.
bool selfUpdate = false;

// Seconds with their fraction. The value matters as a difference: ShowProgress subtracts the start
// that BeginTransfer stored.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Brings the resource form "1, 0, 0, 0" to "1000", the same bare digits that patchDigits makes of
// a dotted version, so the updater can be looked up like a product.
std::string withoutCommasAndBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ',' && c != ' ') out += c;
    return out;
}

// The product's download folder, once nothing is left in it.
void removeDownloadFolder(const std::string& folder) {
    std::string host;
    // rmdir refuses a folder that still holds something, so another archive lying there keeps the
    // folder. That refusal is ignored.
    if (fsResolve(folder, false, host)) ::rmdir(host.c_str());
}

// Swaps the extension and keeps the dot: "1001A001.EXE" with "TXT" becomes "1001A001.TXT". A path
// shorter than three characters comes back unchanged.
std::string replaceLastThree(const std::string& path, const char* with) {
    return path.size() < 3 ? path : path.substr(0, path.size() - 3) + with;
}

} // namespace

bool updaterSelfUpdated() { return selfUpdate; }
void resetSelfUpdateFlag() { selfUpdate = false; }

// Averages the rate samples gathered so far and divides the bytes still to come by that average.
// 1000 of 3000 bytes after one second give a rate of 1000 and two seconds left. The estimate
// carries over between calls, so the caller must pass the same one during a transfer.
std::string progressText(TransferEstimate& estimate, int n, int total, double elapsed) {
    ++estimate.calls;
    // In the first ten seconds a call adds a sample; zero elapsed time is left out because it
    // would be a division by zero.
    if (elapsed != 0 && elapsed < 10) {
        estimate.rateSum += n / elapsed;
        estimate.samples += 1;
    }
    // Later on a sample comes with the tenth call. At 500 of 100000 bytes after 20 seconds, nine
    // calls show no time; the tenth adds 25 bytes a second, and 99500 / 25 = 3980 seconds shows as
    // 66min 20sec.
    if (estimate.calls >= 10) {
        estimate.calls = 0;
        if (elapsed != 0) {
            estimate.rateSum += n / elapsed;
            estimate.samples += 1;
        }
    }
    double remaining = 0;
    // The product is zero before the first sample and also while the samples were taken at zero
    // bytes. Either case would divide by zero, so the remaining time stays 0.
    if (estimate.samples * estimate.rateSum != 0)
        remaining = (total - n) / (estimate.rateSum / estimate.samples);
    remaining = std::max(remaining, 0.0); // past the expected size (or none known): nothing left to wait for
    const double minutes = std::floor(remaining / 60);
    const double seconds = remaining - minutes * 60;
    char text[128];
    if (static_cast<int>(minutes) > 0 || static_cast<int>(seconds) > 0)
        std::snprintf(text, sizeof text, "%d bytes copied out of %d\nTime remaining: %3.0fmin %3.0fsec", n, total,
                      minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%d bytes copied out of %d\n", n, total);
    return text;
}

// The view is kept by reference and must outlive this object. Nothing is called on it here, so a
// view may pass itself while it is still being built.
CMERKDownLoadProgress::CMERKDownLoadProgress(DownloadView& view, FtpServer server, UpdatePlaces places)
    : view_(view), server_(std::move(server)), places_(std::move(places)) {}

void CMERKDownLoadProgress::OnInitDialog() {
    view_.showAnimation(false);
    view_.showProgress(false, 0);
    view_.showStatus("Click the start button to begin update download.\nYou may need to be connected to the Internet first.");
}

// Rows are numbered over the selected products in list order. RunUpdateSession and ApplyUpdates
// count the same way, so the selection must not change between this call and theirs, or statuses
// land on the wrong rows.
void CMERKDownLoadProgress::OnShow() {
    if (productList().empty()) return;
    std::vector<std::string> titles;
    for (const auto& product : productList())
        if (product->selected) titles.push_back(product->title);
    view_.setRows(titles);
}

void CMERKDownLoadProgress::OnStart() {
    switch (buttonState_) {
    case 0:
        view_.setStartButton("&Stop", true, true);
        view_.setWizardButtons(false, false, false, "");
        // The state must change before the session starts: the session pumps events, and a click
        // arriving then enters OnStart again and has to reach stop().
        buttonState_ = 1;
        RunUpdateSession();
        break;
    case 1:
        stop();
        break;
    default:
        // Hidden and disabled first, because ApplyUpdates also pumps events and a second click
        // would apply the archives again.
        view_.setStartButton("&Continue", false, false);
        ApplyUpdates();
        view_.showStatus("Updating is now complete.\nThank you.");
        view_.setWizardButtons(false, false, true, "Close");
        break;
    }
}

// Asks the session to end without ending it: RunUpdateSession is still on the stack and notices
// cancel_ at its next check. The button is disabled because state 2 would make another click apply
// updates while the session unwinds.
void CMERKDownLoadProgress::stop() {
    cancel_ = true;
    view_.showProgress(false, 0);
    view_.setStartButton("&Stop", true, false);
    view_.showAnimation(false);
    view_.setWizardButtons(false, true, true, "");
    buttonState_ = 2;
}

// The pause keeps the text readable for 400 ms. In the wizard it runs an event loop, so cancel_
// may have changed by the time this returns.
void CMERKDownLoadProgress::SetStatus(const std::string& text) {
    view_.showStatus(text);
    view_.pause(400);
}

void CMERKDownLoadProgress::BeginTransfer() {
    transferStart_ = nowSeconds();
    view_.showProgress(true, 0);
    view_.showAnimation(true);
}

void CMERKDownLoadProgress::ShowProgress(int bytesSoFar) {
    view_.showStatus(progressText(estimate_, bytesSoFar, total_, nowSeconds() - transferStart_));
    // The product is formed in 64 bits, since bytes times 100 would overflow an int from about 21
    // MB on. With an unknown size the bar is left as it is.
    if (total_ > 0) view_.showProgress(true, static_cast<int>(static_cast<long long>(bytesSoFar) * 100 / total_));
    view_.pump();
}

void CMERKDownLoadProgress::EndTransfer() {
    view_.showStatus("Looking for next update...");
    view_.showProgress(false, 0);
    view_.showAnimation(false);
}

void CMERKDownLoadProgress::PumpMessages() { view_.pump(); }

// Records the day of the check, not of an update: it is also written after "No updates", a skip or
// a failed download, but not after a cancel. installPath must end in a backslash because the file
// name is appended directly.
void CMERKDownLoadProgress::writeDate(const InstalledProduct& record) {
    winWritePrivateProfileString("Ident", "PatchDate", places_.today(), record.installPath + "Corvan.inf");
}

// Runs the whole check inside the button's click: connect, look for a newer updater, then walk the
// selected products and download their archives. Products are not applied here; their localFile
// tells ApplyUpdates what to do. The closing block picks the final text and buttons from cancel_,
// downloaded_ and the self-update flag.
void CMERKDownLoadProgress::RunUpdateSession() {
    CMERKInternetHook client(*this, server_);
    // Serves as the record for the updater's own lookup and later for the information texts, so
    // those results do not overwrite a product's path and size.
    InstalledProduct scratch;
    view_.pump();
    if (!client.Connect()) {
        // A Stop click during the connection has already run stop() and moved the state to 2, so
        // it is not run a second time.
        if (buttonState_ == 1) stop();
        view_.showStatus("Incomplete Internet connection.");
        view_.setWizardButtons(false, true, true, "Close");
        cancel_ = true;
    } else {
        SetStatus("Checking for updates to Auto Update.");
        scratch.patchVersion = withoutCommasAndBlanks(kMerkPatProductVersion);
        scratch.installPath = scratch.localFile = places_.temporaryFolder;
        scratch.dirName = "MERKPATCH";
        if (client.FindUpdate(scratch, "EXE")) {
            winMessageBox({false, false,
                           "We have determined that you will need to update this utiltiy to continue.\nThis will only "
                           "take a moment.",
                           "AutoUpdate", WinButtons::ok, WinIcon::question});
            // With no slash in the name, rfind gives npos and cut + 1 wraps to 0, which keeps the
            // whole name.
            const size_t cut = scratch.dirName.rfind('/');
            scratch.localFile = places_.temporaryFolder + scratch.dirName.substr(cut + 1);
            total_ = scratch.size;
            EndTransfer();
            // The updater's own update unpacks and applies in the temporary
            // folder, where the helper that replaces the program finds it.
            if (client.Download(scratch.dirName, scratch.localFile, scratch.size) == DownloadResult::done &&
                !cancel_) {
                PatchRunner runner(2);
                runner.Apply(scratch, places_.temporaryFolder);
                SetStatus("Upgrading utility.");
                selfUpdate = true;
            } else {
                fsDelete(scratch.localFile);
            }
        } else {
            SetStatus("Auto Update is current.");
        }
        int row = -1;
        for (const auto& product : productList()) {
            // Tested before each product, so after a self-update or a cancel the remaining rows
            // keep their "Pending".
            if (selfUpdate || cancel_) break;
            InstalledProduct& record = *product;
            if (!record.selected) continue;
            ++row;
            view_.setCell(row, "Checking");
            view_.pump();
            // Has to come before patchDigits, which removes the dots this comparison relies on.
            if (record.patchVersion == "0.0.0.0") client.CrossReferenceVersion(record, places_.temporaryFolder);
            record.patchVersion = patchDigits(record.patchVersion);
            // Copied before FindUpdate runs on the record, because that puts the found file's path
            // into record.dirName and the text lookup below needs the product's own name.
            scratch.patchVersion = record.patchVersion;
            scratch.dirName = record.dirName;
            if (!client.FindUpdate(record, "EXE")) {
                view_.setCell(row, "No updates");
                writeDate(record);
                view_.pump();
                continue;
            }
            view_.setCell(row, "Updates found");
            const std::string folder = record.installPath + "~MERKPat\\";
            fsCreateFolderChain(folder);
            const size_t cut = record.dirName.rfind('/');
            record.localFile = folder + record.dirName.substr(cut + 1);
            scratch.localFile = replaceLastThree(record.localFile, "TXT");
            bool skipped = false;
            if (client.FindUpdate(scratch, "TXT")) {
                total_ = scratch.size;
                EndTransfer();
                char question[512];
                std::snprintf(question, sizeof question,
                              "Additional information is available for the %s update.\n\nWould you like to view it now?",
                              record.title.c_str());
                if (winMessageBox({false, false, question, "Get More information.", WinButtons::yesNo,
                                   WinIcon::question}) == winIdYes) {
                    SetStatus("Retrieving update information file.");
                    if (client.Download(scratch.dirName, scratch.localFile, scratch.size) == DownloadResult::done) {
                        view_.showAnimation(false);
                        if (!view_.showInformation(scratch.localFile)) {
                            view_.setCell(row, "Skiped");
                            updaterLog("Patch Skipped\n");
                            skipped = true;
                        }
                    } else {
                        // A text that cannot be fetched does not hold back the update: skipped
                        // stays false and the archive is still downloaded.
                        fsDelete(scratch.localFile);
                    }
                }
                SetStatus("Continue updating.");
                view_.showProgress(false, 0);
                view_.showAnimation(false);
                view_.pump();
            }
            if (skipped) {
                // An empty localFile is the sign by which ApplyUpdates passes over a product.
                record.localFile.clear();
                removeDownloadFolder(folder);
            } else {
                view_.setCell(row, "Downloading");
                total_ = record.size;
                const DownloadResult result = client.Download(record.dirName, record.localFile, record.size);
                // Looked at before the result, since Stop may arrive with the last bytes of a
                // complete download; the archive is dropped then too.
                if (cancel_) {
                    view_.setCell(row, "Canceled");
                    fsDelete(record.localFile);
                    record.localFile.clear();
                    removeDownloadFolder(folder);
                    break;
                }
                if (result == DownloadResult::done) {
                    downloaded_ = true;
                    view_.setCell(row, "Retrieved");
                } else {
                    // Nothing short or missing is ever unpacked.
                    view_.setCell(row, "Failed");
                    fsDelete(record.localFile);
                    record.localFile.clear();
                    removeDownloadFolder(folder);
                    ++failures_;
                }
                cancel_ = false;
            }
            EndTransfer();
            writeDate(record);
            view_.pump();
        }
    }
    view_.showProgress(false, 0);
    view_.showAnimation(false);
    view_.setWizardButtons(false, false, true, "");
    // Cancel is tested first, so a stopped session ends with the button hidden even when earlier
    // products were retrieved.
    if (cancel_) {
        view_.showStatus("Update has been canceled.");
        view_.setStartButton("&Stop", false, false);
        view_.setWizardButtons(false, false, true, "&Close");
        ++failures_;
    } else if (!downloaded_ && selfUpdate) {
        view_.showStatus("Click on the Continue button to complete updating process.");
        view_.setStartButton("&Stop", false, false);
        view_.setWizardButtons(false, false, true, "&Continue");
    } else if (!downloaded_) {
        view_.showStatus("There are no updates to download at this time.");
        view_.setStartButton("&Stop", false, false);
        view_.setWizardButtons(false, false, true, "&Close");
    } else {
        view_.showStatus("Downloading is complete.\nClick continue to apply the Updates.\nYou may wish to log off the "
                         "Internet at this time.");
        view_.setStartButton("&Continue", true, true);
    }
    buttonState_ = 2;
}

// Applies the archives that RunUpdateSession left in localFile, in list order. The row advances
// before the empty-localFile test so that skipped and failed products still use up their row.
void CMERKDownLoadProgress::ApplyUpdates() {
    PatchRunner runner(2);
    SetStatus("Applying updates.");
    // A product found both in its folder and by its key is listed twice and
    // downloads one archive: it is applied once, and both rows tell how.
    std::map<std::string, int> applied;
    int row = -1;
    for (const auto& product : productList()) {
        if (!product->selected) continue;
        ++row;
        if (product->localFile.empty()) continue;
        updaterLog(":: PATCH EXPLOSION %s\n", product->title.c_str());
        view_.setCell(row, "Updating");
        const std::string key = product->installPath + "|" + product->localFile;
        const auto done = applied.find(key);
        const int ok = done != applied.end() ? done->second : runner.Apply(*product, product->installPath);
        applied[key] = ok;
        const size_t cut = product->localFile.rfind('\\');
        // From "C:\G\~MERKPat\1001A001.EXE" this passes "C:\G\~MERKPat"; the folder goes once
        // nothing is left in it.
        removeDownloadFolder(product->localFile.substr(0, cut == std::string::npos ? 0 : cut));
        view_.setCell(row, ok ? "Updated" : "Failed");
        if (!ok) ++failures_;
        view_.pump();
    }
}
