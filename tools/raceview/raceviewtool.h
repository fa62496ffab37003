// raceview - the race view of a generated circuit, as a picture or live
// (see raceviewtool.cpp).
#pragma once

// The program: its command line, 0 or the exit status.
int raceviewMain(int argc, char** argv);
