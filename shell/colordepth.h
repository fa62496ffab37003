// The colour-depth warning of a game drawn in a window: the display's
// "BitsPerPixel" setting should be the text "8" (256 colours).
#pragma once

// 1 when the setting is 256 colours or the user gave up asking (Cancel),
// 0 after the warning that it is not.
int CheckColorDepth();
