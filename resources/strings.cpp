// The game's string table as data: texts by id, looked up by the message boxes
// and window titles.
#include "resources/strings.h"

namespace {

struct Entry {
    int id;
    const char* text;
};

constexpr Entry table[] = {
    {idsGameTitle, "ZOLT Zaruzu"},
    {idsTrackObjectFailed, "The 3-D track definition could not be loaded."},
    {idsLibraryInitFailed, "The library system could not be initialized."},
    {idsTrackSetupFailed, "The circuit's default car setup could not be loaded."},
    {idsTrackCutListsFailed, "The circuit's camera cut lists could not be loaded."},
    {idsTrackLinesFailed, "The circuit's driving lines could not be loaded."},
    {idsTrackCamerasFailed, "The circuit's camera positions could not be loaded."},
    {idsTrackGeometryFailed, "The circuit's track geometry could not be loaded."},
    {idsTrackHorizonFailed, "The circuit's horizon could not be loaded."},
    {idsTrackSkyFailed, "The circuit's sky could not be loaded."},
    {idsDefaultSettings, "Default Settings"},
};

} // namespace

const char* resStringLookup(int id) {
    for (const Entry& e : table)
        if (e.id == id) return e.text;
    return nullptr;
}
