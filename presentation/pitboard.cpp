// PITBOARD - the pit board's pages and keys.
//
// Wheels are 0 RF, 1 RR, 2 LR, 3 LF, the index of the setup accessors. The
// page keys change the pit instructions of the pits module through the
// setup's clamps, so fuel stays a multiple of 100 within 100..4000 (and never
// below the fuel in the tank), pressures 23..45, wings 300..1800 and the
// stagger -1000..1000. A page without gather or keys (page 6) does nothing.
#include "presentation/pitboard.h"

#include <algorithm>
#include <atomic>

#include "presentation/cockpit.h"
#include "presentation/pitboarddraw.h"
#include "sim/damage.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/session.h"
#include "sim/setup.h"
#include "sim/stand.h"
#include "sim/tracklist.h"

namespace {

// The page keys' scan codes, in the order they are tested.
enum : int32_t { kKeySpace = 57, kKeyEnter = 28, kKeyPadEnter = 97, kKeySlash = 53, kKeyStop = 52, kKeyComma = 51 };
// The values must stay below 8, because pageKey packs page and key into one number as page * 8 +
// key.
enum BoardKey { kSpace, kEnter, kSlash, kStop, kComma };

constexpr int32_t kRearWheels[2] = {2, 1};
constexpr int32_t kStaggerStep = 100;
constexpr int32_t kFuelStep = 100;
constexpr int32_t kMileageMax = 999;

// The board's values pass through two stages: pitBoardGather fills `gathered` for the requested
// page, and pitBoardSnapshot copies it to `drawn` and publishes the page in `shown`. Drawing from
// the copy keeps a frame steady while the next values are gathered.
struct BoardState {
    // Read by the keys on the physics task, written at the frame start.
    std::atomic<int32_t> shown{0};
    // Title ticks left: -1 until a page is first opened, then counted down to 0 by pitBoardGather.
    int32_t titleHold = -1;
    PitBoardValues gathered{};
    PitBoardValues drawn{};
};
BoardState b;

PitBoardPages& pages() { return pitBoardPages(); }

// Everything is cleared first, so without a player, or outside a race, the neighbours stay null
// and their times stay kNoTime.
void gatherLap(const CarRecord* player, BoardLapPage& g) {
    g = BoardLapPage{nullptr, nullptr, kNoTime, kNoTime, 0, 0, 0, 0, 0};
    if (!player) return;
    const int type = sessionType();
    g.own = standLastLapTime(player);
    g.best = type == kSessionTimedQual || type == kSessionNetQual ? standSessionTime(player) : standBestLapTime(player);
    // Outside the race and the two qualifying types the lap shown is one higher than
    // standCurrentLap returns.
    g.lap = standCurrentLap(player) + (type == kSessionRace || type == kSessionTimedQual || type == kSessionNetQual ? 0 : 1);
    if (type != kSessionRace) return;
    // The car in front goes first in both gap calls. A time gap is filled in only when the cars
    // are on the same lap; otherwise it stays kNoTime and the lap gap stands alone.
    if ((g.ahead = standCarAhead(player))) {
        g.lapsAhead = standLapGap(g.ahead, player);
        if (g.lapsAhead == 0) g.timeAhead = standTimeGap(g.ahead, player);
    }
    if ((g.behind = standCarBehind(player))) {
        g.lapsBehind = standLapGap(player, g.behind);
        if (g.lapsBehind == 0) g.timeBehind = standTimeGap(player, g.behind);
    }
}

void gatherStandings(const CarRecord* player, BoardStandingsPage& g) {
    const int type = sessionType();
    const bool race = type == kSessionRace;
    g.playerRow = 0;
    int rows = 0;
    if (race || carSessionSetup().qualifyingBegun || type == kSessionPractice) {
        // A race is listed from its leader, other sessions from the head of the timing order; both
        // are then followed by standCarBehind, up to kPitBoardRows.
        const CarRecord* car = race ? raceRoots().leader : raceRoots().timingHead;
        for (; car && rows < kPitBoardRows; car = standCarBehind(car), ++rows) {
            g.slot[rows] = static_cast<uint8_t>(car->index);
            g.out[rows] = 0;
            g.pit[rows] = 0;
            g.lapsBehind[rows] = 0;
            g.timeBehind[rows] = kNoTime;
            g.sessionTime[rows] = kNoTime;
            if (race) {
                g.out[rows] = car->reasonOut != 0;
                // A car that is out gets -1 laps and no time. A running car two laps down gets 2
                // and no time, and only one on the leader's lap gets a time.
                g.lapsBehind[rows] = g.out[rows] ? -1 : standLapsBehindLeader(car);
                if (!g.out[rows] && g.lapsBehind[rows] == 0) g.timeBehind[rows] = standTimeBehindLeader(car);
                g.pit[rows] = pitRequested(car->index) != 0;
            } else {
                g.sessionTime[rows] = standSessionTime(car);
            }
            if (car == player) g.playerRow = rows;
        }
    } else {
        rows = 1;
    }
    g.rows = rows;
    // Rows past the last car get kPitBoardRows as their slot in place of a car index.
    for (int r = rows; r < kPitBoardRows; ++r) {
        g.slot[r] = kPitBoardRows;
        g.lapsBehind[r] = 0;
        g.timeBehind[r] = g.sessionTime[r] = kNoTime;
    }
    int32_t& scroll = pages().scroll;
    // A scroll of -1 asks for the player's row in the middle of the five shown. With 12 rows,
    // player row 6 gives scroll 4, and row 11 gives 7, the last full view. Five rows or fewer are
    // handled apart, because std::clamp needs its upper bound not below its lower.
    if (scroll == -1) scroll = rows <= 5 ? 0 : std::clamp(g.playerRow - 2, 0, rows - 5);
    g.scroll = scroll;
    // Only sets the flag; scrollStandings clears it, and the next gather sets it again if the
    // player's row is still in view.
    if (g.playerRow >= scroll && g.playerRow <= scroll + 4) g.follow = 1;
}

// Fills only the part that belongs to the given page; the other pages' parts keep what they last
// held.
void gatherPage(int32_t page, const CarRecord* player) {
    PitBoardValues& g = b.gathered;
    const PitInstructions& in = pitInstructions();
    switch (page) {
    case 1: gatherLap(player, g.lap); break;
    case 2: gatherStandings(player, g.standings); break;
    case 3:
        g.fuel.fuel = physFuelNow();
        // Rounds to the nearest ten: 1234 gives 123 and 1235 gives 124.
        g.fuel.tenths = (g.fuel.fuel + 5) / 10;
        g.fuel.mileage = std::min(fuelMileage(), kMileageMax);
        g.fuel.lapsLeft = fuelLapsLeft(g.fuel.fuel);
        g.fuel.fillTo = in.fuel;
        break;
    case 4:
        // Stored by wheel index (RF, RR, LR, LF), outer to inner.
        for (int k = 0; k < 4; ++k) {
            const TyreTemps t = physTyreTemps(k);
            // Three readings a wheel, so wheel 2 (LR) fills entries 6 to 8.
            g.temps.temp[3 * k] = t.outer;
            g.temps.temp[3 * k + 1] = t.middle;
            g.temps.temp[3 * k + 2] = t.inner;
        }
        break;
    case 5:
        g.tyres.wheel = pages().wheel;
        for (int w = 0; w < 4; ++w) {
            g.tyres.condition[w] = physTyreLifePct(w);
            g.tyres.change[w] = in.change[w];
            g.tyres.pressure[w] = in.pressure[w];
            g.tyres.compound[w] = in.compound[w];
        }
        break;
    case 7: g.wings = {setupGetWing(0), in.frontWing, setupGetWing(1), in.rearWing, pages().wing}; break;
    case 8: g.stagger = {setupGetStagger(), in.stagger}; break;
    case 9: {
        BoardStatusPage& s = g.status;
        // Cleared first because the wheel loop adds to the tyre count and ORs into the pressure
        // and compound flags.
        s = BoardStatusPage{};
        for (int w = 0; w < 4; ++w) {
            s.tyres += in.change[w] ? 1 : 0;
            s.pressure |= in.pressure[w] != setupGetPressure(w);
            s.compound |= in.compound[w] != setupGetCompound(w);
        }
        s.stagger = in.stagger != setupGetStagger();
        s.fuelLine = in.fuel > 0;
        s.wings = in.frontWing != setupGetWing(0) || in.rearWing != setupGetWing(1);
        s.repairsNeeded = player && dmgNeedsPit(*player);
        // The stored flag means no repair, so it is inverted for the page.
        s.repairsWanted = pitNoRepair() == 0;
        break;
    }
    default: break;
    }
}

void scrollStandings(int32_t by) {
    const int32_t rows = b.gathered.standings.rows;
    int32_t& scroll = pages().scroll;
    // Both ends are limited to keep five rows in view where there are that many. With 12 rows,
    // going down 5 from 4 stops at 7, and going up 5 from 3 stops at 0.
    scroll = by > 0 ? (scroll + by > rows - 5 ? std::max(0, rows - 5) : scroll + by) : std::max(0, scroll + by);
    b.gathered.standings.follow = 0;
}

void toggleChange(PitInstructions& in) {
    const int w = pages().wheel;
    in.change[w] = in.change[w] ? 0 : 1;
    // A wheel that is not changed cannot get a new pressure or compound, so both go back to the
    // car's current setup.
    if (!in.change[w]) {
        in.pressure[w] = static_cast<uint8_t>(setupGetPressure(w));
        in.compound[w] = static_cast<uint8_t>(setupGetCompound(w));
    }
    // New stagger needs both rear tyres changed. Dropping either one returns the stagger to the
    // current setting, even if the other is still marked.
    if (!(in.change[kRearWheels[0]] && in.change[kRearWheels[1]])) in.stagger = setupGetStagger();
}

void adjustPressure(PitInstructions& in, int32_t by) {
    const int w = pages().wheel;
    in.pressure[w] = static_cast<uint8_t>(setupClampPressure(in.pressure[w] + by));
    // Asking for a pressure also marks the tyre for change, even when the clamp left the pressure
    // as it was.
    in.change[w] = 1;
}

void adjustWing(PitInstructions& in, int32_t sign) {
    const int32_t step = trackInfo().trackType == 3 ? 5 : 20;
    int32_t& wing = pages().wing ? in.rearWing : in.frontWing;
    wing = setupClampWing(wing + sign * step);
}

void adjustStagger(PitInstructions& in, int32_t by) {
    in.stagger = setupClampStagger(in.stagger + by);
    // The counterpart of the rule in toggleChange: asking for stagger marks both rear tyres.
    for (int32_t w : kRearWheels) in.change[w] = 1;
}

void lowerFuel(PitInstructions& in) {
    const int32_t r = setupRoundFuel(in.fuel - kFuelStep);
    // A step that would go below the fuel last gathered is refused, not shortened: with 1250 in
    // the tank and 1300 asked for, 1200 is rejected and 1300 stays.
    if (r >= b.gathered.fuel.fuel) in.fuel = r;
}

// The shown page's entry for a key.
void pageKey(int32_t page, BoardKey key) {
    PitInstructions& in = pitInstructions();
    // Page and key form one case value, for example 5 * 8 + 3 = 43 for the stop key on page 5.
    // Pairs without a case do nothing.
    switch (page * 8 + key) {
    case 2 * 8 + kStop: scrollStandings(5); break;
    case 2 * 8 + kComma: scrollStandings(-5); break;
    case 3 * 8 + kStop: in.fuel = setupRoundFuel(in.fuel + kFuelStep); break;
    case 3 * 8 + kComma: lowerFuel(in); break;
    case 5 * 8 + kSpace: pages().wheel = (pages().wheel + 1) % 4; break;
    case 5 * 8 + kEnter: toggleChange(in); break;
    case 5 * 8 + kSlash: {
        const int w = pages().wheel;
        // Steps through the compounds and wraps from kCompoundHard to kCompoundSoft.
        in.compound[w] = static_cast<uint8_t>(in.compound[w] + 1 > kCompoundHard ? kCompoundSoft : in.compound[w] + 1);
        in.change[w] = 1;
        break;
    }
    case 5 * 8 + kStop: adjustPressure(in, 1); break;
    case 5 * 8 + kComma: adjustPressure(in, -1); break;
    case 7 * 8 + kSpace: pages().wing ^= 1; break;
    case 7 * 8 + kStop: adjustWing(in, 1); break;
    case 7 * 8 + kComma: adjustWing(in, -1); break;
    case 8 * 8 + kStop: adjustStagger(in, kStaggerStep); break;
    case 8 * 8 + kComma: adjustStagger(in, -kStaggerStep); break;
    case 9 * 8 + kEnter: pitNoRepair() ^= 1; break;
    default: break;
    }
}

} // namespace

// Closes the board and resets its selection, but leaves the pit instructions alone;
// pitBoardResetInstructions sets those.
int32_t initPitBoard() {
    pages().requested = 0;
    pages().scroll = -1;
    pages().wheel = 0;
    b.shown.store(0);
    b.titleHold = -1;
    return 0;
}

// Only makes the request. Keys go on acting on the previously shown page until pitBoardSnapshot
// publishes the new one. The scroll of -1 makes the next standings gather centre on the player
// again.
void pitBoardOpenPage(int32_t page) {
    pages().requested = page;
    pages().scroll = -1;
    b.titleHold = kPitBoardTitleTicks;
}

void pitBoardClosePage() { pages().requested = 0; }

void pitBoardGather() {
    const int32_t page = pages().requested;
    if (page == 0) return;
    gatherPage(page, raceRoots().player);
    // The title hold runs down only while a page is requested, one tick per gather.
    if (b.titleHold > 0) --b.titleHold;
}

void pitBoardSnapshot() {
    b.shown.store(pages().requested);
    b.drawn = b.gathered;
}

void handlePitBoardKeys() {
    const int32_t page = b.shown.load();
    // With no page shown the keys are neither tested nor flushed.
    if (page == 0) return;
    RaceKeys& keys = *raceServices().keys;
    struct Binding {
        int32_t scan;
        BoardKey key;
    };
    constexpr Binding kBindings[] = {{kKeySpace, kSpace}, {kKeyEnter, kEnter}, {kKeyPadEnter, kEnter},
                                     {kKeySlash, kSlash}, {kKeyStop, kStop},   {kKeyComma, kComma}};
    // At most one key acts per call, the first pressed in table order. The flush comes before the
    // action and drops whatever other key input is waiting.
    for (const Binding& k : kBindings) {
        if (!keys.keyPressed(k.scan)) continue;
        keys.keyFlush();
        pageKey(page, k.key);
        return;
    }
}

// Defaults to a full service: full tank, four new tyres and repairs allowed. Pressures, compounds,
// wings and stagger are copied from the current setup, so the status page reports no change to
// them until a key makes one.
void pitBoardResetInstructions() {
    PitInstructions& in = pitInstructions();
    in.fuel = kPitFullTank;
    for (int w = 0; w < 4; ++w) {
        in.change[w] = 1;
        in.pressure[w] = static_cast<uint8_t>(setupGetPressure(w));
        in.compound[w] = static_cast<uint8_t>(setupGetCompound(w));
    }
    in.frontWing = setupGetWing(0);
    in.rearWing = setupGetWing(1);
    in.stagger = setupGetStagger();
    pitNoRepair() = 0;
}

int32_t pitBoardShownPage() { return b.shown.load(); }
int32_t pitBoardTitleHold() { return b.titleHold; }
const PitBoardValues& pitBoardGathered() { return b.gathered; }
const PitBoardValues& pitBoardDrawCopy() { return b.drawn; }

// The member only returns the requested page, while the free function of the same name opens one.
// The :: in the members below reaches the free functions; without it a same-named member would
// call itself.
int32_t GamePitBoard::pitBoardOpenPage() { return pitBoardPages().requested; }
void GamePitBoard::pitBoardOpen(int32_t page) { ::pitBoardOpenPage(page); }
void GamePitBoard::pitBoardClose() { pitBoardClosePage(); }
void GamePitBoard::handlePitBoardKeys() { ::handlePitBoardKeys(); }
void GamePitBoard::pitBoardGather() { ::pitBoardGather(); }
void GamePitBoard::pitBoardSnapshot() { ::pitBoardSnapshot(); }
void GamePitBoard::pitBoardResetInstructions() { ::pitBoardResetInstructions(); }
void GamePitBoard::pitBoardDraw() { ::pitBoardDraw(); }
