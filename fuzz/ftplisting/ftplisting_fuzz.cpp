// A server's NLST listing: the first match is a line of the listing (or its
// last part), and the client takes it only when it has the update pattern's
// exact shape - never a name that could leave its folder or reach a command.
#include "platform/inet/ftp.h"
#include "updater/client.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string listing(reinterpret_cast<const char*>(data), size);
    const std::string name = ftpFirstListedMatch(listing, "1001????.EXE");
    if (name.empty()) return 0;
    if (listing.find(name) == std::string::npos || name.find('/') != std::string::npos) std::abort();
    if (updateNameMatches(name, "1001", "EXE"))
        for (char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') std::abort();
    return 0;
}
