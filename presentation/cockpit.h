// COCKPIT - the cockpit view's lower screen: the art (the cockpit roll and
// the dashboard picture of the race screen's resolution), the gauge record
// the simulation fills every tick and the frame copies, the per-frame pass
// that draws the car-coloured cockpit pieces and the instruments that
// changed since each display buffer last showed them, and the smoothed fuel
// consumption behind the laps-of-fuel reading (see cockpit.cpp).
//
// State: the art, the live gauge record (written by the simulation task),
// the frame's draw copy and three previous copies, the count of display
// buffers drawn since the last invalidation, the fuel smoothing and the
// player car's colours. Loaded and freed with the race art; the draw copy is
// taken while the simulation is held, everything else runs on the main
// thread.
#pragma once

#include "graphics/assetfile.h"
#include "graphics/imagebuf.h"
#include "presentation/dashboard.h"

#include <array>
#include <cstdint>

// Loads the art of the race screen mode, sets up the instrument items and
// clears the fuel smoothing (or takes a restored game's). 0, or 1 with the soft error flag and nothing
// loaded.
int cockpitLoadArt();
// Saves the options when the dashboard keys changed option 41 or 42 outside
// a two-player race, then frees the art.
void cockpitFreeArt();
// The same with art already read: the roll (at least 203 entries, else 1)
// and the dashboard picture.
int cockpitUseArt(SpriteRoll roll, const PackedSprite& dashboard);

// The simulation tick's gathering (the player car's read-outs) and the
// dashboard keys; then the frame's copy in the held section.
void dashGather();
void cockpitCopyGauges();
const GaugeRecord& cockpitDrawGauges();

// Once per display buffer while the static art is not in every buffer: the
// dashboard picture and its car-coloured overlay.
void cockpitDrawBitmap();
// Every cockpit frame: the cockpit pieces and the instruments that changed.
void cockpitDraw();
// The instruments of cockpitDraw: the list of the draw copy against the
// copy the buffer being drawn last showed, drawn on canvas; then the copies
// move on and the buffer counts as drawn. Returns the items listed.
int32_t cockpitInstrumentPass(DashCanvas& canvas);
// The edge pieces drawn last over everything else.
void dashDrawEdgePieces();
// Everything is drawn again into every buffer.
void cockpitInvalidate();

// The viewport above the dashboard (pushed when the art loads) for the 3D
// view, and back to the full screen for the 2D pieces; the full screen while
// no art is loaded.
void cockpitSelectUpperViewport();
void cockpitSelectFullScreenViewport();

// The cockpit roll (null when not loaded).
const SpriteRoll* cockpitRoll();

// Laps of fuel left with the smoothed consumption; 0 for a zero lap length.
int32_t fuelLapsLeft(int32_t fuel);
// The smoothed distance-per-fuel ratio the laps left are counted with.
int32_t fuelMileage();
// The fuel smoothing's saved words: S, s, F, f.
std::array<int32_t, 4> cockpitFuelWords();
void cockpitSetFuelWords(const std::array<int32_t, 4>& words);
// The words of a restored game: set now and, when the art is not loaded
// (a game is restored before its session), kept over the next art load
// instead of the cleared smoothing.
void cockpitRestoreFuelWords(const std::array<int32_t, 4>& words);
// One tick of the smoothing with the speed word and the fuel of the
// engine's last interval.
void cockpitSmoothFuel(int32_t speed, int32_t fuelUsed);

// The lap time the dashboard shows: the running lap above 5000 ms, else the
// last lap, or the running one when there is none (last < 0).
int32_t cockpitLapTimeShown(int32_t running, int32_t last);

// The five colours of the band of a car body colour.
std::array<uint8_t, 5> cockpitCarColours(int32_t bodyColour);
// The body colour of the player's car: colours 3-7 of the cockpit pieces.
void cockpitSetBodyColour(int32_t bodyColour);

// Nothing loaded, everything cleared (tests).
void cockpitReset();
