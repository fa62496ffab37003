// Version information of a program file: the fixed file version, the four
// 16-bit parts of a VS_FIXEDFILEINFO block (signature 0xFEEF04BD) found
// anywhere in the file. Our own payload files carry one where the programs
// they stand in for had a version resource.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WinFileVersion {
    uint32_t mostSignificant = 0; // parts 1 and 2
    uint32_t leastSignificant = 0; // parts 3 and 4
    // "1.2.3.4"
    std::string text() const;
    bool operator>(const WinFileVersion& other) const;
};

// The first block in bytes, or nothing.
std::optional<WinFileVersion> winFindFileVersion(const std::vector<uint8_t>& bytes);
// The same for a file on a DOS path (nothing when it cannot be read).
std::optional<WinFileVersion> winGetFileVersion(const std::string& dosPath);
// The block's 52 bytes for a version, as a writer puts them into a file.
std::vector<uint8_t> winFileVersionBlock(const WinFileVersion& version);
