/*
 * Builds WAV images in memory with wavEncode and feeds them to wavParse, so no test touches the
 * disk. A plain round trip checks that format and samples survive; the other tests edit the
 * encoded bytes first, to add a chunk or to damage the image. Those edits use fixed offsets and
 * depend on the 44-byte header layout.
 */
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

namespace {

TEST(WavFile, EncodedFileReadsBack) {
    for (int channels : {1, 2}) {
        // Six samples are whole frames for both one and two channels.
        const WavData wav{channels, 11025, {1, 2, 3, 4, 255, 0}};
        const auto bytes = wavEncode(wav);
        ASSERT_EQ(bytes.size(), 44u + 6);
        WavData back;
        std::string error;
        ASSERT_TRUE(wavParse(bytes.data(), bytes.size(), &back, &error)) << error;
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.rate, 11025u);
        EXPECT_EQ(back.samples, wav.samples);
    }
}

TEST(WavFile, UnknownChunksAreSkipped) {
    auto bytes = wavEncode({1, 11025, {7, 8}});
    // A "LIST" chunk of 3 bytes (padded to 4) between format and data.
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // The data chunk starts at 36: 12 bytes of RIFF header, 8 of chunk header, 16 of format. The
    // RIFF size stays as it was, since wavParse does not read it.
    bytes.insert(bytes.begin() + 36, std::begin(list), std::end(list));
    WavData back;
    ASSERT_TRUE(wavParse(bytes.data(), bytes.size(), &back, nullptr));
    EXPECT_EQ(back.samples, (std::vector<uint8_t>{7, 8}));
}

TEST(WavFile, MalformedFilesAreRefused) {
    const auto good = wavEncode({2, 11025, {1, 2, 3, 4}});
    struct Case {
        const char* why;
        size_t offset; // byte to change, or the size to cut to when value < 0
        int value;
    };
    // Offsets refer to a 48-byte image. Writing 0x10 at 41 turns the data size from 4 into 0x1004,
    // or 4100.
    const Case cases[] = {
        {"cut inside the header", 20, -1},
        {"cut inside the data", 46, -1},
        {"not RIFF", 0, 'X'},
        {"not WAVE", 8, 'X'},
        {"16-bit samples", 34, 16},
        {"three channels", 22, 3},
        {"compressed", 20, 2},
        {"data size past the end", 41, 0x10},
        {"odd bytes in stereo data", 40, 3},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        if (c.value < 0)
            bytes.resize(c.offset);
        else
            bytes[c.offset] = static_cast<uint8_t>(c.value);
        WavData out;
        std::string error;
        EXPECT_FALSE(wavParse(bytes.data(), bytes.size(), &out, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

} // namespace
