// Fixed file versions, read by scanning a file for the block's signature
// followed by a structure version of 1.0 (so stray signature bytes in data
// are not taken). Files are read whole up to 64 MB; larger ones have none.
#include "platform/win/version.h"

#include "platform/fs/dosfs.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr uint32_t kSignature = 0xFEEF04BD;
constexpr uint32_t kStructVersion = 0x00010000;
constexpr size_t kBlockSize = 52; // 13 double words
constexpr size_t kMaxFile = 64u << 20;

uint32_t word32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::string WinFileVersion::text() const {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", mostSignificant >> 16, mostSignificant & 0xFFFF,
                  leastSignificant >> 16, leastSignificant & 0xFFFF);
    return buffer;
}

bool WinFileVersion::operator>(const WinFileVersion& other) const {
    if (mostSignificant != other.mostSignificant) return mostSignificant > other.mostSignificant;
    return leastSignificant > other.leastSignificant;
}

std::optional<WinFileVersion> winFindFileVersion(const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + kBlockSize <= bytes.size(); at += 4) {
        if (word32(bytes, at) == kSignature && word32(bytes, at + 4) == kStructVersion)
            return WinFileVersion{word32(bytes, at + 8), word32(bytes, at + 12)};
    }
    return std::nullopt;
}

std::optional<WinFileVersion> winGetFileVersion(const std::string& dosPath) {
    const int fd = fsOpen(dosPath, true);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kMaxFile) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return winFindFileVersion(bytes);
}

std::vector<uint8_t> winFileVersionBlock(const WinFileVersion& version) {
    std::vector<uint8_t> block;
    put32(block, kSignature);
    put32(block, kStructVersion);
    put32(block, version.mostSignificant); // file version
    put32(block, version.leastSignificant);
    put32(block, version.mostSignificant); // product version
    put32(block, version.leastSignificant);
    for (int i = 0; i < 7; ++i) put32(block, 0); // flags mask, flags, OS, type, subtype, date
    return block;
}
