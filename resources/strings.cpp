// The game's string table as data: texts by id, looked up by the message boxes
// and window titles.
#include "resources/strings.h"

namespace {

// The text points at a string literal, so a pointer handed out by the lookup stays valid for the
// whole run and must not be freed.
struct Entry {
    int id;
    const char* text;
};

// Order does not matter to the lookup, but the numbered runs are addressed as base plus offset and
// must stay in step: offset 6 gives 1106 "Entering Race", 1126 "Go Race!" and 1146 "It's Race
// Day!". The title run starts at 1102, so offsets 0 and 1 from 1100 find nothing. Texts with
// percent signs are printf formats, whose conversions must keep the number, order and types of the
// arguments passed: "%d:%02d.%03d" with 1, 5 and 42 gives 1:05.042.
constexpr Entry table[] = {
    {idsGameTitle, "ZOLT Zaruzu"},
    {idsOffscreenFailed, "The offscreen buffer could not be allocated."},
    {idsCarInfoFailed, "The car information could not be initialized."},
    {idsEffectsFailed, "The special effects could not be loaded."},
    {idsDrivingInfoFailed, "The driving information could not be initialized."},
    {idsVideoFailed, "The video system could not be initialized."},
    {idsSubwindowFailed, "The subwindowing system could not be initialized."},
    {idsFontFailed, "The font system could not be initialized."},
    {idsStampsFailed, "The compressed bitmap system could not be initialized."},
    {idsEnvironmentFailed, "The core game environment could not be initialized."},
    {idsCarDefinitionsFailed, "The car definitions could not be loaded."},
    {idsSoundEffectsFailed, "The sound effects could not be loaded."},
    {idsTrackDataFailed, "The track data could not be loaded."},
    {idsTrackInfoFailed, "The track information could not be loaded."},
    {idsTrackPaletteFailed, "The track palette could not be loaded."},
    {idsLibraryInitFailed, "The library system could not be initialized."},
    {idsReplayFailed, "The replay buffer could not be allocated."},
    {idsNoTrackDirs, "No track directories were found."},
    {idsDrivingWindowFailed, "The driving window could not be created."},
    {idsTrackSetupFailed, "The circuit's default car setup could not be loaded."},
    {idsTrackCutListsFailed, "The circuit's camera cut lists could not be loaded."},
    {idsTrackLinesFailed, "The circuit's driving lines could not be loaded."},
    {idsTrackCamerasFailed, "The circuit's camera positions could not be loaded."},
    {idsTrackGeometryFailed, "The circuit's track geometry could not be loaded."},
    {idsTrackHorizonFailed, "The circuit's horizon could not be loaded."},
    {idsTrackSkyFailed, "The circuit's sky could not be loaded."},
    {idsBackgroundRollFailed, "The background compressed bitmap system could not be initialized"},
    {idsControlsNotSaved, "The control settings could not be saved."},
    {idsTooManyTrackDirs, "More than 30 track directories were found."},
    {idsGameNotSaved, "The game could not be saved."},
    {1102, "Entering Qualify Session"},
    {1103, "Resuming Qualify Session"},
    {1104, "Entering Warmup Session"},
    {1105, "Resuming Warmup Session"},
    {1106, "Entering Race"},
    {1107, "Resuming Race"},
    {1108, "Race Completed"},
    {1109, "Entering Testing Session"},
    {1110, "Resuming Testing Session"},
    {1120, "Go Practice"},
    {1121, "Resume Practice"},
    {1122, "Go Qualify"},
    {1123, "Resume Qualify"},
    {1124, "Go Warmup"},
    {1125, "Resume Warmup"},
    {1126, "Go Race!"},
    {1127, "Resume Race"},
    {1128, "Race Over"},
    {1129, "Go Testing"},
    {1130, "Resume Testing"},
    {1140, "Prepare to Qualify"},
    {1141, "Prepare to Qualify"},
    {1142, "Prepare to Warmup"},
    {1143, "Prepare to Warmup"},
    {1144, "Prepare to Race"},
    {1145, "Prepare to Race"},
    {1146, "It's Race Day!"},
    {1147, "It's Race Day!"},
    {1148, "It's Race Day!"},
    {1149, "It's Preseason!"},
    {1150, "It's Preseason!"},
    {1160, "Practice"},
    {1161, "Qualify"},
    {1162, "Warmup"},
    {1163, "Race"},
    {1164, "Testing"},
    {1170, "Preseason Testing"},
    {1171, "Single Race"},
    {1172, "Championship Season"},
    {1173, "Multiplayer Race"},
    {idsReplayLengthFormat, "%d:%02d:%02d.%02d"},
    {idsSpinFontFace, "MS Sans Serif"},
    {idsListFontFace, "MS Sans Serif"},
    {idsSliderFontFace, "Ariel"},
    {idsSpeedFormat, "%d.%03d"},
    {idsLapTimeFormat, "%d:%02d.%03d"},
    {idsDefaultSettings, "Default Settings"},
    {idsTrackInfoFace, "Arial Bold"},
    {idsCreditsFace, "Times New Roman Bold"},
    {idsCreditsHeight, "18"},
    {idsTrackInfoHeight, "16"},
    {idsKbFormat, "%d Kb"},
    {idsMbFormat, "%.2f Mb"},
    {idsValueInvalid, "Value is invalid. Please enter a value between %s and %s."},
    {idsValueInvalidCaption, "Value Invalid"},
};

} // namespace

// Scans the table from the top and returns the first entry whose id is equal, so if an id were
// entered twice the later text would never be seen. The cost grows with the table, which suits
// captions and messages better than work done per frame.
const char* resStringLookup(int id) {
    for (const Entry& e : table)
        if (e.id == id) return e.text;
    // An id from the enum gets null as well if the table has no row for it, so callers that build
    // ids from a base must be ready for null.
    return nullptr;
}
