// LINES - the nine driving lines of the loaded circuit (see lines.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One sample of a line; samples lie 65536 track units apart.
struct DrivingLinePoint {
    int32_t speed;
    int32_t value2;
    int32_t lateral;
    bool operator==(const DrivingLinePoint&) const = default;
};

// 100 mph on the centre line: what a missing or damaged line file gives.
constexpr DrivingLinePoint kLineDefaultPoint{58600, 0, 0};

enum DrivingLineId : int {
    kLineRace,
    kLinePass1,
    kLinePass2,
    kLinePit,
    kLinePace,
    kLineMinRace,
    kLineMaxRace,
    kLineMinPanic,
    kLineMaxPanic,
    kLineCount
};
extern const char* const kLineFileNames[kLineCount];

// A loaded line: always (lap length >> 16) + 2 points.
struct DrivingLineTable {
    std::vector<DrivingLinePoint> points;
};

// The number of points a table holds for a lap length.
int32_t linePointCount(int32_t lapLength);

// Fills a table of `count` points from a line file's bytes. False only when
// the record count cannot be read; a count that disagrees with the points the
// file holds gives the default line, and points past a shorter file's count
// are the default point.
bool lineDecodeTable(const uint8_t* data, size_t size, int32_t count, DrivingLineTable* table);
std::vector<uint8_t> lineEncodeTable(const std::vector<DrivingLinePoint>& points);

// Loading through the file layer, sized from the loaded geometry's lap length.
std::unique_ptr<DrivingLineTable> lineLoadTable(const char* fileName);
void lineFreeTable(std::unique_ptr<DrivingLineTable>& table);
int lineLoadAll();
void lineFreeAll();
// Installs a table directly (tests, tools); replaces what was there.
void lineInstall(int line, std::unique_ptr<DrivingLineTable> table);
const DrivingLineTable* lineTable(int line);

int32_t lineSpeedAt(int line, int32_t distance);
int32_t lineValue2At(int line, int32_t distance);
int32_t lineLateralAt(int line, int32_t distance);
int lineOutsidePanic(int32_t distance, int32_t lateral);
