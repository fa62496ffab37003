// SNDMUSIC - the music stream.
//
// State: the open file, the two buffers (data, length, full flag), the index
// of the buffer being filled and of the buffer being played, the sample
// handle playing and the started, playing and reading flags.
//
// Lifecycle: musicOpen, then feeding steps (the caller's tick) with a start,
// rewinds between passes, musicClose. The back end reports a played buffer
// through the completion callback, which queues the other buffer as the
// stream's continuation when it is full, and otherwise marks the music not
// playing (a stream the back end ended by itself counts so at the next
// feeding step); the next feeding step starts it afresh once a buffer is full, so
// a back end that ran ahead of the feeding loses no data.
//
// Threads: the mixer and the DirectSound stand-in both call back from their
// service call, on the thread that runs it, which is the thread that feeds:
// nothing here is shared between threads.
#include "input_sound/sndmusic.h"

#include "input_sound/sndcall.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <array>
#include <vector>

namespace {

struct Buffer {
    std::vector<uint8_t> data;
    uint32_t length = 0;
    bool full = false;
};

struct Music {
    FileHandle file = -1;
    int32_t driver = 0, volume = 0;
    std::array<Buffer, 2> buffers;
    int fill = 0, play = 0;
    int32_t handle = -1; // the stream's sample while it plays
    bool started = false, playing = false, reading = false;
};

Music g;

void done(int32_t, int32_t event, int32_t sample) {
    if (sample != g.handle) return;
    if (event == 2) { // the back end let the sample go
        g.handle = -1;
        g.playing = false;
        return;
    }
    g.buffers[size_t(g.play)].full = false;
    g.play ^= 1;
    const Buffer& next = g.buffers[size_t(g.play)];
    if (next.full) {
        sosContinueStream(g.driver, g.handle, SoundChunk{next.data.data(), next.length});
    } else {
        g.playing = false;
    }
}

void startBuffer() {
    const Buffer& b = g.buffers[size_t(g.play)];
    SoundSample s;
    s.data = b.data.data();
    s.length = b.length;
    s.volume = g.volume;
    s.id = kSndMusicFirstId + g.play;
    s.callback = done;
    s.flags = SAMPLE_VOLUME;
    const int32_t handle = sosStartSample(g.driver, s);
    if (handle <= 0) return; // no channel: tried again at the next step
    g.handle = handle;
    g.playing = true;
}

void stopPlaying() {
    if (g.handle > 0) sosStopSample(g.driver, g.handle);
    g.handle = -1;
    g.playing = false;
}

void clearBuffers() {
    for (Buffer& b : g.buffers) {
        b.length = 0;
        b.full = false;
    }
    g.fill = g.play = 0;
}

} // namespace

bool musicOpen(int32_t driverHandle, int32_t volume) {
    musicClose();
    const bool inFolder = fileChdir(libHomeDir()) == 0 && fileChdir("SOUND") == 0;
    const FileHandle f = inFolder ? fileOpen(kSndMusicFile) : -1;
    fileChdir(libHomeDir());
    if (f < 0 || fileSize(f) <= 0) {
        if (f >= 0) fileClose(f);
        errClear();
        return false;
    }
    g.file = f;
    g.driver = driverHandle;
    g.volume = volume;
    for (Buffer& b : g.buffers) b.data.assign(kSndMusicBufferBytes, 128);
    clearBuffers();
    g.reading = true;
    return true;
}

bool musicIsOpen() { return g.file >= 0; }

void musicFeed() {
    if (g.file < 0) return;
    // DirectSound ends a stream whose last chunk played without a word.
    if (g.playing && sosSampleDone(g.driver, g.handle) != 0) {
        g.handle = -1;
        g.playing = false;
    }
    Buffer& b = g.buffers[size_t(g.fill)];
    if (g.reading && !b.full) {
        const int32_t n = fileRead(g.file, b.data.data(), int32_t(kSndMusicBufferBytes));
        if (n <= 0) {
            g.reading = false;
            errClear();
        } else {
            b.length = uint32_t(n);
            b.full = true;
            g.fill ^= 1;
        }
    }
    // A sample the back end still plays out after it asked in vain for its
    // continuation ends by itself; its callbacks are not this stream's.
    if (g.started && !g.playing && g.buffers[size_t(g.play)].full) startBuffer();
}

void musicStart() {
    if (g.file < 0) return;
    g.started = true;
    if (!g.playing && g.buffers[size_t(g.play)].full) startBuffer();
}

bool musicStarted() { return g.started; }

bool musicPlaying() { return g.playing; }

int32_t musicHandle() { return g.playing ? g.handle : -1; }

void musicSetVolume(int32_t volume) { g.volume = volume; }

void musicRewind() {
    if (g.file < 0) return;
    stopPlaying();
    fileSeek(g.file, 0, 0);
    errClear();
    clearBuffers();
    g.started = false;
    g.reading = true;
}

void musicClose() {
    stopPlaying();
    if (g.file >= 0) fileClose(g.file);
    g = Music{};
}
