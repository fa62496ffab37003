// The paint program's command line (see startup.h).
#include "paint/startup.h"

#include "paint/cardoc.h"
#include "platform/win/msgbox.h"
#include "platform/win/paintlink.h"
#include "platform/win/registry.h"

// Turns the start words into a PaintStart and checks the desktop's colour depth. The parser shows
// nothing: a name without the car extension comes back in invalidFile, and a word count other than
// two or three gives an empty result. The depth check shows its own messages and returns only
// whether to go on.
PaintStart paintParseCommandLine(const std::vector<std::string>& words) {
    PaintStart start;
    if (words.size() != 2 && words.size() != 3) return start;
    if (!carDocHasCarExtension(words[1])) {
        start.invalidFile = words[1];
        return start;
    }
    start.gameCarPath = words[1];
    start.startedByGame = words.size() == 3 && words[2] == kPaintMarkerWord;
    return start;
}

bool paintCheckColorDepth() {
    const auto value = winRegQueryValue("HKEY_CURRENT_CONFIG", "Display\\Settings", "BitsPerPixel", 4);
    const auto tell = [](const char* text, const char* caption) {
        winMessageBox({true, false, text, caption, WinButtons::ok, WinIcon::information});
    };
    if (!value) {
        tell("Unable to detect color depth. Pintora may not run correctly.", "Color Depth Unknown");
        return true;
    }
    // The one-digit text 8 with its NUL.
    if (value->size() == 2 && ((*value)[0] & 0x0F) == 8) return true;
    // A depth of 16 takes three bytes with its NUL, so it fails the size test and ends here.
    tell("Pintora requires your system to be in 256 color mode.\nPintora will now exit.", "256 Color Mode Required");
    return false;
}
