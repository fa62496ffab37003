// The game's string table: texts by the numeric ids the code uses.
#pragma once

enum StringId : int {
    idsGameTitle = 1000,
    idsTrackObjectFailed = 1014,
    idsLibraryInitFailed = 1018,
    idsTrackSetupFailed = 1023,
    idsTrackCutListsFailed = 1024,
    idsTrackLinesFailed = 1025,
    idsTrackCamerasFailed = 1026,
    idsTrackGeometryFailed = 1027,
    idsTrackHorizonFailed = 1028,
    idsTrackSkyFailed = 1029,
    idsDefaultSettings = 14107,
};

// The text of an id, or null when the table has none. The program registers
// this lookup with winRegisterStringTable at start-up.
const char* resStringLookup(int id);
