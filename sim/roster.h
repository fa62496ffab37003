// ROSTER - the field's drivers: the drivers file of the current car set
// (DRIVERS2.TXT, the user's edited copy, before DRIVERS.TXT), its maker
// lists, and the roster written back as drivers2.txt (see roster.cpp).
//
// Slot i of the roster drives car i of a session. The texts may be written
// by the two-player session thread while the simulation and the drawing read
// them, so every text is copied in and out under one lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kRosterSlots = 40;
constexpr int kRosterMakersMax = 10;
constexpr int kRosterAbilityRanges = 4;
constexpr int32_t kRosterCarNumberMax = 109;

// The longest text of each field (the stored arrays hold one more).
constexpr size_t kRosterNameMax = 25;
constexpr size_t kRosterNicknameMax = 10;
constexpr size_t kRosterHometownMax = 30;
constexpr size_t kRosterCountryMax = 10;
constexpr size_t kRosterCountryCodeMax = 3;
constexpr size_t kRosterTeamMax = 30;
// A maker's name: ten of them fit one list line of the file when written
// back, so the line reads back whole.
constexpr size_t kRosterMakerNameMax = 24;

struct RosterAbility {
    int32_t low = 499;
    int32_t high = 500;
};

// One driver as the drivers file describes it.
struct RosterDriver {
    int32_t carNumber = 0;
    int32_t chassis = 0;
    int32_t engine = 0;
    int32_t tyre = 0;
    RosterAbility ability[kRosterAbilityRanges];
    std::string name, nickname, hometown, country, countryCode, team;
};

enum RosterMakerList : int { kMakerChassis = 0, kMakerEngine = 1, kMakerTyre = 2 };

// The start-up state: neutral entries, one unnamed maker in each list, no
// entries read.
void rosterReset();

// Accessors of slot n (0..39).
int32_t rosterCarNumber(int n);
// "%d" below 100, "%02d" of number - 100 from 100 on.
std::string rosterCarNumberText(int n);
int32_t rosterChassisIndex(int n);
int32_t rosterEngineIndex(int n);
int32_t rosterTireIndex(int n);
void rosterSetChassisIndex(int n, int32_t value);
void rosterSetEngineIndex(int n, int32_t value);
void rosterSetTireIndex(int n, int32_t value);
RosterAbility rosterAbility(int n, int range); // range 0..3
std::string rosterDriverName(int n);
std::string rosterNickname(int n);
std::string rosterHometown(int n);
std::string rosterTeam(int n);
// The setters keep at most 25, 10, 30 and 30 characters.
void rosterSetDriverName(int n, const char* text);
void rosterSetNickname(int n, const char* text);
void rosterSetHometown(int n, const char* text);
void rosterSetTeam(int n, const char* text);
// The whole entry of slot n; the setter clamps as a DINFO line does.
RosterDriver rosterDriver(int n);
void rosterSetDriver(int n, const RosterDriver& driver);

// Maker lists: count 1..10, names 0..count-1.
int32_t rosterMakerCount(RosterMakerList list);
std::string rosterMakerName(RosterMakerList list, int i);
// Sets a list (1..10 names, the rest ignored).
void rosterSetMakers(RosterMakerList list, const std::string* names, int count);
int32_t rosterChassisCount();
int32_t rosterEngineCount();
int32_t rosterTireCount();

int32_t rosterDriverCount(); // NUMDR
void rosterSetDriverCount(int32_t count);
int32_t rosterVersion();     // VERSN
int32_t rosterEntriesRead(); // DINFO lines taken by the last file
// The lowest low and highest high of ability range 2 over the entries read.
int32_t rosterAbilitySpreadLow();
int32_t rosterAbilitySpreadHigh();
// The slots holding a driver: those of the last file, or up to the highest
// slot given by rosterSetDriver since.
int32_t rosterEntryCount();

// (low, high) of two read values: 1 <= low < high <= 999.
RosterAbility rosterClampAbility(int32_t a, int32_t b);

// Splits text in place into at most max fields at runs of spaces (a CR ends
// the text); '_' inside a field becomes a space. Returns the fields found.
int rosterSplitFields(char* text, char** fields, int max);

// Reading: one line of a drivers file; a whole file from memory; an open file
// (closed here). Each file first resets the entries read and the spread.
void parseDriversLine(const char* line);
void rosterReadDriversText(const uint8_t* data, size_t size);
void readDriversFile(int handle);

// The written form of the roster: VERSN, NUMDR, the maker counts and lists as
// they stand, then one DINFO line for each filled slot; CR LF lines, spaces
// inside texts written as '_', an empty text as a lone '_'.
std::string rosterDriversText();

// Front-end folder helpers: into home\CARS\<option 19>; 0, or 1 with errFlag.
int rosterChdirCarSet();
// Into the car-set folder, then the handle of DRIVERS2.TXT / DRIVERS.TXT in
// *handle (-1 when it does not open); 1 with errFlag when the folder fails.
int rosterOpenDrivers2(int* handle);
int rosterOpenDrivers(int* handle);

// Reads DRIVERS2.TXT of the car set, else DRIVERS.TXT, and gives the
// session's cars their drivers' ability ranges: 0, or 1 with errFlag (also
// for a file that names no driver: empty, or not a drivers file at all).
int rosterLoadDrivers();
// The name of the file the last rosterLoadDrivers read, "" when none opened.
const char* rosterDriversFile();
// Writes the roster as drivers2.txt of the car set (the old file stays when
// the write fails): 0, or 1 with errFlag.
int writeDriversFile();

// The number of cars the car set's objects provide, at most 40; it also
// bounds the session's field (trackFieldRule). Setting it gives slot i the
// set's item i.
void rosterSetCarSetCount(int32_t items);
int32_t rosterCarSetCount();
// The car-set item slot n is drawn with (its car object, which a session's
// car record names as its model), -1 beyond the set's cars.
int32_t rosterCarItem(int n);

// The player's slot: the one the sponsor gave a two-player joiner, else 1;
// then the cars' roles.
void rosterAssignPlayerSlot();

// Two-player login: makes slot carry car number `number` by swapping car
// object and number with the first slot of the set that has it (names stay).
// 1 when done or already so, 0 when no slot of the set has the number or
// slot is not one of the set's cars.
int rosterClaimCarNumber(int slot, int32_t number);

// A two-player connection keeps the names, nicknames, car numbers and car
// objects from its start and puts them back at its end. Save: 0 when the
// copy cannot be allocated (one copy is held; a second save replaces it).
// Restore: 0 when none is held; else the copy comes back, the session's
// cars take their slots' objects again and the copy is dropped.
int rosterSaveSnapshot();
int rosterRestoreSnapshot();
