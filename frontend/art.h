// The pictures of the front end's controls: written by the data generator
// into the home tree and read through the file layer when a control is set
// up. A control whose picture is missing draws without it.
#pragma once

#include <QImage>

#include <memory>

class TDib;

// The ring of compass marks behind the knob's dial.
inline constexpr char kKnobPicture[] = "UI\\KNOB.PCX";
// The thumb of the replay memory slider (bitmap 32001).
inline constexpr char kReplayThumbPicture[] = "UI\\THUMB.PCX";
// The flag picture behind the race result tables.
inline constexpr char kResultBackdropPicture[] = "flagbak1.pcx";
// The darker flag behind the season standings' white rows.
inline constexpr char kStandingsBackdropPicture[] = "flagbak0.pcx";

// A PCX picture of the home tree in its own colours, colour 0 transparent
// (the controls' pictures are drawn over their face); a null image when it
// cannot be read.
QImage frontendControlPicture(const char* name);
// A PCX picture of the home tree as an 8-bit picture; null when it cannot be
// read.
std::unique_ptr<TDib> frontendLoadDib(const char* name);

// The circuit's outline in its track folder: one sprite of kTrackDiagramWidth
// x kTrackDiagramHeight, drawn in the two colours below over the track
// information panel's own background (colour 0 transparent).
inline constexpr char kTrackDiagram[] = "LDIAGRAM.STP";
inline constexpr int kTrackDiagramWidth = 89;
inline constexpr int kTrackDiagramHeight = 44;
inline constexpr int kTrackDiagramRoad = 1;  // the circuit's line
inline constexpr int kTrackDiagramStart = 2; // the start and finish line
