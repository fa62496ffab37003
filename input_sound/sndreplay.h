// SNDREPLAY - the sound manager as replay playback hears it: the other
// cars' engines of the frames shown and the crashes they logged (see
// sndreplay.cpp).
#pragma once

#include "presentation/replayplay.h"

// The service the game's start-up gives playback (replaySetSound).
ReplaySound& sndReplaySound();
