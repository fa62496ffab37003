// The update client. The connection is closed after each look-up and
// download, so every operation logs in anew, as the server expects. The
// local file of a download is written through platform/fs and replaced
// whole: a failed transfer leaves the bytes it got for the caller to remove.
#include "updater/client.h"

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "updater/log.h"

#include <cctype>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char kAgent[] = "MERK Patch";
constexpr size_t kPiece = 512;

// Compares without regard to case. The size test comes first, so b[i] is in range for every index
// of a.
bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// write may take fewer bytes than asked, so the rest is offered again until none is left. A result
// of zero counts as an error, or the loop could spin for ever.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string patchDigits(const std::string& patchVersion) {
    std::string digits;
    for (char c : patchVersion)
        if (c != '.') digits += c;
    return digits;
}

bool updateNameMatches(const std::string& name, const std::string& digits, const std::string& extension) {
    // The exact length is settled first, so the indexes and substr calls below stay inside the
    // name: "1001A001.EXE" has 4 + 4 + 1 + 3 = 12 characters.
    if (name.size() != digits.size() + 4 + 1 + extension.size()) return false;
    if (!sameLetters(name.substr(0, digits.size()), digits)) return false;
    for (size_t i = digits.size(); i < digits.size() + 4; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return name[digits.size() + 4] == '.' && sameLetters(name.substr(digits.size() + 5), extension);
}

CMERKInternetHook::CMERKInternetHook(DownloadOwner& owner, FtpServer server)
    : owner_(owner), server_(std::move(server)) {}

CMERKInternetHook::~CMERKInternetHook() {
    if (session_) CloseSession();
}

int CMERKInternetHook::Connect() {
    owner_.SetStatus("Connecting to the Internet.");
    session_ = true; // the transfer library needs no session of its own
    updaterLog("Connecting to %s\n", server_.host.c_str());
    owner_.SetStatus("Verifying Internet connection.");
    updaterLog("Verifying connection\n");
    const int result = Login();
    owner_.SetStatus("Searching for MERK.");
    return result;
}

// Puts a new connection in place of any held one. A failure is reported to the user here, so
// callers need only test the result, or connection_, and stop.
int CMERKInternetHook::Login() {
    std::string reply;
    connection_ = FtpConnection::connect(kAgent, server_, &reply);
    updaterLog("Logging into external servers\n");
    owner_.PumpMessages();
    if (connection_) return 1;
    updaterLog("MERKPatch: %s\n", reply.c_str());
    winMessageBox({false, false, "Your connection to the Internet is invalid.\nPlease check your settings, and try again.",
                   "MERKPat", WinButtons::ok, WinIcon::none});
    return 0;
}

// dirName goes in as the product's folder and comes out as a remote path or as a message, so a
// second search with the same record needs the folder put back first. When the login fails, the
// record is left untouched.
int CMERKInternetHook::FindUpdate(InstalledProduct& record, const std::string& extension) {
    if (!connection_) Login();
    if (!connection_) return 0;
    const std::string digits = patchDigits(record.patchVersion);
    const std::string pattern = std::string(kUpdateRoot) + "/" + record.dirName + "/" + digits + "????." + extension;
    owner_.SetStatus("Looking for possible updates.");
    updaterLog("Checking for %s\n", pattern.c_str());
    FtpFindData found;
    // Only the first listed file is looked at. The size limit is the largest int, since
    // record.size receives the value by a cast.
    if (connection_->findFirstFile(pattern, found) && updateNameMatches(found.name, digits, extension) &&
        found.size <= 0x7FFFFFFF) {
        // Download puts kUpdateRoot in front of this path, so the root is left out here.
        record.dirName = "/" + record.dirName + "/" + found.name;
        updaterLog("File size: %d \n", static_cast<int>(found.size));
        record.size = static_cast<int>(found.size);
        connection_.reset();
        updaterLog("Update found %s\n", record.dirName.c_str());
        return 1;
    }
    updaterLog("No updates available\n");
    // The reply has to be read before the reset below destroys the connection.
    if (!connection_->lastResponse().empty()) updaterLog("MERKPatch: %s\n", connection_->lastResponse().c_str());
    record.dirName = "No updates available";
    connection_.reset();
    return 0;
}

DownloadResult CMERKInternetHook::Download(const std::string& remote, const std::string& localPath,
                                           long long expectedSize) {
    if (!Login()) return DownloadResult::failed;
    owner_.SetStatus("Loging into MERK Update Server.");
    const std::string serverPath = std::string(kUpdateRoot) + remote;
    updaterLog("Looking for %s\n", serverPath.c_str());
    // From here fd is open, and each way out below closes it. The file is made before the server
    // is asked, so notFound leaves a local file behind as well.
    const int fd = fsCreate(localPath);
    if (fd < 0) {
        connection_.reset();
        return DownloadResult::failed;
    }
    updaterLog("Local patch name %s\n", localPath.c_str());
    owner_.SetStatus("Verifying update file information.");
    std::unique_ptr<FtpFile> file = connection_->openFile(serverPath);
    if (!file) {
        updaterLog("MERKPatch: %s\n", connection_->lastResponse().c_str());
        ::close(fd);
        connection_.reset();
        return DownloadResult::notFound;
    }
    owner_.BeginTransfer();
    long long total = 0;
    DownloadResult result = DownloadResult::done;
    for (;;) {
        uint8_t piece[kPiece];
        size_t got = 0;
        if (!file->read(piece, sizeof piece, &got)) {
            updaterLog("Can't read the file - Closing connection\n");
            result = DownloadResult::failed;
            break;
        }
        // Shows the bytes of the earlier pieces: with reads of 512, 512, 176 and 0 bytes the owner
        // sees 0, 512, 1024 and 1200.
        owner_.ShowProgress(static_cast<int>(total));
        total += static_cast<long long>(got);
        // A cancel drops the piece just read, though total already counts it; the size check below
        // is skipped for a cancelled transfer.
        if (got == 0 || owner_.cancelRequested()) break;
        if (!writeAll(fd, piece, got)) {
            updaterLog("Can't write the file - Closing connection\n");
            result = DownloadResult::failed;
            break;
        }
        owner_.PumpMessages();
    }
    file.reset();
    connection_.reset();
    if (result == DownloadResult::done) {
        owner_.EndTransfer();
        // Late write errors may surface only in fsync or close, so both can still turn a done
        // transfer into a failed one.
        if (::fsync(fd) != 0) result = DownloadResult::failed;
        if (!owner_.cancelRequested() && expectedSize >= 0 && total != expectedSize) {
            updaterLog("Transfer ended at %lld of %lld bytes\n", total, expectedSize);
            result = DownloadResult::failed;
        }
    }
    if (::close(fd) != 0) result = DownloadResult::failed;
    return result;
}

// Must run while dirName still holds the plain folder. The result is 1 in every case; after a
// failed transfer patchVersion keeps its old value. temporaryFolder needs its trailing backslash,
// as the file name is appended directly.
int CMERKInternetHook::CrossReferenceVersion(InstalledProduct& record, const std::string& temporaryFolder) {
    const std::string remote = "/" + record.dirName + "/VERSION.INI";
    const std::string local = temporaryFolder + "VERSION.INI";
    owner_.SetStatus("Cross refrencing updates.");
    const DownloadResult result = Download(remote, local);
    // A missing file reads as no key: the level to assume is "0".
    if (result != DownloadResult::failed)
        record.patchVersion = winGetPrivateProfileString("VerRef", record.version, "0", 11, local);
    fsDelete(local);
    return 1;
}

void CMERKInternetHook::CloseSession() {
    connection_.reset();
    session_ = false;
}
