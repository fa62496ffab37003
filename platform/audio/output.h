// Audio output - one open stream of unsigned 8-bit samples at 11025 frames per
// second, mono or stereo, that the wave-output and DirectSound stand-ins feed.
//
// An output pulls its samples from a render function. On a real machine SDL2's
// audio thread calls it; in capture mode (set by tests before opening) nothing
// plays in the background: audioCapturePump renders a given number of frames of
// every open output and appends them to that output's WAV file, which is
// complete (sizes patched) once the output closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

inline constexpr uint32_t kAudioRate = 11025;

// Fills `bytes` bytes (whole frames) of unsigned 8-bit samples.
using AudioRenderFn = std::function<void(uint8_t* out, uint32_t bytes)>;

// What the capture device offers in place of a sound card.
struct AudioCaptureConfig {
    std::string wavPath;     // the file each opened output writes
    bool stereo = true;      // false: the device only takes mono
    bool directSound = true; // false: the DirectSound stand-in finds no driver
};

// Capture mode on (config given) or off (nullptr) for outputs opened later.
void audioSetCapture(const AudioCaptureConfig* config);
const AudioCaptureConfig* audioCapture();
// Renders `frames` frames of every open capture output into its file.
void audioCapturePump(uint32_t frames);
// 0, or the errno of the first capture file that could not be opened or
// written whole (a full disc) since capture mode was last set.
int audioCaptureError();

class AudioOutput {
  public:
    // Opens an output with 1 or 2 channels, paused. Null when no device opens.
    static std::unique_ptr<AudioOutput> open(int channels, AudioRenderFn render);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void start();
    int channels() const { return channels_; }
    // The name of the device, or of the capture file.
    const std::string& deviceName() const { return name_; }

  private:
    AudioOutput() = default;
    void pump(uint32_t frames);
    static void sdlCallback(void* self, uint8_t* stream, int len);
    friend void audioCapturePump(uint32_t frames);

    int channels_ = 0;
    AudioRenderFn render_;
    std::string name_;
    uint32_t sdlDevice_ = 0; // 0 in capture mode
    bool started_ = false;
    struct Capture;
    std::unique_ptr<Capture> capture_;
};
