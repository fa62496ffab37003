// The game's string table: texts by the numeric ids the code uses.
#pragma once

enum StringId : int {
    idsGameTitle = 1000,
    idsOffscreenFailed = 1003,
    idsCarInfoFailed = 1004,
    idsEffectsFailed = 1005,
    idsDrivingInfoFailed = 1006,
    idsVideoFailed = 1007,
    idsSubwindowFailed = 1008,
    idsFontFailed = 1009,
    idsStampsFailed = 1010,
    idsEnvironmentFailed = 1011,
    idsCarDefinitionsFailed = 1012,
    idsSoundEffectsFailed = 1013,
    idsTrackDataFailed = 1014,
    idsTrackInfoFailed = 1015,
    idsTrackPaletteFailed = 1017,
    idsLibraryInitFailed = 1018,
    idsReplayFailed = 1019,
    idsNoTrackDirs = 1021,
    idsDrivingWindowFailed = 1022,
    idsTrackSetupFailed = 1023,
    idsTrackCutListsFailed = 1024,
    idsTrackLinesFailed = 1025,
    idsTrackCamerasFailed = 1026,
    idsTrackGeometryFailed = 1027,
    idsTrackHorizonFailed = 1028,
    idsTrackSkyFailed = 1029,
    idsBackgroundRollFailed = 1036,
    idsControlsNotSaved = 1041,
    idsTooManyTrackDirs = 1042,
    idsGameNotSaved = 1043,
    idsPhaseBase = 1100,     // 1102-1110: the weekend phase in the title
    idsGoCaptionBase = 1120, // 1120-1130: the Go button of each phase
    idsNextCaptionBase = 1140, // 1140-1150: the Next Session button of each phase
    idsSessionLabelBase = 1160, // 1160-1164: practice, qualify, warmup, race, testing
    idsGameTypeBase = 1170,  // 1170-1173: the game type in the title
    idsReplayLengthFormat = 1202,
    idsSpinFontFace = 1302,
    idsListFontFace = 5040,
    idsSliderFontFace = 5041,
    idsStandingsNotWritten = 1035,
    idsQualifyRowTime = 1203,     // 1203-1204: the qualifying list's rows with and without a time
    idsQualifyTitle = 1205,
    idsRaceRowValue = 1206,       // 1206-1211: the race list's rows (1208 is the title)
    idsRaceTitle = 1208,
    idsPitting = 1399,
    idsReasonOutBase = 1400,      // 1400-1418: the reasons a car is out
    idsQualifyHeading = 6030,     // 6030-6031, 6040-6041: the qualifying report
    idsRaceStandingsFirst = 6200, // 6200-6263: the race standings window and report
    idsRaceHeading = 6230,
    idsRaceReportValue = 6240,    // 6240-6245: the race report's rows
    idsSpeedColumn = 6213,
    idsTimeColumn = 6214,
    idsLapOf = 6263,
    idsAccelerateQuestion = 14090,
    idsAccelerateCaption = 14091,
    idsHelp = 15100,
    idsResultFontFace = 14130,
    idsResultFontHeight = 14131,
    idsResultHeadingBase = 14141, // 14141-14156: two heading lines per column
    idsResultNone = 14157,
    idsResultLaps = 14158,
    idsResultSummaryBase = 14160, // 14160-14168: the summary's labels
    idsSpeedFormat = 14000,
    idsLapTimeFormat = 14049,
    idsDefaultSettings = 14107,
    idsTrackInfoFace = 14120,
    idsTrackInfoHeight = 14121,
    idsKbFormat = 15200,
    idsMbFormat = 15201,
    idsValueInvalid = 15450,
    idsValueInvalidCaption = 15451,
};

// The text of an id, or null when the table has none. The program registers
// this lookup with winRegisterStringTable at start-up.
const char* resStringLookup(int id);
