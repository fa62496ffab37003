// RAWSOUND - the raw sound reader.
//
// Sounds that are streamed rather than played as samples (the intro music)
// are read here: rawSoundOpen loads one file from the home tree's "SOUND"
// folder into a block of exactly its size, and rawSoundRead hands the bytes
// out in portions, with rawSoundRewind for looping. The load reads no more
// than the size the file reported and counts only the bytes it got, so a
// member of an archive or a failing read never fills past the block nor hands
// out bytes that were never loaded.
//
// State: one reader record and its copy taken at opening, in this file; one
// reader for the program, used from the thread that plays the sound.
#include "sim/rawsound.h"

#include "support/fgmem.h"
#include "support/file.h"
#include "support/lib.h"

#include <cstring>

namespace {

struct Reader {
    int32_t handle = -1;      // where the data came from; -1 nothing loaded
    uint8_t* block = nullptr; // the whole file
    uint8_t* position = nullptr;
    int32_t toLoad = 0;    // while loading
    int32_t available = 0; // bytes not handed out yet
};

Reader reader;
Reader atOpen;

void freeBlock() {
    if (reader.block) memFree(reader.block);
    reader = Reader{};
    atOpen = reader;
}

} // namespace

int32_t rawSoundOpen(const char* name) {
    freeBlock();
    if (fileChdir(libHomeDir()) != 0 || fileChdir("SOUND") != 0) return -1;
    reader.handle = fileOpen(name);
    if (reader.handle != -1) {
        const int32_t size = fileSize(reader.handle);
        reader.block = size >= 0 ? static_cast<uint8_t*>(memAllocLarge(size)) : nullptr;
        if (!reader.block) {
            fileClose(reader.handle);
            reader.handle = -1;
        } else {
            reader.toLoad = size;
            uint8_t* next = reader.block;
            while (reader.toLoad > 0) {
                const int32_t got = fileRead(reader.handle, next, reader.toLoad);
                if (got <= 0) break;
                next += got;
                reader.toLoad -= got;
            }
            reader.available = int32_t(next - reader.block);
            fileClose(reader.handle);
        }
    }
    reader.position = reader.block;
    atOpen = reader;
    return reader.handle;
}

int32_t rawSoundRead(void* buffer, int32_t count) {
    const int32_t n = count < reader.available ? count : reader.available;
    if (n <= 0) return 0;
    std::memcpy(buffer, reader.position, size_t(n));
    reader.position += n;
    reader.available -= n;
    return n;
}

void rawSoundRewind() {
    reader = atOpen;
}

void rawSoundClose() {
    freeBlock();
}
