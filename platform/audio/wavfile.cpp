// WAV header writer and reader (see wavfile.h). Fields are little-endian and
// read one by one; every chunk size is checked against the bytes left.
#include "platform/audio/wavfile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Writes the lowest byte first whatever the host's byte order; bits above the requested width are
// dropped.
void put(uint8_t* p, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    // Starting at the highest byte leaves p[0] in the low bits: the bytes 0x11, 0x2B give 0x2B11,
    // which is 11025.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Returns false so that a caller can report and leave in one statement; with a null error the
// reason is dropped.
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

} // namespace

std::array<uint8_t, 44> wavHeader(int channels, uint32_t rate, uint32_t dataBytes) {
    std::array<uint8_t, 44> h{};
    const auto ch = static_cast<uint32_t>(channels);
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out the tag and the size field itself, 44 - 8 = 36, so 6 data bytes
    // give 42.
    put(&h[4], 36 + dataBytes, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put(&h[16], 16, 4); // fmt chunk size
    put(&h[20], 1, 2);  // PCM
    put(&h[22], ch, 2);
    put(&h[24], rate, 4);
    // One byte per sample makes a frame ch bytes long: stereo at 11025 gives 22050.
    put(&h[28], rate * ch, 4); // bytes per second
    put(&h[32], ch, 2);        // block align
    put(&h[34], 8, 2);         // bits per sample
    std::memcpy(&h[36], "data", 4);
    put(&h[40], dataBytes, 4);
    return h;
}

std::vector<uint8_t> wavEncode(const WavData& wav) {
    const auto h = wavHeader(wav.channels, wav.rate, static_cast<uint32_t>(wav.samples.size()));
    std::vector<uint8_t> out(h.size() + wav.samples.size());
    std::copy(h.begin(), h.end(), out.begin());
    std::copy(wav.samples.begin(), wav.samples.end(),
              out.begin() + static_cast<std::ptrdiff_t>(h.size()));
    return out;
}

// Walks the chunks from offset 12 and returns at the first data chunk, so whatever follows it is
// not looked at. *out is assigned only on success.
bool wavParse(const uint8_t* bytes, size_t size, WavData* out, std::string* error) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file");
    bool haveFormat = false;
    WavData wav;
    size_t at = 12;
    while (size - at >= 8) {
        const uint8_t* chunk = bytes + at;
        const uint32_t length = get(chunk + 4, 4);
        // The loop condition keeps size - at - 8 from wrapping below zero.
        if (length > size - at - 8) return fail(error, "chunk runs past the end of the file");
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return fail(error, "format chunk too short");
            const uint32_t tag = get(body, 2), channels = get(body + 2, 2),
                           bits = get(body + 14, 2);
            // Block align must equal the channel count because a sample is one byte. Taking only 1
            // or 2 channels also keeps the frame check on the data from dividing by zero.
            if (tag != 1 || bits != 8 || (channels != 1 && channels != 2) ||
                get(body + 12, 2) != channels)
                return fail(error, "not 8-bit PCM in one or two channels");
            wav.channels = static_cast<int>(channels);
            wav.rate = get(body + 4, 4);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail(error, "data before the format chunk");
            if (length % static_cast<uint32_t>(wav.channels) != 0)
                return fail(error, "partial frame in data");
            wav.samples.assign(body, body + length);
            *out = std::move(wav);
            return true;
        }
        at += 8 + size_t{length} + (length & 1); // chunks are padded to even sizes
        // An odd last chunk without its pad byte leaves at one past size; size - at would then
        // wrap to a huge value and the loop would read beyond the buffer.
        if (at > size) break;
    }
    return fail(error, "no data chunk");
}

bool wavReadFile(const std::string& path, WavData* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open the file");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return wavParse(bytes.data(), bytes.size(), out, error);
}
