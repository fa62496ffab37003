// The fonts of the front end's controls: a face named by the string table at
// a height in pixels, of the sans-serif family when the face is missing.
#pragma once

#include <QFont>

// "MS Sans Serif" was a bitmap face whose smallest size is 11 pixels high;
// smaller heights asked of it get that size.
QFont controlFont(int faceStringId, int pixelHeight);
