// In-memory files for tests of the packed-record code: handles 0-3 name byte
// vectors that the read and write functions below work on like a file, with
// a position, an optional read limit per call and a failing write.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct MemFile {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    int32_t calls = 0; // read or write calls made
    bool failWrites = false;
};

inline std::array<MemFile, 4>& memFiles() {
    static std::array<MemFile, 4> files;
    return files;
}

inline MemFile& memFileReset(int32_t handle, std::vector<uint8_t> bytes = {}) {
    MemFile& f = memFiles()[size_t(handle)];
    f = MemFile{};
    f.bytes = std::move(bytes);
    return f;
}

inline int32_t memRead(int32_t handle, void* buffer, int32_t count) {
    MemFile& f = memFiles()[size_t(handle)];
    ++f.calls;
    const size_t n = std::min(size_t(count), f.bytes.size() - std::min(f.pos, f.bytes.size()));
    if (n > 0) std::memcpy(buffer, f.bytes.data() + f.pos, n);
    f.pos += n;
    return int32_t(n);
}

inline int32_t memWrite(int32_t handle, const void* buffer, int32_t count) {
    MemFile& f = memFiles()[size_t(handle)];
    ++f.calls;
    if (f.failWrites) return 1;
    const auto* b = static_cast<const uint8_t*>(buffer);
    if (f.bytes.size() < f.pos + size_t(count)) f.bytes.resize(f.pos + size_t(count));
    std::copy(b, b + count, f.bytes.begin() + ptrdiff_t(f.pos));
    f.pos += size_t(count);
    return 0;
}
