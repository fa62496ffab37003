// Audio output over SDL2, or over a WAV file in capture mode (see output.h).
//
// SDL's audio subsystem is initialised per open output (SDL counts the
// references), so the driver named by SDL_AUDIODRIVER is read at each open and
// a machine without a device fails at open, never later. The render function
// runs on SDL's audio thread; callers guard whatever it shares.
#include "platform/audio/output.h"

#include "platform/audio/wavfile.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

std::unique_ptr<AudioCaptureConfig> gCapture;
std::vector<AudioOutput*> gCaptureOutputs;
int gCaptureError = 0; // errno of the first capture file not opened or written whole

void fail() {
    if (gCaptureError == 0) gCaptureError = errno ? errno : EIO;
}

void writeHeader(std::FILE* f, int channels, uint32_t dataBytes) {
    const auto h = wavHeader(channels, kAudioRate, dataBytes);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) fail();
}

} // namespace

struct AudioOutput::Capture {
    std::FILE* file = nullptr;
    uint32_t dataBytes = 0;
    std::vector<uint8_t> scratch;
};

void audioSetCapture(const AudioCaptureConfig* config) {
    gCapture = config ? std::make_unique<AudioCaptureConfig>(*config) : nullptr;
    gCaptureError = 0;
}

int audioCaptureError() {
    return gCaptureError;
}

const AudioCaptureConfig* audioCapture() {
    return gCapture.get();
}

void audioCapturePump(uint32_t frames) {
    for (AudioOutput* out : gCaptureOutputs) out->pump(frames);
}

std::unique_ptr<AudioOutput> AudioOutput::open(int channels, AudioRenderFn render) {
    std::unique_ptr<AudioOutput> out(new AudioOutput);
    out->channels_ = channels == 2 ? 2 : 1;
    out->render_ = std::move(render);

    if (gCapture) {
        if (channels == 2 && !gCapture->stereo) return nullptr;
        std::FILE* f = std::fopen(gCapture->wavPath.c_str(), "wb");
        if (!f) {
            fail();
            return nullptr;
        }
        writeHeader(f, out->channels_, 0);
        out->capture_ = std::make_unique<Capture>();
        out->capture_->file = f;
        out->name_ = "Capture";
        gCaptureOutputs.push_back(out.get());
        return out;
    }

    // SIGINT and SIGTERM keep ending the program (SDL would queue them as
    // quit events nobody reads).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kAudioRate);
    want.format = AUDIO_U8;
    want.channels = static_cast<uint8_t>(out->channels_);
    want.samples = 512;
    want.callback = &AudioOutput::sdlCallback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    out->sdlDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->sdlDevice_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    out->name_ = std::string("SDL ") + (driver ? driver : "audio");
    return out;
}

AudioOutput::~AudioOutput() {
    if (capture_) {
        std::erase(gCaptureOutputs, this);
        if (std::fseek(capture_->file, 0, SEEK_SET) != 0) fail();
        writeHeader(capture_->file, channels_, capture_->dataBytes);
        if (std::fclose(capture_->file) != 0) fail();
        return;
    }
    SDL_CloseAudioDevice(sdlDevice_); // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::start() {
    started_ = true;
    if (sdlDevice_) SDL_PauseAudioDevice(sdlDevice_, 0);
}

// A paused capture output records silence, as a paused card would play it.
void AudioOutput::pump(uint32_t frames) {
    const uint32_t bytes = frames * static_cast<uint32_t>(channels_);
    capture_->scratch.assign(bytes, 128);
    if (started_) render_(capture_->scratch.data(), bytes);
    if (std::fwrite(capture_->scratch.data(), 1, bytes, capture_->file) != bytes) fail();
    capture_->dataBytes += bytes;
}

void AudioOutput::sdlCallback(void* self, uint8_t* stream, int len) {
    static_cast<AudioOutput*>(self)->render_(stream, static_cast<uint32_t>(len));
}
