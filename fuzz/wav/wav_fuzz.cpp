// Feeds arbitrary bytes to the WAV reader; what it accepts must encode back to
// a file it reads the same way.
#include "platform/audio/wavfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavData wav;
    if (!wavParse(data, size, &wav, nullptr)) return 0;
    const auto again = wavEncode(wav);
    WavData back;
    if (!wavParse(again.data(), again.size(), &back, nullptr) || back.samples != wav.samples ||
        back.channels != wav.channels || back.rate != wav.rate)
        std::abort();
    return 0;
}
