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
    idsNoReplay = 1031,
    idsReplayNotLoaded = 1033,
    idsReplayNotInModemPlay = 1037,
    idsReplayDone = 1180,
    idsReplayCameraLabel = 1181,
    idsReplayCarLabel = 1182,
    idsReplayLengthFormat = 1202,
    idsReplaySaveSelectionTitle = 1250,
    idsReplaySaveTitle = 1251,
    idsReplayOpenTitle = 1252,
    idsReplayCameraBase = 1350, // 1350-1361: the replay cameras by id
    idsSpinFontFace = 1302,
    idsListFontFace = 5040,
    idsSliderFontFace = 5041,
    idsSpeedFormat = 14000,
    idsLapTimeFormat = 14049,
    idsDefaultSettings = 14107,
    idsTrackInfoFace = 14120,
    idsCreditsFace = 14130,
    idsCreditsHeight = 14131,
    idsTrackInfoHeight = 14121,
    idsKbFormat = 15200,
    idsMbFormat = 15201,
    idsValueInvalid = 15450,
    idsValueInvalidCaption = 15451,
    idsControlPromptBase = 0,      // 1-6: the prompt for control 0-5
    idsControlsConflict = 32100,
    idsBindingKindBase = 32100,    // 32101-32105 key and mouse kinds, 32114-32116 kinds 7-9
    idsKeyNameBase = 32120,        // 32120-32247: key names by scan code
    idsJoystickWord = 32255,
    idsButtonWord = 32256,
    idsAxisWord = 32257,
    idsAxisNameBase = 32257,       // 32258-32263: axes 1-6
    idsJoyAxisFormat = 32264,
    idsJoyButtonFormat = 32265,
    idsWeatherTypeBase = 14080, // "Variable", "Constant"
    idsDamageBase = 14085,      // "None", "Realistic", "Arcade"
};

// The text of an id, or null when the table has none. The program registers
// this lookup with winRegisterStringTable at start-up.
const char* resStringLookup(int id);
