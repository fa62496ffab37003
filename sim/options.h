// OPTIONS - the option store: the player's settings by id, kept in one
// block and saved as "gameopts.cfg" in the home folder (see options.cpp).
#pragma once

#include "support/packing.h"

#include <cstdint>

enum OptionId : int32_t {
    OPT_GRASS_TEXTURE = 1, // detail modes: 0 off, 1 on, 2 automatic
    OPT_ASPHALT_TEXTURE = 2,
    OPT_OBJECTS = 3, // 0 objects without textures, 1 both on, 2 both automatic, 3 objects off
    OPT_GRANDSTAND_TEXTURE = 4,
    OPT_WALL_TEXTURE = 5,
    OPT_HORIZON_TEXTURE = 6,
    OPT_CAR_TEXTURE = 7,
    OPT_SMOKE_DIRT = 8,
    OPT_SKIDS_PAINT = 9,
    OPT_JOYSTICK = 10, // stored only
    OPT_AUTO_SHIFT = 11,
    OPT_BRAKING_ASSIST = 12,
    OPT_STORED_13 = 13,
    OPT_DETAIL_LOW_RATE = 14, // frame rates that move the automatic detail
    OPT_DETAIL_HIGH_RATE = 15,
    OPT_OPPONENT_STRENGTH = 16, // percent
    OPT_RACE_LENGTH = 17,       // percent of the circuit's laps
    OPT_PACE_LAP = 18,
    OPT_CAR_SET = 19,    // text: getOptionText / setOptionText
    OPT_CAR_COUNT = 20,  // the field, player included: 1-40
    OPT_CAR_DAMAGE = 21, // 0 none, 1 realistic, 2 arcade
    OPT_BREAKDOWNS = 22,
    OPT_YELLOW_FLAGS = 23,
    OPT_CARS_AHEAD = 24, // opponents drawn ahead and behind: 0-39
    OPT_CARS_BEHIND = 25,
    OPT_VOLUME_FIRST = 26, // volumes of the six sound groups, percent: 26-31
    OPT_VOLUME_LAST = 31,
    OPT_ENGINES_HEARD = 32, // other cars' engines: 0-7
    OPT_WEATHER_TYPE = 33,  // 1 drawn around the circuit's ranges, 0 fixed (35-38)
    OPT_STORED_34 = 34,
    OPT_TEMPERATURE = 35,    // x 10
    OPT_WIND_DIRECTION = 36, // binary angle
    OPT_WIND_SPEED = 37,     // mph x 10
    OPT_RAIN = 38,
    OPT_MASTER_VOLUME = 39,
    OPT_STORED_40 = 40,
    OPT_COCKPIT_EXTRA = 41,
    OPT_DASH_PAGE = 42, // 0-2
    OPT_SHOW_FRAME_RATE = 43,
    OPT_MOUSE_STEERING = 44,
    OPT_MOUSE_GAIN = 45, // 0-2; anything else becomes 1
    OPT_STORED_47 = 47,
    OPT_SOUND_BACK_END = 48,   // 0 DirectSound, 1 own mixer by choice, 2 own mixer by need
    OPT_DISPLAY_BACK_END = 49, // 0 full screen, 1 window by choice, 2 window by need
    OPT_SCREEN_MODE = 50,      // 0 320x200, 1 640x400, 2 640x480
    OPT_SPIN_RECOVERY = 51,
};

inline constexpr int32_t OPT_COUNT = 52; // ids 1-51; 0 and 46 name nothing
inline constexpr int32_t OPT_DETAIL_ITEMS = 10;
inline constexpr int32_t OPT_NAME_SIZE = 9;    // car-set folder name and its NUL
inline constexpr int32_t OPT_PATH_SIZE = 1028; // car-set path and its NUL
inline constexpr int32_t OPT_FILE_SIZE = 1277; // the packed block: all of "gameopts.cfg"

struct OptionsBlock {
    int32_t values[OPT_COUNT];            // by id
    char carSetName[OPT_NAME_SIZE];       // empty when carSetPath holds the folder
    int32_t detailRank[OPT_DETAIL_ITEMS]; // automatic-detail priority of each item
    int32_t replayMemoryKb;
    char carSetPath[OPT_PATH_SIZE];
};

// The 53 fields of the packed block, in file order.
extern const PackField* const optionsBlockDesc;

// What setting or loading options switches elsewhere; each may be null.
struct OptionHooks {
    int32_t (*setSoundBackEnd)(int32_t value);             // option 48; its result is setOption's
    int32_t (*setDisplayMode)(int32_t value);              // option 49; likewise
    void (*setDetailPriority)(int32_t item, int32_t rank); // each rank of a loaded file
};
void optSetHooks(const OptionHooks& hooks);

// The value of an integer option, 0 for 19 and ids that name nothing. The
// first argument (a car slot) is not used.
int32_t getOption(int32_t carSlot, int32_t id);
// Stores the value, brought into the option's range, and returns it (48 and
// 49: the hook's result). 19, 46 and ids outside 1-51 are ignored (0).
int32_t setOption(int32_t carSlot, int32_t id, int32_t value);
// Option 19: the car-set folder, the short name or else the long path, as a
// copy the next call overwrites.
const char* getOptionText(int32_t carSlot, int32_t id);
// Option 19: up to 8 characters go into the name, longer texts into the path
// (the name is emptied). 1 stored; 0 for another id or a text over 1027.
int32_t setOptionText(int32_t carSlot, int32_t id, const char* text);

int32_t optDetailRank(int32_t item);
// Stores the ten ranks of the automatic-detail priority.
void optSetDetailRanks(const int32_t* ranks);
int32_t optReplayMemoryKb();
// The replay budget is kilobytes x 1024 in an int32.
inline constexpr int32_t kMaxReplayKb = INT32_MAX / 1024;
// Stores the replay size (0 .. kMaxReplayKb; outside, the nearest end).
void optSetReplayMemoryKb(int32_t kilobytes);

// Read and write "gameopts.cfg" in the home folder; both return errFlag. A
// file that is missing, or not exactly OPT_FILE_SIZE bytes, changes nothing.
int32_t optLoadFile();
int32_t optSaveFile();

// The defaults, no hooks.
void optReset();
