// WAV files of unsigned 8-bit PCM: the header the capture device writes, and a
// reader for what it wrote (tests and tools compare played sound with it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WavData {
    int channels = 1;
    uint32_t rate = 0;
    std::vector<uint8_t> samples; // interleaved frames
};

// The 44-byte RIFF header of a file holding dataBytes of 8-bit PCM.
std::array<uint8_t, 44> wavHeader(int channels, uint32_t rate, uint32_t dataBytes);
std::vector<uint8_t> wavEncode(const WavData& wav);

// Parses a RIFF/WAVE image; only 8-bit PCM with 1 or 2 channels is taken.
// Unknown chunks are skipped. False, with the reason in *error, otherwise.
bool wavParse(const uint8_t* bytes, size_t size, WavData* out, std::string* error);
bool wavReadFile(const std::string& path, WavData* out, std::string* error);
