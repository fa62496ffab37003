// Paths from data and peers: whatever the text, a resolved path stays inside
// its drive's folder, and wildcard matching terminates.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/dosfs.h"

namespace {

// Empty until setUp has run, which is how the entry point builds the tree only once per process.
std::string root;

void setUp() {
    char pattern[] = "/tmp/torva-fuzz-path-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    root = pattern;
    std::filesystem::create_directories(root + "/c/GAMES/RACE");
    std::filesystem::create_directories(root + "/c/Tracks/OVAL");
    fsMapDrive(2, root + "/c");
    // Drive 3 lies inside drive 2's folder, so one prefix check on root + "/c" covers paths
    // resolved on both.
    fsMapDrive(3, root + "/c/GAMES");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (root.empty()) setUp();
    std::string text(reinterpret_cast<const char*>(data), size);
    // Set again on each run, so relative input starts from the same folder.
    fsSetCurrentDrive(2);
    fsChdir("C:\\GAMES\\RACE");
    for (bool mayCreate : {false, true}) {
        std::string host;
        if (!fsResolve(text, mayCreate, host)) continue;
        const std::string c = root + "/c";
        // The '/' test catches a sibling such as root + "/c2", which shares the prefix.
        if (host.compare(0, c.size(), c) != 0 || (host.size() > c.size() && host[c.size()] != '/'))
            std::abort();
        // A path like "/c/../x" passes the prefix test, so ".." parts are looked for separately.
        for (const auto& part : std::filesystem::path(host.substr(c.size())))
            if (part == "..") std::abort();
    }
    size_t cut = text.find('\n');
    if (cut != std::string::npos) fsWildcardMatch(text.substr(0, cut), text.substr(cut + 1));
    return 0;
}
