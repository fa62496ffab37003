// STANDTABLE - the standings table.
//
// One table of 40 rows for the whole run of the game, refreshed by every
// screen that shows or stores standings: the live standings windows, the
// race result dialog and the saved-game snapshot each clear it and fill the
// kinds they need. It lives in sim, beside the car records it reads, so that
// the saved game (module 0 copies its stored form whole) and the front end's
// screens reach the same table. A fill walks the timing order or the
// classification with standCarBehind, at most 40 cars, and writes only its
// own fields, so RaceGaps and RaceDetails filled one after the other give
// rows with every race column. The row count is not part of the stored form.
//
// Main thread only: the fills run between simulation steps or after a
// session, and see each car as of the last completed step.
#include "sim/standtable.h"

#include <cstdio>

#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/pits.h"
#include "sim/stand.h"
#include "support/packing.h"

namespace {

StandingsTable table;
int rowCount = 0;

// The stored layout, once for the writer and the reader: fields(io, row)
// names each row's fields in file order.
struct Put {
    uint8_t* p;
    void u8(uint8_t v) { *p++ = v; }
    void i16(int16_t v) {
        packPutU16(p, uint16_t(v));
        p += 2;
    }
    void i32(int32_t v) {
        packPutI32(p, v);
        p += 4;
    }
};

struct Get {
    const uint8_t* p;
    void u8(uint8_t& v) { v = *p++; }
    void i16(int16_t& v) {
        v = int16_t(packGetU16(p));
        p += 2;
    }
    void i32(int32_t& v) {
        v = packGetI32(p);
        p += 4;
    }
};

template <class Io, class Row>
void rowFields(Io& io, Row& r) {
    io.u8(r.carIndex);
    io.u8(r.startPosition);
    io.i16(r.lapsBehind);
    io.i16(r.lapsDone);
    io.i16(r.lapsLed);
    io.i32(r.timeBehind);
    io.i32(r.sessionTime);
    io.i16(r.reserved);
    io.u8(r.reasonOut);
    io.i32(r.pitting);
}

template <class Io, class Table>
void tableFields(Io& io, Table& t) {
    io.i32(t.leaderTime);
    io.i16(t.leaderLap);
    for (auto& row : t.rows) rowFields(io, row);
}

// Walks at most 40 cars from `first`, handing each row and car to `write`.
template <class Write>
void walk(const CarRecord* first, Write write) {
    int n = 0;
    for (const CarRecord* car = first; car && n < kStandingsRows; car = standCarBehind(car), ++n) {
        StandingsRow& row = table.rows[size_t(n)];
        row.carIndex = uint8_t(car->index);
        write(row, car);
    }
    rowCount = n;
}

void fillSessionTimes() {
    walk(raceRoots().timingHead,
         [](StandingsRow& row, const CarRecord* car) { row.sessionTime = standSessionTime(car); });
}

void fillRaceGaps() {
    const CarRecord* leader = raceRoots().leader;
    if (leader) {
        table.leaderTime = standSpeedTime(leader);
        table.leaderLap = int16_t(standCurrentLap(leader));
    }
    walk(leader, [](StandingsRow& row, const CarRecord* car) {
        const bool out = car->reasonOut != kReasonRunning;
        row.reasonOut = uint8_t(car->reasonOut);
        row.lapsBehind = out ? int16_t(-1) : int16_t(standLapsBehindLeader(car));
        row.timeBehind = out || row.lapsBehind != 0 ? kNoTime : standTimeBehindLeader(car);
        row.pitting = pitRequested(car->index) != 0 ? 1 : 0;
    });
}

void fillRaceDetails() {
    walk(raceRoots().leader, [](StandingsRow& row, const CarRecord* car) {
        row.startPosition = uint8_t(standPosition(car));
        row.lapsDone = int16_t(standLapsDone(car));
        row.lapsLed = int16_t(car->lapsLed);
        row.reasonOut = uint8_t(car->reasonOut);
    });
}

std::string format(int id, int a, int b, int c) {
    char spec[32];
    winLoadString(id, spec, sizeof spec);
    char text[64];
    std::snprintf(text, sizeof text, spec, a, b, c);
    return text;
}

} // namespace

const StandingsTable& standingsTable() {
    return table;
}

int standingsRowCount() {
    return rowCount;
}

void ClearStandingsTable() {
    for (StandingsRow& row : table.rows) {
        const int32_t pitting = row.pitting;
        row = StandingsRow{};
        row.carIndex = kStandingsEmptyCar;
        row.timeBehind = kNoTime;
        row.pitting = pitting;
    }
}

void FillStandingsTable(StandingsKind kind) {
    switch (kind) {
    case SessionTimes:
        fillSessionTimes();
        break;
    case RaceGaps:
        fillRaceGaps();
        break;
    case RaceDetails:
        fillRaceDetails();
        break;
    }
}

void standingsTableReset() {
    table = StandingsTable{};
    rowCount = 0;
}

void standingsTablePack(const StandingsTable& t, uint8_t out[kStandingsTableBytes]) {
    Put io{out};
    tableFields(io, t);
}

StandingsTable standingsTableUnpack(const uint8_t in[kStandingsTableBytes]) {
    StandingsTable t;
    Get io{in};
    tableFields(io, t);
    return t;
}

std::string FormatLapTime(int32_t ms) {
    return format(idsLapTimeFormat, ms / 1000 / 60, ms / 1000 % 60, ms % 1000);
}

std::string FormatSpeed(int32_t thousandths) {
    return format(idsSpeedFormat, thousandths / 1000, thousandths % 1000, 0);
}
