// FTP over libcurl. A connection is one easy handle carrying the server and
// login; curl keeps the control connection open between its requests. The
// login is made by a request without a body on the root folder, a listing
// by NLST, a size by SIZE (a request without a body on the file). A file is
// read through a multi handle: the write callback appends what curl hands
// over to a buffer, and read() drives the transfer only while the buffer is
// empty, so the caller pulls the data in pieces of its own size.
//
// The server's replies reach a debug callback, which keeps the last reply
// line; requests (the PASS line among them) are never looked at.
#include "platform/inet/ftp.h"

#include "platform/fs/dosfs.h"

#include <curl/curl.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

constexpr long kConnectSeconds = 20;
constexpr long kReplySeconds = 30;
constexpr long kStallSeconds = 30; // below one byte a second this long ends a transfer
constexpr size_t kMaxListing = 1 << 20;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) *static_cast<std::string*>(user) = line;
    return 0;
}

size_t onListing(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (text->size() + n > kMaxListing) return 0; // a listing this long is not ours: fail the request
    text->append(data, n);
    return n;
}

size_t onDiscard(char*, size_t size, size_t count, void*) { return size * count; }

// Percent-encodes a path's parts for a URL, keeping its slashes.
std::string urlPath(CURL* curl, const std::string& path) {
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            char* escaped = curl_easy_escape(curl, part.c_str(), static_cast<int>(part.size()));
            if (escaped) out += escaped;
            curl_free(escaped);
        }
        if (end < path.size()) out += '/';
        start = end + 1;
    }
    return out;
}

} // namespace

struct FtpConnection::State {
    CURL* curl = nullptr;
    std::string base; // "ftp://host:port"
    std::string reply;
    char error[CURL_ERROR_SIZE] = {};

    ~State() {
        if (curl) curl_easy_cleanup(curl);
    }
    void prepare(const std::string& path) {
        curl_easy_setopt(curl, CURLOPT_URL, (base + (path.empty() || path[0] != '/' ? "/" : "") +
                                             urlPath(curl, path)).c_str());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onDiscard);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
        error[0] = 0;
    }
    bool perform() {
        const CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK && reply.empty()) reply = error[0] ? error : curl_easy_strerror(code);
        return code == CURLE_OK;
    }
};

struct FtpFile::Transfer {
    FtpConnection::State* connection = nullptr;
    CURLM* multi = nullptr;
    std::deque<uint8_t> buffer;
    bool done = false;
    bool failed = false;

    ~Transfer() {
        if (multi) {
            curl_multi_remove_handle(multi, connection->curl);
            curl_multi_cleanup(multi);
        }
    }
    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        t->buffer.insert(t->buffer.end(), data, data + size * count);
        return size * count;
    }
    // Moves the transfer on until data is buffered or it has ended.
    void pump() {
        while (buffer.empty() && !done) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                done = failed = true;
                break;
            }
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                done = true;
                long status = 0;
                curl_easy_getinfo(connection->curl, CURLINFO_RESPONSE_CODE, &status);
                failed = msg->data.result != CURLE_OK || status != 226;
                if (msg->data.result != CURLE_OK && connection->reply.empty())
                    connection->reply = curl_easy_strerror(msg->data.result);
            }
            if (!done && buffer.empty()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }
};

std::string ftpFirstListedMatch(const std::string& listing, const std::string& wildcard) {
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        std::string name = listing.substr(start, end - start);
        start = end + 1;
        if (!name.empty() && name.back() == '\r') name.pop_back();
        const size_t slash = name.rfind('/'); // some servers list "folder/name"
        if (slash != std::string::npos) name.erase(0, slash + 1);
        if (!name.empty() && fsWildcardMatch(wildcard, name)) return name;
    }
    return {};
}

FtpConnection::FtpConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
FtpConnection::~FtpConnection() = default;

std::unique_ptr<FtpConnection> FtpConnection::connect(const std::string& agent, const FtpServer& server,
                                                      std::string* reply) {
    globalInit();
    auto state = std::make_unique<State>();
    state->curl = curl_easy_init();
    if (!state->curl) {
        if (reply) *reply = "the transfer library could not start";
        return nullptr;
    }
    CURL* curl = state->curl;
    state->base = "ftp://" + server.host + ":" + std::to_string(server.port);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // active transfers
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplySeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, state->error);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // replies reach onDebug, nothing is printed
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &state->reply);
    state->prepare("/");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (!state->perform()) {
        if (reply) *reply = state->reply;
        return nullptr;
    }
    return std::unique_ptr<FtpConnection>(new FtpConnection(std::move(state)));
}

bool FtpConnection::findFirstFile(const std::string& pattern, FtpFindData& found) {
    const size_t cut = pattern.rfind('/');
    const std::string folder = cut == std::string::npos ? "/" : pattern.substr(0, cut + 1);
    const std::string wildcard = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    std::string listing;
    state_->prepare(folder);
    curl_easy_setopt(state_->curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(state_->curl, CURLOPT_WRITEFUNCTION, onListing);
    curl_easy_setopt(state_->curl, CURLOPT_WRITEDATA, &listing);
    if (!state_->perform()) return false;
    const std::string name = ftpFirstListedMatch(listing, wildcard);
    if (name.empty()) return false;
    state_->prepare(folder + name);
    curl_easy_setopt(state_->curl, CURLOPT_NOBODY, 1L);
    curl_off_t size = -1;
    if (!state_->perform() || curl_easy_getinfo(state_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK ||
        size < 0)
        return false;
    found = {name, static_cast<uint64_t>(size)};
    return true;
}

std::unique_ptr<FtpFile> FtpConnection::openFile(const std::string& path) {
    auto transfer = std::make_unique<FtpFile::Transfer>();
    transfer->connection = state_.get();
    state_->prepare(path);
    state_->reply.clear();
    curl_easy_setopt(state_->curl, CURLOPT_WRITEFUNCTION, FtpFile::Transfer::onData);
    curl_easy_setopt(state_->curl, CURLOPT_WRITEDATA, transfer.get());
    transfer->multi = curl_multi_init();
    if (!transfer->multi || curl_multi_add_handle(transfer->multi, state_->curl) != CURLM_OK) return nullptr;
    // A refused file (550 and the like) ends the transfer before any data.
    transfer->pump();
    if (transfer->done && transfer->failed && transfer->buffer.empty()) return nullptr;
    return std::unique_ptr<FtpFile>(new FtpFile(std::move(transfer)));
}

const std::string& FtpConnection::lastResponse() const { return state_->reply; }

FtpFile::FtpFile(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
FtpFile::~FtpFile() = default;

bool FtpFile::read(uint8_t* buffer, size_t max, size_t* got) {
    *got = 0;
    transfer_->pump();
    if (transfer_->buffer.empty()) return !transfer_->failed;
    const size_t n = std::min(max, transfer_->buffer.size());
    std::copy_n(transfer_->buffer.begin(), n, buffer);
    transfer_->buffer.erase(transfer_->buffer.begin(), transfer_->buffer.begin() + static_cast<std::ptrdiff_t>(n));
    *got = n;
    return true;
}
