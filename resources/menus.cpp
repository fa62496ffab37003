// Menu templates. Separators have id 0.
#include "resources/menus.h"

using namespace ui;

namespace {

// Popup entries in the menu bars below also carry id 0, so the id alone does not mark a separator;
// the null text does.
constexpr MenuItemTemplate kSep{nullptr, 0};

// The replay and standings menus reuse some of these ids, such as 24332 and 24334, so one id can
// come from more than one window. Renumbering an item here means changing it there too.
constexpr MenuItemTemplate kFile[] = {
    {"&New", 24331},          {"&Open...", 24332},        kSep,
    {"&Save", 24333},         {"Save &As...", 24334},     kSep,
    {"&Print...", 24337},     {"P&rint Setup...", 24338}, kSep,
    {"E&xit\tAlt+F4", 24310},
};
// Ids do not follow display order: 151 comes after 155, and 162 is skipped.
constexpr MenuItemTemplate kOptions[] = {
    {"&Preseason Testing", 152},
    {"Single &Race", 153},
    {"Championship &Season", 154},
    {"&Multiplayer Race", 155},
    kSep,
    {"&Driver Info", 151},
    {"C&ar Sets", 156},
    {"Rea&lism", 157},
    {"&Graphics", 158},
    {"So&und", 159},
    {"S&et Controls", 160},
    {"&Calibration", 161},
    {"C&ommunication", 163},
};
constexpr MenuItemTemplate kRace[] = {
    {"&Go!", 110}, {"&Garage", 111}, {"&Next Session", 112}, {"&Replay", 113}, {"&Standings", 114},
};
// The set-up appends one item per installed track.
constexpr MenuItemTemplate kTrack[] = {{"&Browse...", 199}, kSep};
constexpr MenuItemTemplate kWindow[] = {{"Show Clipboard", 1100}, {"Show Chat Window", 1101}};
constexpr MenuItemTemplate kHelp[] = {
    {"&Contents", 2001}, {"&Using help", 2002}, kSep, {"&About ZOLT...", 2009}};

// The main window's menu bar.
constexpr MenuItemTemplate kMain[] = {
    {"&File", 0, kFile},   {"&Options", 0, kOptions}, {"&Race", 0, kRace},
    {"&Track", 0, kTrack}, {"&Window", 0, kWindow},   {"&Help", 0, kHelp},
};

// The replay window's menu bar.
constexpr MenuItemTemplate kReplayFile[] = {
    {"&Open...", 24332},
    {"Save &Full Replay As...", 24335},
    {"Save &Selected Replay As...", 24336},
    kSep,
    {"&Close", 24339},
};
constexpr MenuItemTemplate kReplay[] = {{"&File", 0, kReplayFile}};

// The standings windows' menu bar (300 qualifying, 400 race).
constexpr MenuItemTemplate kStandingsFile[] = {
    {"&Save As...", 24334}, {"&Print...", 24337}, {"P&rint Setup...", 24338}, {"&Close", 24339}};
constexpr MenuItemTemplate kStandings[] = {{"&File", 0, kStandingsFile}};

// Ids 300 and 400 share one item array, so an edit to kStandings changes both menus.
constexpr MenuTemplate kMenus[] = {{100, kMain}, {200, kReplay}, {300, kStandings}, {400, kStandings}};

} // namespace

const MenuTemplate* resMenu(int id) {
    // The loop variable must stay a reference: the address returned is then that of the static
    // table entry, valid for the whole run, not of a local copy.
    for (const MenuTemplate& m : kMenus) {
        if (m.id == id) return &m;
    }
    // An id outside the table, such as 500, ends here.
    return nullptr;
}
