// The updater's client of the update server, `CMERKInternetHook`: logs in,
// looks for an update of a product by its server folder and patch level,
// reads the version cross-reference and copies remote files to local ones
// while its owner (the download page) shows the progress. Every call runs
// on the caller's thread; the owner's PumpMessages keeps the window alive.
//
// Server layout, below "/private/update": one folder per product (its
// DirName) holding archives named by the patch level's digits and four
// more characters ("1001A001.EXE"), an optional information text of the
// same name with TXT, and an optional "VERSION.INI"; "MERKPATCH" holds the
// updater's own updates.
#pragma once

#include "platform/inet/ftp.h"
#include "updater/products.h"

#include <memory>
#include <string>

// What the client needs of the page that owns it.
class DownloadOwner {
  public:
    virtual ~DownloadOwner() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void BeginTransfer() = 0;
    virtual void ShowProgress(int bytesSoFar) = 0;
    virtual void EndTransfer() = 0;
    virtual void PumpMessages() = 0;
    virtual bool cancelRequested() const = 0;
};

inline constexpr char kUpdateRoot[] = "/private/update";

// A transfer's outcome. A file the server does not have is its own outcome,
// so an empty local file is never taken for an update; a transfer that
// ends early (a dropped connection, a final reply other than 226, fewer
// bytes than expected) is a failure. A transfer the user stopped is done.
enum class DownloadResult { done, notFound, failed };

class CMERKInternetHook {
  public:
    CMERKInternetHook(DownloadOwner& owner, FtpServer server);
    ~CMERKInternetHook();

    int Connect();
    int Login();
    // 1 when a file "<digits>????.<extension>" is in the record's folder;
    // then dirName is "/" DIRNAME "/" name and size the file's size. A listed
    // name is taken only when it matches exactly, with letters or digits in
    // the four free places: it becomes a local path and part of a command.
    int FindUpdate(InstalledProduct& record, const std::string& extension);
    // Copies kUpdateRoot + remote to the local DOS path; expectedSize, when
    // not negative, is the size the transfer must reach.
    DownloadResult Download(const std::string& remote, const std::string& localPath, long long expectedSize = -1);
    int CrossReferenceVersion(InstalledProduct& record, const std::string& temporaryFolder);
    void CloseSession();

  private:
    DownloadOwner& owner_;
    FtpServer server_;
    bool session_ = false;
    std::unique_ptr<FtpConnection> connection_;
};

// The digits of a dotted patch level ("1.2.0.0" -> "1200").
std::string patchDigits(const std::string& patchVersion);
// Whether a listed name is "<digits>" + four letters or digits + "." + extension.
bool updateNameMatches(const std::string& name, const std::string& digits, const std::string& extension);
