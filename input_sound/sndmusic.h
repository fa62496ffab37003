// SNDMUSIC - the music of the intro and the credits: "intro.raw" of the SOUND
// folder streamed through two 4096-byte buffers, one filled from the file
// while the other plays (see sndmusic.cpp).
#pragma once

#include <cstdint>

inline constexpr const char* kSndMusicFile = "intro.raw";
inline constexpr uint32_t kSndMusicBufferBytes = 4096;
inline constexpr int32_t kSndMusicFirstId = 42; // the two buffers play as ids 42 and 43

// Opens the music on an open driver at a sample volume (0..0x7FFF) and
// allocates its buffers, both free, reading on. False, with nothing held,
// when the file does not open or holds nothing.
bool musicOpen(int32_t driverHandle, int32_t volume);
bool musicIsOpen();
// One feeding step: the buffer being filled, when free, takes up to 4096
// bytes of the file (none left: reading off) and the other becomes the one
// filled; then, once started and while no buffer plays, the buffer to play
// starts when it is full.
void musicFeed();
// From now on buffers play (the first at the next feed, or at once when it
// is full).
void musicStart();
bool musicStarted();
// A buffer plays or is queued to play next.
bool musicPlaying();
// The sample playing the stream, or -1; a continued buffer keeps it, a
// fresh start after the stream ran dry takes a new one.
int32_t musicHandle();
// The volume of the buffers started from now on; the playing sample's own
// is set through its handle.
void musicSetVolume(int32_t volume);
// The playing buffer stopped, the file from its start, both buffers free,
// not started, reading on.
void musicRewind();
// Stops the playing buffer, frees the buffers and closes the file.
void musicClose();
