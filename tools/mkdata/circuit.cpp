// The circuit generator.
//
// A description is a text file of one statement a line ('#' starts a
// comment). Lengths are in feet and angles in degrees; a positive turn goes
// left (towards increasing lateral offsets):
//
//   folder NAME          the folder under TRACKS (at most 8 characters)
//   width FT             half the width of the road
//   pitside -1|1         the side of the pit lane: -1 towards negative laterals
//   grip G               cornering grip of the field in g (driving-line speeds)
//   topspeed MPH         the fastest the lines ever ask for
//   grid N FT L0 L1 L2   the grid: N cars a row (1 to 3), the front row FT
//                        behind the line, the laterals of its three lanes
//   info KEY VALUES...   a line of the information file, as it stands
//   record KEY NAME      a holder's name in the records file (FASTN, QUALN)
//   straight FT|fit [pit|pitentry|pitexit] [rise FT]
//   turn DEG RADIUS [bank DEG] [rise FT]
//
// The pieces run from the start/finish line round the lap. Exactly two
// straights may be "fit": their lengths are solved so the lap closes. Every
// turn is eased in and out through wider arcs (curvature grows in steps, not
// at once), and its banking ramps up over the easements. Heights follow
// smooth steps between piece ends, so slopes are continuous across sections.
// The pit lane runs beside the "pit", "pitentry" and "pitexit" straights on the
// pit side, with a pit wall along the "pit" ones; the boxes are spread over
// the "pit" straights (which may lie on both sides of the line).
//
// From the layout the generator derives the geometry file, the nine driving
// lines (speeds from the curvature, the grip and braking and acceleration
// limits), the information file's LENGT, BLAP, PACEA and PIT lines and the records
// file; the rest of the information file is the description's "info" lines.
// Section records carry the reference lateral (0, the centre line), the signed
// radius there and the walls; docs/track-format.md has the layout.
#include "tools/mkdata/circuit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "sim/lanes.h"
#include "sim/records.h"
#include "sim/tracklist.h"
#include "support/fxmath.h"
#include "support/outfile.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/pace.h"

namespace {

constexpr double kFoot = 6000.0;
constexpr double kMph = 31680000.0 / 3600.0 / 15.0;   // track units per world tick
constexpr double kG = 32.174 * kFoot / (15.0 * 15.0); // track units per tick squared
constexpr double kTurn = 4294967296.0;                // binary angle of a full turn
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegreesPerTurn = 360.0;
constexpr size_t kMaxFolder = 8;
constexpr size_t kKeywordLength = 5;
constexpr double kMaxBank = 45; // degrees
constexpr int64_t kTurnSlack = int64_t{1} << 24; // the turns' sum may miss a full turn by this
constexpr double kParallel = 1e-3;
constexpr double kCloseTolerance = 4.0; // units between the lap's end and its start
constexpr double kMaxLap = 2e9;
constexpr double kRiseTolerance = 1e-6;
constexpr double kLineStep = 65536.0; // the driving lines' point spacing
constexpr int32_t kPitLaneSpeed = 44000; // 75 mph, inside the pit speed limit
constexpr int32_t kPaceSpeed = 62000;
constexpr double kBoxSpacing = 150000.0;
constexpr double kBoxMargin = 60000.0; // from the pit lane's ends to the first and last box
constexpr int kMaxBoxes = 40;

// The lateral layout, in feet beyond the road's edge. Beyond the edge on
// either side lies a kerb, then grass to a wall on the side away from the
// pits. On the pit side, along the pit straights: concrete, the pit lane
// (its edge toward the track, the pit line cars drive down and the pit-wall
// line of the boxes near its far edge), then concrete to the outer wall;
// a wall between the road and the pit lane runs along the boxes.
constexpr double kKerbWidth = 4;
constexpr double kGrassWidth = 30;
constexpr double kPitRoadWall = 5;
constexpr double kPitLaneEdge = 6;
constexpr double kPitLineOffset = 13;
constexpr double kPitBoxLine = 28;
constexpr double kPitLaneFar = 30;
constexpr double kPitSideWall = 36;
// Driving lines, in feet inside (or, for the panic lines, beyond) the edge.
constexpr double kRacingInset = 6;
constexpr double kPassInset = 4;
// The passing lines lie this far beside the racing line: more than a
// driver's lateral clearance, so a car on the racing line leaves a passing
// line free.
constexpr double kPassSpacing = kLaneWidth * 1.3;
constexpr double kRaceLimitInset = 3;
constexpr double kPanicBeyond = 2;
constexpr double kPitTurnInInset = 3;
// Speeds of the lines: the curvature over a wide window places the racing
// line, over a narrower one it limits the speed; braking at a share of the
// grip, accelerating at a fixed rate; the passing lines a little slower.
constexpr double kLineWindow = 1500000;
constexpr double kSpeedWindow = 600000;
constexpr double kWindowStep = 16384;
constexpr double kRacingSwing = 600; // feet of swing per unit of curvature (1/ft)
constexpr double kBrakeShare = 0.9;
constexpr double kAccelG = 0.45;
constexpr double kPassSpeedShare = 0.985;
constexpr double kMinFitted = 50; // feet
constexpr double kRecordFastShare = 0.985;
constexpr double kRecordQualShare = 0.99;

// Surface codes (the kind is code >> 1): kinds above 11 are paved.
constexpr int32_t kGrass = trackSurfaceCode(kSurfaceGrass);
constexpr int32_t kKerb = trackSurfaceCode(kSurfaceKerb);
constexpr int32_t kConcrete = trackSurfaceCode(kSurfaceConcrete);
constexpr int32_t kPitLane = trackSurfaceCode(kSurfacePitLane);
constexpr int32_t kRoad = trackSurfaceCode(kSurfaceRoad);

enum class Pit { None, Entry, Boxes, Exit };

struct Piece {
    bool turn = false;
    double length = 0; // feet; < 0 for a fitted straight
    double angle = 0;  // degrees
    double radius = 0; // feet
    double bank = 0;   // degrees
    double rise = 0;   // feet
    Pit pit = Pit::None;
    int line = 0;
};

struct Description {
    std::string folder;
    double width = 0;
    int pitSide = 0;
    double grip = 0;
    double topSpeed = 0;
    struct Grid {
        int perRow = 0; // 0: no grid given
        double behind = 0;
        double lanes[3] = {};
    } grid;
    std::vector<std::string> info;
    std::vector<std::pair<std::string, std::string>> records;
    std::vector<Piece> pieces;
};

// One section of the built lap, before it becomes a TrackSection.
struct Sub {
    int piece = 0;
    bool arc = false;
    double length = 0; // units (a straight's; an arc's follows from radius and turn)
    int64_t turn = 0;  // heading change, binary angle units (arcs)
    double radius = 0; // signed, units (arcs): positive turns left
    double bank0 = 0;  // share of the piece's banking at the start
    bool fit = false;
};

// Turns are eased: five arcs with these shares of the turn and radii.
constexpr int kEaseArcs = 5;
constexpr double kEaseShare[kEaseArcs] = {0.1, 0.15, 0.5, 0.15, 0.1};
constexpr double kEaseRadius[kEaseArcs] = {3.0, 1.5, 1.0, 1.5, 3.0};
constexpr double kEaseBank[kEaseArcs] = {0.0, 0.4, 1.0, 1.0, 0.4};

bool fail(std::string* error, int line, const std::string& text) {
    *error = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + text;
    return false;
}

bool parse(const std::string& text, Description* d, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        const auto number = [&](double* v) { return static_cast<bool>(words >> *v); };
        if (key == "folder") {
            words >> d->folder;
            if (d->folder.empty() || d->folder.size() > kMaxFolder)
                return fail(error, lineNo, "folder needs 1 to 8 characters");
        } else if (key == "width" || key == "grip" || key == "topspeed") {
            double* v = key == "width" ? &d->width : key == "grip" ? &d->grip : &d->topSpeed;
            if (!number(v) || *v <= 0) return fail(error, lineNo, key + " needs a positive number");
        } else if (key == "grid") {
            Description::Grid& g = d->grid;
            if (!(words >> g.perRow) || g.perRow < 1 || g.perRow > 3 || !number(&g.behind) || g.behind < 0 ||
                !number(&g.lanes[0]) || !number(&g.lanes[1]) || !number(&g.lanes[2]))
                return fail(error, lineNo, "grid needs 1 to 3 cars a row, the feet behind the line and three laterals");
        } else if (key == "pitside") {
            if (!(words >> d->pitSide) || (d->pitSide != 1 && d->pitSide != -1))
                return fail(error, lineNo, "pitside is -1 or 1");
        } else if (key == "info") {
            std::string keyword;
            words >> keyword;
            std::string rest;
            std::getline(words >> std::ws, rest);
            if (keyword.empty() || keyword.size() > kKeywordLength || rest.empty())
                return fail(error, lineNo,
                            "info needs a keyword of up to 5 characters and its values");
            keyword.resize(kKeywordLength, ' ');
            d->info.push_back(keyword + " " + rest);
        } else if (key == "record") {
            std::string keyword;
            std::string name;
            words >> keyword;
            std::getline(words >> std::ws, name);
            if ((keyword != "FASTN" && keyword != "QUALN") || name.empty())
                return fail(error, lineNo, "record is FASTN or QUALN and a name");
            d->records.emplace_back(keyword, name);
        } else if (key == "straight" || key == "turn") {
            Piece p;
            p.line = lineNo;
            p.turn = key == "turn";
            if (p.turn) {
                if (!number(&p.angle) || !number(&p.radius) || p.angle == 0 ||
                    std::fabs(p.angle) > 270 || p.radius <= 0)
                    return fail(error, lineNo,
                                "turn needs an angle (not 0, at most 270) and a radius");
            } else {
                std::string length;
                words >> length;
                if (length == "fit") {
                    p.length = -1;
                } else {
                    try {
                        p.length = std::stod(length);
                    } catch (...) {
                        p.length = 0;
                    }
                    if (p.length <= 0)
                        return fail(error, lineNo, "straight needs a length or \"fit\"");
                }
            }
            std::string option;
            while (words >> option) {
                if (option == "rise" && number(&p.rise)) continue;
                if (option == "bank" && p.turn && number(&p.bank) && std::fabs(p.bank) < kMaxBank)
                    continue;
                if (!p.turn && option == "pit")
                    p.pit = Pit::Boxes;
                else if (!p.turn && option == "pitentry")
                    p.pit = Pit::Entry;
                else if (!p.turn && option == "pitexit")
                    p.pit = Pit::Exit;
                else
                    return fail(error, lineNo, "unknown or incomplete option \"" + option + "\"");
            }
            d->pieces.push_back(p);
        } else {
            return fail(error, lineNo, "unknown statement \"" + key + "\"");
        }
    }
    if (d->folder.empty() || d->width <= 0 || d->pitSide == 0 || d->grip <= 0 || d->topSpeed <= 0)
        return fail(error, 0, "folder, width, pitside, grip and topspeed are all needed");
    if (d->pieces.empty()) return fail(error, 0, "no pieces");
    return true;
}

int64_t evenAngle(double degrees) {
    return 2 * std::llround(degrees / kDegreesPerTurn * kTurn / 2.0);
}

double radians(int64_t binary) {
    return static_cast<double>(binary) / kTurn * kTwoPi;
}

struct Vec {
    double x = 0, y = 0;
};

// Walks the subs from the origin, heading 0; returns the end point, with the
// direction of each fitted straight noted.
Vec walk(const std::vector<Sub>& subs, std::vector<Vec>* fitDirs, std::vector<Vec>* starts,
         std::vector<int64_t>* headings) {
    Vec p;
    int64_t heading = 0;
    for (const Sub& s : subs) {
        const double h = radians(heading);
        if (starts) starts->push_back(p);
        if (headings) headings->push_back(heading);
        if (!s.arc) {
            if (s.fit && fitDirs) fitDirs->push_back({std::cos(h), std::sin(h)});
            p.x += s.length * std::cos(h);
            p.y += s.length * std::sin(h);
        } else {
            const double h1 = radians(heading + s.turn);
            const Vec centre{p.x - s.radius * std::sin(h), p.y + s.radius * std::cos(h)};
            p = {centre.x + s.radius * std::sin(h1), centre.y - s.radius * std::cos(h1)};
            heading += s.turn;
        }
    }
    return p;
}

// A smooth step between knots: value and derivative (per unit of distance).
struct Knots {
    std::vector<double> at;    // distances, increasing, first 0, last the lap
    std::vector<double> value; // one per distance

    void eval(double d, double* v, double* slope) const {
        size_t i = 0;
        while (i + 2 < at.size() && d >= at[i + 1]) ++i;
        const double span = at[i + 1] - at[i];
        const double t = span > 0 ? std::clamp((d - at[i]) / span, 0.0, 1.0) : 0.0;
        const double delta = value[i + 1] - value[i];
        *v = value[i] + delta * (3 * t * t - 2 * t * t * t);
        *slope = span > 0 ? delta * (6 * t - 6 * t * t) / span : 0.0;
    }
};

int32_t toWord(double v) {
    return static_cast<int32_t>(std::llround(v));
}

struct Layout {
    double w = 0; // road half width, units
    int side = 0; // pit side
    // Laterals given on the pit side's axis (positive towards the pit lane).
    int32_t at(double q) const { return toWord(q * side); }
};

void addStrips(const Layout& l, Pit pit, TrackGeometry* g, TrackSection* s) {
    const double f = kFoot;
    const double w = l.w;
    struct Interval {
        double lo, hi;
        int32_t code;
    };
    std::vector<Interval> q = {{-(w + kGrassWidth * f), -(w + kKerbWidth * f), kGrass},
                               {-(w + kKerbWidth * f), -w, kKerb},
                               {-w, w, kRoad},
                               {w, w + kKerbWidth * f, kKerb}};
    if (pit == Pit::None) {
        q.push_back({w + kKerbWidth * f, w + kPitSideWall * f, kGrass});
    } else {
        q.push_back({w + kKerbWidth * f, w + kPitLaneEdge * f, kConcrete});
        q.push_back({w + kPitLaneEdge * f, w + kPitLaneFar * f, kPitLane});
        q.push_back({w + kPitLaneFar * f, w + kPitSideWall * f, kConcrete});
    }
    std::vector<std::pair<int32_t, int32_t>> strips; // start lateral, code
    for (const Interval& i : q) strips.emplace_back(std::min(l.at(i.lo), l.at(i.hi)), i.code);
    std::sort(strips.begin(), strips.end());
    s->stripIndex = static_cast<int32_t>(g->strips.size());
    s->stripCount = static_cast<int32_t>(strips.size());
    for (const auto& [start, code] : strips) g->strips.push_back({start, start, code});

    std::vector<int32_t> walls = {l.at(-(w + kGrassWidth * f)), l.at(w + kPitSideWall * f)};
    if (pit == Pit::Boxes) walls.push_back(l.at(w + kPitRoadWall * f));
    std::sort(walls.begin(), walls.end());
    for (int32_t wall : walls) s->walls.push_back({wall, wall});
}

// The pit area's eleven values, in the order of the information file.
struct PitArea {
    int32_t wall = 0, entry = 0, laneStart = 0, laneEnd = 0, firstBox = 0, lastBox = 0;
    int32_t lane = 0, boxes = 0, exit = 0, laneEdge = 0;
};

double wrapDistance(double d, double lap) {
    d = std::fmod(d, lap);
    return d < 0 ? d + lap : d;
}

// Distance from a to b going forwards round the lap.
double ahead(double a, double b, double lap) {
    return wrapDistance(b - a, lap);
}

struct Built {
    Description d;
    Layout layout;
    std::vector<Sub> subs;
    std::vector<double> starts; // section start distances
    double lap = 0;
    PitArea pit;
    int32_t lapMs = 0;
};

bool findPit(Built* b, std::string* error) {
    const double lap = b->lap;
    // Runs of pit pieces, in lap order, starting from the entry.
    int entry = -1;
    int exit = -1;
    for (size_t i = 0; i < b->subs.size(); ++i) {
        const Pit p = b->d.pieces[static_cast<size_t>(b->subs[i].piece)].pit;
        if (p == Pit::Entry && entry < 0) entry = static_cast<int>(i);
        if (p == Pit::Exit) exit = static_cast<int>(i);
    }
    if (entry < 0 || exit < 0)
        return fail(error, 0, "the pit lane needs a pitentry and a pitexit straight");
    const auto startOf = [&](int i) { return b->starts[static_cast<size_t>(i)]; };
    const auto endOf = [&](int i) {
        return b->starts[static_cast<size_t>(i)] + b->subs[static_cast<size_t>(i)].length;
    };
    // The boxes: the pit straights from the entry's end to the exit's start.
    const double boxesFrom = endOf(entry);
    const double boxesTo = startOf(exit);
    const double span = ahead(boxesFrom, boxesTo, lap);
    if (span <= 2 * kBoxSpacing || span > lap / 2)
        return fail(error, 0, "the pit straights are too short or too long");
    const int boxes = std::min(kMaxBoxes, static_cast<int>((span - 2 * kBoxMargin) / kBoxSpacing) + 1);
    const double f = kFoot;
    const double w = b->layout.w;
    PitArea& p = b->pit;
    p.wall = b->layout.at(w + kPitBoxLine * f);
    p.entry = toWord(startOf(entry));
    p.laneStart = toWord(wrapDistance(boxesFrom, lap));
    p.laneEnd = toWord(wrapDistance(boxesTo, lap));
    p.firstBox = toWord(wrapDistance(boxesFrom + kBoxMargin, lap));
    p.lastBox = toWord(wrapDistance(boxesFrom + kBoxMargin + (boxes - 1) * kBoxSpacing, lap));
    p.lane = b->layout.at(w + kPitLineOffset * f);
    p.boxes = boxes;
    p.exit = toWord(wrapDistance(endOf(exit), lap));
    p.laneEdge = b->layout.at(w + kPitLaneEdge * f);
    return true;
}

bool buildLayout(Built* b, std::string* error) {
    const Description& d = b->d;
    // Pieces to sections.
    int fits = 0;
    for (size_t i = 0; i < d.pieces.size(); ++i) {
        const Piece& p = d.pieces[i];
        if (!p.turn) {
            Sub s;
            s.piece = static_cast<int>(i);
            s.length = p.length * kFoot;
            s.fit = p.length < 0;
            fits += s.fit;
            b->subs.push_back(s);
            continue;
        }
        for (int k = 0; k < kEaseArcs; ++k) {
            Sub s;
            s.piece = static_cast<int>(i);
            s.arc = true;
            s.turn = evenAngle(p.angle * kEaseShare[k]);
            s.radius = (p.angle > 0 ? 1 : -1) * p.radius * kEaseRadius[k] * kFoot;
            s.bank0 = kEaseBank[k];
            b->subs.push_back(s);
        }
    }
    if (fits != 0 && fits != 2)
        return fail(error, 0, "either no straight or exactly two are \"fit\"");

    // The turns must add up to one full turn exactly.
    int64_t total = 0;
    Sub* largest = nullptr;
    for (Sub& s : b->subs) {
        total += s.turn;
        if (s.arc && (!largest || std::llabs(s.turn) > std::llabs(largest->turn))) largest = &s;
    }
    const int64_t full = total >= 0 ? static_cast<int64_t>(kTurn) : -static_cast<int64_t>(kTurn);
    if (!largest || std::llabs(full - total) > kTurnSlack)
        return fail(error, 0,
                    "the turns add up to " + std::to_string(total / kTurn * kDegreesPerTurn) +
                        " degrees, not 360");
    largest->turn += full - total;

    // Close the lap through the fitted straights.
    std::vector<Vec> dirs;
    for (Sub& s : b->subs) {
        if (s.fit) s.length = 0;
    }
    const Vec open = walk(b->subs, &dirs, nullptr, nullptr);
    if (fits == 2) {
        const double det = dirs[0].x * dirs[1].y - dirs[0].y * dirs[1].x;
        if (std::fabs(det) < kParallel) return fail(error, 0, "the two fitted straights are parallel");
        const double l1 = (-open.x * dirs[1].y + open.y * dirs[1].x) / det;
        const double l2 = (-dirs[0].x * open.y + dirs[0].y * open.x) / det;
        if (l1 <= kFoot * kMinFitted || l2 <= kFoot * kMinFitted)
            return fail(error, 0, "the fitted straights would be too short");
        int n = 0;
        for (Sub& s : b->subs) {
            if (s.fit) s.length = n++ == 0 ? l1 : l2;
        }
    }
    for (Sub& s : b->subs) {
        if (!s.arc)
            s.length = std::round(s.length);
        else
            s.length = std::round(std::fabs(s.radius * radians(s.turn)));
    }
    const Vec end = walk(b->subs, nullptr, nullptr, nullptr);
    if (std::hypot(end.x, end.y) > kCloseTolerance) return fail(error, 0, "the lap does not close");

    double at = 0;
    for (const Sub& s : b->subs) {
        b->starts.push_back(at);
        at += s.length;
    }
    b->lap = at;
    if (b->lap >= kMaxLap) return fail(error, 0, "the lap is too long");
    double rise = 0;
    for (const Piece& p : d.pieces) rise += p.rise;
    if (std::fabs(rise) > kRiseTolerance) return fail(error, 0, "the rises do not add up to 0");
    return findPit(b, error);
}

void buildGeometry(const Built& b, TrackGeometry* g) {
    const Layout& l = b.layout;
    const double f = kFoot;
    const double w = l.w;
    std::vector<int32_t> h = {l.at(-(w + kKerbWidth * f)), l.at(-w), 0, l.at(w), l.at(w + kPitLaneEdge * f),
                              l.at(w + kPitLaneFar * f)};
    std::sort(h.begin(), h.end());
    g->bandCount = static_cast<int32_t>(h.size());
    std::copy(h.begin(), h.end(), g->boundaries);
    for (size_t k = h.size(); k < kTrackMaxBands; ++k) g->boundaries[k] = h.back();
    g->lapLength = toWord(b.lap);

    // Height profiles: elevation over each piece, banking over each section.
    Knots elevation;
    Knots bank;
    double height = 0;
    for (size_t i = 0; i < b.subs.size(); ++i) {
        const Sub& s = b.subs[i];
        const Piece& p = b.d.pieces[static_cast<size_t>(s.piece)];
        const double slope = -(p.angle > 0 ? 1 : -1) * std::tan(p.bank * kTwoPi / kDegreesPerTurn);
        if (i == 0 || b.subs[i - 1].piece != s.piece) {
            elevation.at.push_back(b.starts[i]);
            elevation.value.push_back(height);
            height += p.rise * kFoot;
        }
        bank.at.push_back(b.starts[i]);
        // Each easement ends at the share the next one starts with.
        bank.value.push_back(s.arc ? s.bank0 * slope : 0.0);
    }
    elevation.at.push_back(b.lap);
    elevation.value.push_back(0);
    bank.at.push_back(b.lap);
    bank.value.push_back(0);

    std::vector<Vec> starts;
    std::vector<int64_t> headings;
    walk(b.subs, nullptr, &starts, &headings);
    for (size_t i = 0; i < b.subs.size(); ++i) {
        const Sub& sub = b.subs[i];
        TrackSection s{};
        s.kind = sub.arc ? kTrackArc : kTrackStraight;
        s.start = toWord(b.starts[i]);
        s.length = toWord(sub.length);
        s.heading = static_cast<uint32_t>(static_cast<uint64_t>(headings[i]));
        const double hd = radians(headings[i]);
        const Vec p0 = starts[i];
        const Vec across{-std::sin(hd), std::cos(hd)};
        if (!sub.arc) {
            s.alongX = toWord(std::cos(hd) * kFxOne30);
            s.alongY = toWord(std::sin(hd) * kFxOne30);
            s.acrossX = toWord(across.x * kFxOne30);
            s.acrossY = toWord(across.y * kFxOne30);
            const int64_t sq = int64_t{s.alongX} * s.alongX + int64_t{s.alongY} * s.alongY;
            s.scale = static_cast<int32_t>(sq >> 30);
        } else {
            s.centreX = toWord(p0.x + sub.radius * across.x);
            s.centreY = toWord(p0.y + sub.radius * across.y);
            s.halfTurn = static_cast<int32_t>(sub.turn / 2);
            s.radius = toWord(sub.radius);
        }
        s.bandIndex = static_cast<int32_t>(g->bands.size());
        const double d0 = b.starts[i];
        const double d1 = d0 + sub.length;
        for (int32_t hk : h) {
            // Hermite cubic in t from the heights and slopes at both ends.
            const auto heightAt = [&](double d, double* z, double* dz) {
                double e, es, v, vs;
                elevation.eval(d, &e, &es);
                bank.eval(d, &v, &vs);
                *z = e + v * hk;
                *dz = (es + vs * hk) * sub.length;
            };
            double z0, m0, z1, m1;
            heightAt(d0, &z0, &m0);
            heightAt(d1, &z1, &m1);
            TrackBand band{};
            band.c3 = toWord(z0);
            band.c2 = toWord(m0);
            band.c1 = toWord(3 * (z1 - z0) - 2 * m0 - m1);
            band.c0 = toWord(2 * (z0 - z1) + m0 + m1);
            band.d0 = 3 * band.c0;
            band.d1 = 2 * band.c1;
            if (!sub.arc) {
                band.x = toWord(p0.x + hk * across.x);
                band.y = toWord(p0.y + hk * across.y);
            } else {
                band.x = toWord(sub.radius - hk);
            }
            g->bands.push_back(band);
        }
        s.refLateral = s.refLateralEnd = 0;
        addStrips(l, b.d.pieces[static_cast<size_t>(sub.piece)].pit, g, &s);
        g->sections.push_back(s);
    }
}

// Signed curvature (1/units, positive to the left) of the centre line at d.
double curvatureAt(const Built& b, double d) {
    d = wrapDistance(d, b.lap);
    const auto it = std::upper_bound(b.starts.begin(), b.starts.end(), d);
    const Sub& s = b.subs[static_cast<size_t>(it - b.starts.begin() - 1)];
    return s.arc ? 1.0 / s.radius : 0.0;
}

double smoothedCurvature(const Built& b, double d, double half) {
    const double step = kWindowStep;
    double sum = 0;
    double weights = 0;
    for (double x = -half; x <= half; x += step) {
        const double wgt = 1.0 - std::fabs(x) / (half + step);
        sum += wgt * curvatureAt(b, d + x);
        weights += wgt;
    }
    return sum / weights;
}

// Speeds along a line: the corner limit from the curvature, then braking
// backwards and accelerating forwards round the lap.
std::vector<double> lineSpeeds(const Built& b, const std::vector<double>& cornerCap) {
    const size_t n = cornerCap.size();
    std::vector<double> v = cornerCap;
    const double brake = kBrakeShare * b.d.grip * kG * kLineStep * 2;
    const double accel = kAccelG * kG * kLineStep * 2;
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t k = 0; k < 2 * n; ++k) {
            const size_t i = (2 * n - k) % n;
            const size_t next = (i + 1) % n;
            v[i] = std::min(v[i], std::sqrt(v[next] * v[next] + brake));
        }
        for (size_t k = 0; k < 2 * n; ++k) {
            const size_t i = (k + 1) % n;
            const size_t prev = k % n;
            v[i] = std::min(v[i], std::sqrt(v[prev] * v[prev] + accel));
        }
    }
    return v;
}

void buildLines(Built* b, Circuit* c) {
    const double lap = b->lap;
    const int32_t count = linePointCount(toWord(lap));
    // Samples round the lap (the lap is rarely a whole number of steps, so the
    // passes run on samples and the table reads them by distance).
    const size_t n = static_cast<size_t>(std::ceil(lap / kLineStep));
    const double w = b->layout.w;
    const double racingRoom = w - kRacingInset * kFoot;
    const double top = b->d.topSpeed * kMph;
    const double lateralGrip = b->d.grip * kG;
    std::vector<double> racingLat(n), cap(n);
    for (size_t i = 0; i < n; ++i) {
        const double d = i * kLineStep;
        const double wide = smoothedCurvature(*b, d, kLineWindow);
        racingLat[i] = std::clamp(wide * kRacingSwing * kFoot * racingRoom, -racingRoom, racingRoom);
        const double tight = std::fabs(smoothedCurvature(*b, d, kSpeedWindow));
        cap[i] = tight > 0 ? std::min(top, std::sqrt(lateralGrip / tight)) : top;
    }
    const std::vector<double> racing = lineSpeeds(*b, cap);

    // The pit line moves to the pit side of the road over the entry zone,
    // crosses into the pit lane along the entry straight, runs down the lane,
    // crosses back along the exit straight and rejoins the racing line over
    // the same distance after the exit. Each move is a smooth step.
    const PitArea& p = b->pit;
    const double zone = kPitEntryZone;
    const double edge = b->layout.at(w - kPitTurnInInset * kFoot);
    const auto step = [](double from, double to, double share) {
        share = std::clamp(share, 0.0, 1.0);
        return from + (to - from) * share * share * (3 - 2 * share);
    };
    std::vector<double> pitLat(n), pitCap(n);
    for (size_t i = 0; i < n; ++i) {
        const double d = i * kLineStep;
        const double sinceEntry = ahead(p.entry, d, lap);
        const bool inLane = sinceEntry <= ahead(p.entry, p.exit, lap);
        const double intoZone = ahead(d, p.entry, lap); // until the entry
        const double pastExit = ahead(p.exit, d, lap);
        double lateral = racingLat[i];
        if (inLane) {
            const double crossIn = ahead(p.entry, p.laneStart, lap);
            const double crossOut = ahead(p.laneEnd, p.exit, lap);
            const double untilExit = ahead(d, p.exit, lap);
            if (sinceEntry < crossIn)
                lateral = step(edge, p.lane, sinceEntry / crossIn);
            else if (untilExit < crossOut)
                lateral = step(edge, p.lane, untilExit / crossOut);
            else
                lateral = p.lane;
        } else if (intoZone < zone) {
            lateral = step(racingLat[i], edge, 1 - intoZone / zone);
        } else if (pastExit < zone) {
            lateral = step(racingLat[i], edge, 1 - pastExit / zone);
        }
        pitLat[i] = lateral;
        pitCap[i] = inLane ? kPitLaneSpeed : cap[i];
    }
    const std::vector<double> pit = lineSpeeds(*b, pitCap);

    const auto fill = [&](int line, auto&& pointAt) {
        std::vector<DrivingLinePoint>& points = c->lines[line];
        points.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            const size_t i = static_cast<size_t>(k) % n;
            DrivingLinePoint pt = pointAt(i);
            // A real line never reads as the default line.
            if (pt == kLineDefaultPoint) pt.speed += 1;
            points[static_cast<size_t>(k)] = pt;
        }
    };
    const auto point = [](double speed, double lateral) {
        return DrivingLinePoint{toWord(speed), 0, toWord(lateral)};
    };
    const double passRoom = w - kPassInset * kFoot;
    fill(kLineRace, [&](size_t i) { return point(racing[i], racingLat[i]); });
    fill(kLinePass1, [&](size_t i) {
        return point(racing[i] * kPassSpeedShare, std::clamp(racingLat[i] + kPassSpacing, -passRoom, passRoom));
    });
    fill(kLinePass2, [&](size_t i) {
        return point(racing[i] * kPassSpeedShare, std::clamp(racingLat[i] - kPassSpacing, -passRoom, passRoom));
    });
    fill(kLinePit, [&](size_t i) { return point(pit[i], pitLat[i]); });
    fill(kLinePace, [&](size_t i) { return point(std::min<double>(racing[i], kPaceSpeed), 0); });
    fill(kLineMinRace, [&](size_t i) { return point(racing[i], -(w - kRaceLimitInset * kFoot)); });
    fill(kLineMaxRace, [&](size_t i) { return point(racing[i], w - kRaceLimitInset * kFoot); });
    fill(kLineMinPanic, [&](size_t i) { return point(racing[i], -(w + kPanicBeyond * kFoot)); });
    fill(kLineMaxPanic, [&](size_t i) { return point(racing[i], w + kPanicBeyond * kFoot); });

    double ticks = 0;
    for (size_t i = 0; i < n; ++i) ticks += std::min(kLineStep, lap - i * kLineStep) / racing[i];
    b->lapMs = toWord(ticks * 1000.0 / 15.0);
}

std::string infoText(const Built& b) {
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    const PitArea& p = b.pit;
    for (const std::string& l : b.d.info) line(l);
    line("LENGT " + std::to_string(toWord(b.lap / 31680.0)));
    line("BLAP  " + std::to_string(b.lapMs));
    if (const Description::Grid& g = b.d.grid; g.perRow > 0) {
        std::string pace = "PACEA " + std::to_string(g.perRow) + " " + std::to_string(toWord(b.lap - g.behind * kFoot));
        for (double lane : g.lanes) pace += " " + std::to_string(toWord(lane * kFoot));
        line(pace);
    }
    std::string pit = "PIT  ";
    for (int32_t v : {p.wall, p.entry, p.laneStart, p.laneEnd, p.firstBox, p.lastBox, p.lane,
                      p.boxes, p.exit, p.laneEdge, 0})
        pit += " " + std::to_string(v);
    line(pit);
    return out;
}

std::string recordsText(const Built& b) {
    trackClearRecords();
    TrackRecords& r = trackRecords();
    for (const auto& [keyword, name] : b.d.records) {
        if (keyword == "FASTN") {
            trackSetRecordName(kRecordFastest, name.c_str());
            r.fastTime = toWord(b.lapMs * kRecordFastShare);
        } else {
            trackSetRecordName(kRecordQualifying, name.c_str());
            r.qualTime = toWord(b.lapMs * kRecordQualShare);
        }
    }
    std::string text = trackRecordsToText();
    trackClearRecords();
    return text;
}

} // namespace

bool circuitBuild(const std::string& description, Circuit* circuit, std::string* error) {
    Built b;
    if (!parse(description, &b.d, error)) return false;
    b.layout = {b.d.width * kFoot, b.d.pitSide};
    if (!buildLayout(&b, error)) return false;
    *circuit = Circuit{};
    circuit->folder = b.d.folder;
    circuit->roadHalfWidth = toWord(b.layout.w);
    circuit->pitSide = b.d.pitSide;
    for (size_t i = 0; i < b.subs.size(); ++i) {
        const Pit pit = b.d.pieces[static_cast<size_t>(b.subs[i].piece)].pit;
        if (pit != Pit::None)
            circuit->pitStraights.push_back({toWord(b.starts[i]),
                                             toWord(b.starts[i] + b.subs[i].length),
                                             pit == Pit::Boxes});
    }
    buildGeometry(b, &circuit->geometry);
    buildLines(&b, circuit);
    circuit->info = infoText(b);
    // The reference lap is the one a car drives; the lines' own time stands
    // in only while the car is measured.
    if (const int32_t driven = circuitDrivenLap(*circuit); driven > 0) {
        b.lapMs = driven;
        circuit->info = infoText(b);
    }
    circuit->records = recordsText(b);
    return true;
}

void circuitInstall(const Circuit& circuit) {
    trackListReset();
    trackReadInfoText(reinterpret_cast<const uint8_t*>(circuit.info.data()), circuit.info.size());
    trackInstallGeometry(circuit.geometry);
    for (int line = 0; line < kLineCount; ++line) {
        auto table = std::make_unique<DrivingLineTable>();
        table->points = circuit.lines[line];
        lineInstall(line, std::move(table));
    }
}

void circuitUninstall() {
    lineFreeAll();
    trackFreeGeometry();
    trackListReset();
}

bool circuitWrite(const Circuit& c, const std::string& root, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(root) / "TRACKS" / c.folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail(error, 0, "cannot create " + dir.string() + ": " + ec.message());
    const auto put = [&](const std::string& name, const void* data, size_t size) {
        std::string why;
        if (outFileSave((dir / name).string(), std::span(static_cast<const uint8_t*>(data), size),
                        &why))
            return true;
        return fail(error, 0, "cannot write " + (dir / name).string() + ": " + why);
    };
    const std::vector<uint8_t> trk = trackEncodeGeometry(c.geometry);
    if (!put(c.folder + ".trk", trk.data(), trk.size())) return false;
    for (int i = 0; i < kLineCount; ++i) {
        const std::vector<uint8_t> lp = lineEncodeTable(c.lines[i]);
        if (!put(kLineFileNames[i], lp.data(), lp.size())) return false;
    }
    return put(c.folder + ".txt", c.info.data(), c.info.size()) &&
           put("records.txt", c.records.data(), c.records.size());
}

bool circuitWriteAll(const std::string& descriptions, const std::string& root, std::string* error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(descriptions, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    if (ec || files.empty()) return fail(error, 0, "no circuit descriptions in " + descriptions);
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        Circuit circuit;
        if (!circuitBuild(text, &circuit, error) || !circuitWrite(circuit, root, error)) {
            *error = file.filename().string() + ": " + *error;
            return false;
        }
    }
    return true;
}

int mkdataCircuits(const MkdataPaths& paths, std::FILE* err) {
    std::string error;
    if (circuitWriteAll(paths.circuits, paths.home, &error)) return 0;
    std::fprintf(err, "mkdata: %s\n", error.c_str());
    return 1;
}
