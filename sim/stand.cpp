// STAND - the standings.
//
// Gaps compare the cars' last two line crossings: when the car ahead in the
// position map has already crossed the line again (its distance is below the
// other's), its previous crossing is the one to compare with. A gap of about
// ten minutes or more is no time. Texts take their prefixes as data.
#include "sim/stand.h"

#include <cstdio>
#include <vector>

#include "sim/ringorder.h"
#include "sim/session.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "sim/tracklist.h"
#include "sim/worldstep.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

// Times are in milliseconds; this limit is 16777215, or 279:37.215.
constexpr int32_t kMaxTimeShown = 0xFFFFFF;
constexpr int32_t kShortestLap = 1000;
// Nine milliseconds short of ten minutes: a gap of 599990 still counts, 599991 does not.
constexpr int32_t kGapLimit = 599991;
constexpr int32_t kCarNumberMax = 109;

bool isRace() {
    return sessionType() == kSessionRace;
}

bool doneALap(const CarRecord* car) {
    return standLapsDone(car) > 0;
}

bool out(const CarRecord* car) {
    return car->reasonOut != kReasonRunning;
}

// What comes back is either kNoTime or a time from 1000 to 16777215 ms.
int32_t validTime(int32_t t) {
    return t > kMaxTimeShown || t < -kMaxTimeShown || t < kShortestLap ? kNoTime : t;
}

// Three numbers are passed whatever the format; one with two conversions ignores the last, which
// callers give as 0.
std::string text(const char* format, std::string_view prefix, int a, int b, int c) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return std::string(prefix) + buffer;
}

// Splits at spaces, and a run of spaces yields no empty word. The views point into the caller's
// characters, so they must not outlive that string.
std::vector<std::string_view> words(std::string_view name) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < name.size()) {
        while (at < name.size() && name[at] == ' ') ++at;
        size_t end = at;
        while (end < name.size() && name[end] != ' ' && name[end] != '\0') ++end;
        if (end > at) out.push_back(name.substr(at, end - at));
        // A zero byte ends the name, so whatever follows the terminator in a fixed-size field is
        // not read as words.
        if (end < name.size() && name[end] == '\0') break;
        at = end;
    }
    return out;
}

// Only the first two letters are compared: "Jr", "JR." and "III" match, "IV" does not.
bool isSuffix(std::string_view word) {
    if (word.size() >= 2 && (word[0] == 'J' || word[0] == 'j') && (word[1] == 'R' || word[1] == 'r')) return true;
    return word.size() >= 2 && word[0] == 'I' && word[1] == 'I';
}

} // namespace

int32_t standLapsToGo(const CarRecord* car) {
    const int type = sessionType();
    return type == kSessionTesting || type == kSessionPractice ? -1 : car->lapsToGo;
}

// In testing and practice lapsToGo runs below zero, so -5 means 5 laps done. Elsewhere it is taken
// from the session's length: 4 qualifying laps with 1 to go gives 3. An unknown session gives -1,
// which doneALap treats as none.
int32_t standLapsDone(const CarRecord* car) {
    switch (sessionType()) {
    case kSessionTesting:
    case kSessionPractice:
        return wrapNeg(car->lapsToGo);
    case kSessionTimedQual:
    case kSessionAverageQual:
    case kSessionNetQual:
        return wrapSub(session().qualLaps, car->lapsToGo);
    case kSessionRace:
        return wrapSub(session().raceLaps, car->lapsToGo);
    default:
        return -1;
    }
}

// The cap matters once a car has finished: after 200 of 200 laps the sum is 201, and 200 is
// returned.
int32_t standCurrentLap(const CarRecord* car) {
    const int32_t lap = wrapAdd(standLapsDone(car), 1);
    return isRace() ? std::min(lap, session().raceLaps) : lap;
}

// Counts along the timing list. A car that is not in it gets one more than the number of cars
// passed, and the guard ends the walk should the links loop.
int32_t standPosition(const CarRecord* car) {
    int32_t place = 1;
    int guard = 0;
    for (const CarRecord* at = raceRoots().timingHead; at && guard < kCarSlots; at = at->timeNext, ++guard) {
        if (at == car) return place;
        ++place;
    }
    return place;
}

int32_t standMapPosition(const CarRecord* car) {
    return racePositionMap()[static_cast<size_t>(car->index)] + 1;
}

int standMapAhead(const CarRecord* a, const CarRecord* b) {
    return standMapPosition(a) < standMapPosition(b);
}

const CarRecord* standCarAhead(const CarRecord* car) {
    return isRace() ? car->racePrev : car->timePrev;
}

const CarRecord* standCarBehind(const CarRecord* car) {
    return isRace() ? car->raceNext : car->timeNext;
}

// Positive when a is ahead. Say a leads at distance 200 and b follows at 9000: a has crossed the
// line once more, so its previous crossing, 90000, is set against b's last, 91500, and the gap is
// 1500.
int32_t standTimeGap(const CarRecord* a, const CarRecord* b) {
    if (a == b) return 0;
    if (out(a) || out(b)) return kNoTime;
    int32_t gap;
    if (!a->finished && !b->finished) {
        if (!doneALap(a) || !doneALap(b)) return kNoTime;
        if (standMapAhead(a, b))
            gap = a->distance < b->distance ? wrapSub(b->lineTime, a->prevLineTime) : wrapSub(b->lineTime, a->lineTime);
        else
            gap = b->distance < a->distance ? wrapSub(b->prevLineTime, a->lineTime) : wrapSub(b->lineTime, a->lineTime);
    } else if (b->finished && !a->finished) {
        gap = a->lapsToGo == 1 ? wrapSub(b->prevLineTime, a->lineTime) : wrapSub(a->prevLineTime, b->prevLineTime);
    } else if (a->finished && !b->finished) {
        gap = b->lapsToGo == 1 ? wrapSub(b->lineTime, a->prevLineTime) : wrapSub(a->prevLineTime, b->prevLineTime);
    } else {
        // Both have finished, so their last crossings are the finish times.
        gap = wrapSub(b->lineTime, a->lineTime);
    }
    return wrapAbs(gap) >= static_cast<uint32_t>(kGapLimit) ? kNoTime : gap;
}

// Positive when a leads. The lap counts alone overstate the gap while only one car has crossed the
// line: with 10 to go for a at distance 200 and 11 for b at 9000, d is 1, yet b is less than a lap
// behind, so the result is 0.
int32_t standLapGap(const CarRecord* a, const CarRecord* b) {
    const int32_t d = wrapSub(b->lapsToGo, a->lapsToGo);
    // A finished car against one still on its last lap gives d = 1, corrected to 0. If b has
    // finished or is out, the plain difference stands.
    if (a->finished) return b->finished || out(b) ? d : wrapSub(d, 1);
    if (b->finished) return out(a) ? d : wrapAdd(d, 1);
    if (!doneALap(a) && !doneALap(b)) return 0;
    if (standMapAhead(a, b)) return a->distance < b->distance ? wrapSub(d, 1) : d;
    return b->distance < a->distance ? wrapAdd(d, 1) : d;
}

int32_t standLapsBehindLeader(const CarRecord* car) {
    const CarRecord* leader = raceRoots().leader;
    return leader ? standLapGap(leader, car) : 0;
}

int32_t standTimeBehindLeader(const CarRecord* car) {
    const CarRecord* leader = raceRoots().leader;
    return leader ? standTimeGap(leader, car) : kNoTime;
}

int32_t standLastLapTime(const CarRecord* car) {
    return doneALap(car) ? validTime(wrapSub(car->lineTime, car->prevLineTime)) : kNoTime;
}

int32_t standBestLapTime(const CarRecord* car) {
    return validTime(car->bestLap);
}

int32_t standSessionTime(const CarRecord* car) {
    return validTime(car->sessionTime);
}

// Requiring laps above 0 rules out both a division by zero and the -1 of an unknown session. The
// division drops the fraction: 200000 ms over 3 laps gives 66666.
int32_t standAverageLap(const CarRecord* car) {
    const int32_t laps = standLapsDone(car);
    return laps > 0 ? car->lineTime / laps : kNoTime;
}

int32_t standSpeedTime(const CarRecord* car) {
    return trackInfo().trackType == kTrackTypeTimed ? standLastLapTime(car) : standAverageLap(car);
}

// -1 until the first two in race order have both finished.
int32_t standVictoryMargin() {
    const CarRecord* leader = raceRoots().leader;
    const CarRecord* second = leader ? leader->raceNext : nullptr;
    if (!leader || !second || !leader->finished || !second->finished) return -1;
    return wrapSub(second->lineTime, leader->lineTime);
}

// The result is in thousandths of a mph: a length of 31680000 covered in 60000 ms gives 60000, or
// 60.000 mph. The product needs 64 bits, and a result too large for 32 is capped.
int32_t standSpeedFromTime(int32_t t, int32_t length) {
    if (t == kNoTime || t < kShortestLap) return 0;
    const int64_t speed = int64_t{length} * 5000 / (int64_t{t} * 44);
    return speed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(speed);
}

int32_t standLapSpeed(int32_t t) {
    return standSpeedFromTime(t, trackSpeedLapLength());
}

std::string standCarNumberText(int32_t number) {
    if (number < 0 || number > kCarNumberMax) return "";
    // 100 to 109 stand for the numbers written with a leading zero: 107 becomes "07", while 7
    // stays "7".
    if (number >= 100) return "0" + std::to_string(number % 10);
    return std::to_string(number);
}

// Initials up to the surname, then the rest in full: "John Paul Smith Jr" becomes "J P Smith Jr".
// A single word is kept whole.
std::string standAbbrevName(std::string_view name) {
    const std::vector<std::string_view> w = words(name);
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        // The last-word test comes first, so w[i + 1] is read only when it exists.
        if (i + 1 == w.size() || isSuffix(w[i + 1])) {
            for (size_t j = i; j < w.size(); ++j) {
                if (j > i) out += ' ';
                out += w[j];
            }
            break;
        }
        out += w[i][0];
        out += ' ';
    }
    return out;
}

std::string standSurname(std::string_view name) {
    const std::vector<std::string_view> w = words(name);
    if (w.empty()) return "";
    // Needs two words, so a name that is nothing but "Jr" is returned as it is.
    if (w.size() >= 2 && isSuffix(w.back())) return std::string(w[w.size() - 2]);
    return std::string(w.back());
}

// 83456 becomes "1:23.456" and 59999 "59.999". A time out of range drops the prefix too, leaving
// an empty text.
std::string standFormatTime(std::string_view prefix, int32_t t) {
    if (t < 0 || t > kMaxTimeShown) return "";
    const int minutes = t / 60000;
    const int seconds = t / 1000 % 60;
    const int ms = t % 1000;
    if (minutes > 0) return text("%d:%02d.%03d", prefix, minutes, seconds, ms);
    return text("%d.%03d", prefix, seconds, ms, 0);
}

std::string standFormatSpeed(std::string_view prefix, int32_t mphThousandths) {
    if (mphThousandths < 1000) return "";
    return text("%d.%03d", prefix, mphThousandths / 1000, mphThousandths % 1000, 0);
}

std::string standFormatGap(std::string_view lapPrefix, int32_t laps, std::string_view timePrefix, int32_t t) {
    if (laps > 0) return std::string(lapPrefix) + std::to_string(laps) + "L";
    if (laps != 0 || t < 0 || t > kMaxTimeShown) return "";
    // Rounds to tenths before splitting, so 59960 becomes 600 tenths and prints "1:00.0", not
    // "60.0".
    const int32_t tenths = (t + 50) / 100;
    const int minutes = tenths / 600;
    const int seconds = tenths / 10 % 60;
    if (minutes > 0) return text("%d:%02d.%1d", timePrefix, minutes, seconds, tenths % 10);
    return text("%d.%1d", timePrefix, seconds, tenths % 10, 0);
}

// Over when each car on the active ring has finished, is out or is the pace car; an empty ring
// counts as over. The guard bounds the walk if the ring does not lead back to its anchor.
int standSessionOver() {
    const CarRecord* anchor = raceRoots().activeAnchor;
    if (!anchor) return 1;
    const CarRecord* car = anchor;
    int guard = 0;
    do {
        if (!car->finished && !out(car) && car->index != kPaceCarSlot) return 0;
        car = car->activeAhead;
    } while (car && car != anchor && ++guard < kCarSlots);
    return 1;
}
