/*
 * Passes the command line to raceviewMain, which the tests also call in-process, and exits with
 * its result.
 */
#include "tools/raceview/raceviewtool.h"

int main(int argc, char** argv) { return raceviewMain(argc, argv); }
