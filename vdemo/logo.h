// The logo demo: RunLogoAnimation starts the engine in the Verite 1024 x 768
// mode, loads five logo objects, the logo picture and the palette with its
// shade table from "omvik.mas" in the current folder, and plays its
// five-second timeline on the timer (see logo.cpp), ending through the exit
// function with the demo's code:
//   0 the animation ran to its end      1 no Verite board (and its message)
//   100 no mode, memory or coprocessor  101 no scene  102 no view
//   103-107 logo object 1-5 not loaded  108 the logo picture  109 the palette
//   110 scene preparation failed        111 "omvik.mas" cannot be opened
// Every path ends in text mode. Messages other than the board's go to
// standard error.
#pragma once

#include <cstdint>
#include <cstdio>

// How the demo ends: std::exit in the program; tests pass one that throws.
using LogoExit = void (*)(int code);

inline constexpr char kLogoArchive[] = "omvik.mas";
// What the demo writes when the board is missing (the two 0x82 bytes are the
// code page's e-acute), followed by a line end.
inline constexpr char kNoBoardText[] = "Rendition V\x82rit\x82 1000 hardware not found.";

// The demo; does not return (ends through exitWith). out takes the board's
// message, err the others.
void RunLogoAnimation(std::FILE* out, std::FILE* err, LogoExit exitWith);
// The number of frames rendered by the last run.
int32_t logoFramesRendered();
