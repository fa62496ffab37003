// The paint program's command line (see startup.h).
#include "paint/startup.h"

#include "paint/cardoc.h"
#include "platform/win/paintlink.h"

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
