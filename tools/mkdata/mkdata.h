// mkdata - the sample data generator: writes the game's home tree in the
// game's own formats (see mkdata.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The folders of a run: the home tree it writes and the circuit descriptions
// ("*.txt", tools/circuits in the source tree) it reads.
struct MkdataPaths {
    std::string home;
    std::string circuits;
};

// Writes the data set as the folder paths.home: built beside it and renamed
// into place when complete. An existing folder must hold only what an earlier
// run made there, unchanged, unless force. 0, or 1 after reporting on err
// what failed (the folder is then as it was).
int mkdataRun(const MkdataPaths& paths, std::FILE* err, bool force = false);

// The parts of the data set. Each writes into the home tree at paths.home (a
// host folder that exists) and returns 0, or 1 after reporting on err.
int mkdataHome(const MkdataPaths& paths, std::FILE* err);
// The circuits under TRACKS, one for each description in paths.circuits.
int mkdataCircuits(const MkdataPaths& paths, std::FILE* err);
// The SOUND folder: the loops, the effects and the voice clips.
int mkdataSounds(const MkdataPaths& paths, std::FILE* err);
// The season's calendar in the home folder (after the circuits).
int mkdataCalendar(const MkdataPaths& paths, std::FILE* err);
// The car set CARS\CARS95: its drivers file.
int mkdataCarSet(const MkdataPaths& paths, std::FILE* err);
// The models and paints of CARS95 packed into CARS95.DAT, each set with its
// description, and a second set, CARS94, of the same cars.
int mkdataCarSetArchive(const MkdataPaths& paths, std::FILE* err);
// The text of that drivers file, as the roster writes it.
std::string mkdataDriversText();
// Each driver's team (0-9) and car number, in the file's order after the
// pace car's line (the driver of slot i + 1).
struct MkdataDriverCar {
    int32_t team;
    int32_t number;
};
std::vector<MkdataDriverCar> mkdataDriverCars();
// Each circuit's default.st1 (after the circuits).
int mkdataSetups(const MkdataPaths& paths, std::FILE* err);
// Each circuit's camera files F.cam and F.scr (after the circuits).
int mkdataCameras(const MkdataPaths& paths, std::FILE* err);
// The pictures of the front end's controls (frontend/art.h).
int mkdataFrontendArt(const MkdataPaths& paths, std::FILE* err);
// The end-of-race scenes' pictures, sprites and lettering in OBJS/ (the
// names presentation/endscene.h gives, both layouts, both track-type forms).
int mkdataSceneArt(const MkdataPaths& paths, std::FILE* err);
// The title picture hcopy.pcx (640x480) and copy.pcx (320x200) in the home folder.
int mkdataTitleArt(const MkdataPaths& paths, std::FILE* err);
// The particles' objects in EFFECTS/ (smoke, dust, flame, sparks).
int mkdataEffectsArt(const MkdataPaths& paths, std::FILE* err);
// The pit crew OBJS/PITS.3DO.
int mkdataPitCrewArt(const MkdataPaths& paths, std::FILE* err);
int mkdataGarageArt(const MkdataPaths& paths, std::FILE* err);
// The link's modem definitions and connection entries in the home folder.
int mkdataLink(const MkdataPaths& paths, std::FILE* err);
// The intro's replay TRACKS/LAKEVIEW/intro.rp1: a lap of 12 computer cars,
// seeded, raced on the tree written so far (after everything else).
int mkdataIntroReplay(const MkdataPaths& paths, std::FILE* err);
