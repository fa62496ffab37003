// RAWSOUND - one raw sound file from the "SOUND" folder, loaded whole and
// handed out in portions (see rawsound.cpp).
#pragma once

#include <cstdint>

// Loads the file (archive member or plain file) in place of the previous
// one: its file handle, or -1 when nothing could be loaded. Leaves the
// current directory in "SOUND".
int32_t rawSoundOpen(const char* name);
// Up to count bytes from the read position: the number copied, 0 at the end.
int32_t rawSoundRead(void* buffer, int32_t count);
// Back to the start, every byte available again.
void rawSoundRewind();
// Frees the data; reading then gives nothing until the next open.
void rawSoundClose();
