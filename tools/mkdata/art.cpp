// Writes the generated art into the home tree: for every circuit described
// in the descriptions folder its object, sky, horizon and textures in
// TRACKS/<folder>/, and the car body, the car set and its paints in
// CARS/CARS95/.
#include "tools/mkdata/art.h"

#include "shell/carpaintset.h"

#include "support/outfile.h"
#include "tools/mkdata/circuit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Generates the game's art and writes it into the home tree: first one set of files per circuit
// description, then the car files. Each object or texture is built in memory, encoded, and passed
// to writeFile, which makes the parent folder, saves the bytes and reports a failure on err. The
// first failure stops further writing, and files written before it stay in place.
bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::FILE* err) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string why;
    if (outFileSave(path.string(), bytes, &why)) return true;
    std::fprintf(err, "mkdata: %s: %s\n", path.c_str(), why.c_str());
    return false;
}

// The folder name serves twice, as the directory and as the name of the circuit object: a folder
// NAME gets TRACKS/NAME/NAME.3DO.
bool writeCircuitArt(const CircuitArt& art, const fs::path& home, std::FILE* err) {
    const fs::path dir = home / "TRACKS" / art.folder;
    bool ok = writeFile(dir / (art.folder + ".3DO"), objEncodeFile(art.track), err) &&
              writeFile(dir / "SKY.3DO", objEncodeFile(art.sky), err) &&
              writeFile(dir / "HORIZ.3DO", objEncodeFile(art.horizon), err);
    for (const NamedTexture& t : art.textures)
        ok = ok && writeFile(dir / (t.name + ".MIP"), mipEncode(t.texture), err);
    return ok;
}

} // namespace

int mkdataArt(const MkdataPaths& paths, std::FILE* err) {
    const std::string& home = paths.home;
    std::vector<fs::path> descriptions;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened yields no entries instead of an
    // exception; the car files are then still written.
    for (const auto& entry : fs::directory_iterator(paths.circuits, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            descriptions.push_back(entry.path());
    // Directory order is unspecified, so sorting makes the order of writing, and the first error
    // reported, the same on each run.
    std::sort(descriptions.begin(), descriptions.end());
    for (const fs::path& path : descriptions) {
        std::ifstream in(path);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        Circuit circuit;
        std::string error;
        if (!circuitBuild(text, &circuit, &error)) {
            std::fprintf(err, "mkdata: %s: %s\n", path.filename().c_str(), error.c_str());
            return 1;
        }
        if (!writeCircuitArt(artBuildCircuit(circuit), home, err)) return 1;
    }
    const fs::path cars = fs::path(home) / "CARS" / "CARS95";
    bool ok = writeFile(cars / "ROADCAR.3DO", objEncodeFile(artCarBody()), err) &&
              writeFile(cars / "CARS.3DO", objEncodeFile(artCarSet()), err) &&
              writeFile(cars / "PACECAR.3DO", objEncodeFile(artPaceCar()), err);
    // Each car: its paint and its object member with the panel colour table.
    const std::vector<NamedTexture> paints = artCarPaints();
    const std::vector<MkdataDriverCar> drivers = mkdataDriverCars();
    // paints and drivers are matched by index, so drivers needs at least as many entries as
    // paints, in the same order. Once ok is false the remaining rounds write nothing.
    for (size_t i = 0; i < paints.size(); ++i)
        ok = ok && writeFile(cars / (paints[i].name + ".MIP"), mipEncode(paints[i].texture), err) &&
             writeFile(cars / (paints[i].name + ".3DO"), carSetCarObject(artCarColours(drivers[i].team)), err);
    return ok ? 0 : 1;
}
