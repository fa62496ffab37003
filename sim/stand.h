// STAND - the standings: places, laps, gaps, lap times and speeds, and the
// texts of times, gaps, speeds, car numbers and names (see stand.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/car.h"

// Counting.
int32_t standLapsToGo(const CarRecord* car); // -1 in testing and practice
int32_t standLapsDone(const CarRecord* car);
int32_t standCurrentLap(const CarRecord* car);
// 1-based place in the timing order (count + 1 when absent).
int32_t standPosition(const CarRecord* car);
int32_t standMapPosition(const CarRecord* car);
int standMapAhead(const CarRecord* a, const CarRecord* b);
const CarRecord* standCarAhead(const CarRecord* car);
const CarRecord* standCarBehind(const CarRecord* car);

// Times (ms; kNoTime for none) and laps between two cars: how far b is
// behind a.
int32_t standTimeGap(const CarRecord* a, const CarRecord* b);
int32_t standLapGap(const CarRecord* a, const CarRecord* b);
int32_t standLapsBehindLeader(const CarRecord* car);
int32_t standTimeBehindLeader(const CarRecord* car);
int32_t standLastLapTime(const CarRecord* car);
int32_t standBestLapTime(const CarRecord* car);
int32_t standSessionTime(const CarRecord* car);
int32_t standAverageLap(const CarRecord* car);
// The lap time a speed is shown for: the last lap on timed circuits (track
// type 4), the average lap elsewhere.
int32_t standSpeedTime(const CarRecord* car);
int32_t standVictoryMargin(); // -1 until the first two have finished

// Speed in mph x 1000 of a lap of `length` track units in t ms; 0 for no time.
int32_t standSpeedFromTime(int32_t t, int32_t length);
// The speed of a lap of the loaded circuit in t ms, over the lap speeds are
// measured along (trackSpeedLapLength).
int32_t standLapSpeed(int32_t t);

// Texts.
std::string standCarNumberText(int32_t number);
std::string standAbbrevName(std::string_view name);
std::string standSurname(std::string_view name);
std::string standFormatTime(std::string_view prefix, int32_t t);
std::string standFormatSpeed(std::string_view prefix, int32_t mphThousandths);
std::string standFormatGap(std::string_view lapPrefix, int32_t laps, std::string_view timePrefix, int32_t t);

// Every car on the track has finished, is out or is the pace car.
int standSessionOver();
