// The car set CARS95: its drivers file, written by the roster's own writer,
// the twelve wheels and the second body style (the cars themselves are the
// art's: CARS.3DO paints one car per driver in its team's colour).
//
// The pace car's line (slot 0, the pace car's slot in every session), then
// thirty-three invented drivers in ten teams, the first three of four
// drivers and the others of three, so that slot i drives car i of CARS.3DO. Each driver's pace
// sits on a ladder from well above the neutral 499 to well below it, and the
// four ability ranges are drawn around it, so a race has a real spread.
// Every name, team, town and maker here is made up.
#include "tools/mkdata/mkdata.h"

#include "graphics/assetfile.h"
#include "graphics/dlbuild.h"
#include "sim/roster.h"
#include "tools/datpack/datpack.h"
#include "tools/mkdata/art.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int kDrivers = 33;
constexpr int kTeamCount = 10;
constexpr int kBigTeams = 3; // of four drivers; the rest have three

int32_t teamOf(int i) {
    return i < 4 * kBigTeams ? i / 4 : kBigTeams + (i - 4 * kBigTeams) / 3;
}

const std::string kChassis[] = {"Arvel", "Brennik", "Cottamar"};
const std::string kEngines[] = {"Duskwerk", "Embarre", "Fennox"};
const std::string kTyres[] = {"Tarvik", "Quellon"};

const char* const kFirst[kDrivers] = {
    "Ansel", "Brio",  "Casimir", "Dorin",  "Elric",  "Fausto", "Gideon", "Hollis", "Ivo",
    "Jarek", "Kasen", "Lorcan",  "Matteo", "Niall",  "Osric",  "Pello",  "Quill",  "Rurik",
    "Soren", "Tavi",  "Ulmo",    "Varek",  "Wendel", "Xaver",  "Yorick", "Zeno",   "Aurel",
    "Bastin", "Cirro", "Dashel", "Emrys",  "Florin", "Garen"};
const char* const kLast[kDrivers] = {
    "Vellacourt", "Orlani",   "Kestwick", "Marrowby", "Dunhaven", "Silvetti", "Brackmoor",
    "Quenby",     "Tallor",   "Ravensel", "Ostrand",  "Pellucci", "Harrowgate", "Vintrell",
    "Corvane",    "Amberly",  "Lindqvar", "Trestini", "Mallory",  "Fenwright", "Gorsuch",
    "Halvorsk",   "Ibbetson", "Jarnholt", "Kellaway", "Lusardi",  "Morvent",  "Nesbury",
    "Oakhurst",   "Prandelli", "Rookwood", "Strand",   "Thornvale"};
const char* const kTeams[kTeamCount] = {
    "Blue Rock Racing", "Kestrel Motorsport", "Orchard Lane",    "Silver Fen Works",
    "Harbour Light",    "Tallow Speed",       "North Cairn",     "Redmere Racing",
    "Glasswater Team",  "Ironbridge Sport"};
const char* const kTowns[] = {"Port Kell", "Low Ford", "Ashby Cross", "Mirren", "Varrow Bay",
                              "Hollin",    "Dunmere",  "Greywater",   "Tollen"};
struct Country {
    const char* name;
    const char* code;
};
const Country kCountries[] = {{"Marrow", "MRW"}, {"Ostland", "OST"}, {"Velmar", "VEL"},
                              {"Kessia", "KES"}, {"Arvenna", "ARV"}};

RosterAbility around(int32_t centre, int32_t width) {
    return {centre - width / 2, centre + width - width / 2};
}

RosterDriver driver(int i) {
    RosterDriver d;
    // Numbers 1..33 in a shuffled order (7 and 33 share no factor).
    d.carNumber = (i * 7) % kDrivers + 1;
    d.chassis = i % 3;
    d.engine = teamOf(i) % 3;
    d.tyre = teamOf(i) % 2;
    // The pace ladder: 640 for the fastest down to 384 for the slowest.
    const int32_t pace = 640 - i * 8;
    d.ability[0] = around(pace, 40);
    d.ability[1] = around(pace, 30);
    d.ability[2] = around(pace + (i % 5) * 10 - 20, 60);
    d.ability[3] = around(pace - (i % 3) * 12 + 12, 50);
    d.name = std::string(kFirst[i]) + " " + kLast[i];
    d.nickname = std::string(kLast[i]).substr(0, kRosterNicknameMax);
    d.hometown = kTowns[i % std::size(kTowns)];
    const Country& c = kCountries[(i * 3) % std::size(kCountries)];
    d.country = c.name;
    d.countryCode = c.code;
    d.team = kTeams[teamOf(i)];
    return d;
}

bool writeObject(const std::filesystem::path& file, const ObjectFile& object) {
    const std::vector<uint8_t> bytes = objEncodeFile(object);
    std::ofstream out(file, std::ios::binary);
    return static_cast<bool>(out.write(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<std::streamsize>(bytes.size()))
                                 .flush());
}

// The twelve wheels, the second body style beside the road body, and the
// damaged bodies and piece sets of both styles.
bool writeModels(const std::filesystem::path& dir) {
    bool ok = true;
    for (const int maker : {0, 1})
        for (const bool rear : {false, true})
            for (int band = 0; band < 3; ++band)
                ok = ok && writeObject(dir / (std::string(1, "SMF"[band]) + (rear ? "REAR" : "FRONT") +
                                              (maker ? "F" : "") + ".3DO"),
                                       artCarWheel(rear, band, maker));
    ok = ok && writeObject(dir / "KESTCAR.3DO", artCarBody());
    for (const char* name : {"DROADCAR.3DO", "DKESTCAR.3DO"})
        ok = ok && writeObject(dir / name, artCarDamagedBody());
    for (const char* name : {"RPIECES.3DO", "PIECES.3DO"})
        ok = ok && writeObject(dir / name, artCarPieces());
    return ok;
}

// Slot 0 is the pace car's in every session, so its line comes first.
RosterDriver paceCarDriver() {
    RosterDriver d;
    d.name = "Pace Car";
    d.nickname = "Pace";
    d.hometown = "Port Kell";
    d.country = "Marrow";
    d.countryCode = "MRW";
    d.team = "Race Control";
    return d;
}

} // namespace

std::vector<MkdataDriverCar> mkdataDriverCars() {
    std::vector<MkdataDriverCar> cars;
    for (int i = 0; i < kDrivers; ++i) cars.push_back({teamOf(i), driver(i).carNumber});
    return cars;
}

std::string mkdataDriversText() {
    rosterReset();
    parseDriversLine("VERSN 1");
    rosterSetMakers(kMakerChassis, kChassis, static_cast<int>(std::size(kChassis)));
    rosterSetMakers(kMakerEngine, kEngines, static_cast<int>(std::size(kEngines)));
    rosterSetMakers(kMakerTyre, kTyres, static_cast<int>(std::size(kTyres)));
    rosterSetDriverCount(kDrivers + 1);
    rosterSetDriver(0, paceCarDriver());
    for (int i = 0; i < kDrivers; ++i) rosterSetDriver(i + 1, driver(i));
    std::string text = rosterDriversText();
    rosterReset();
    return text;
}

int mkdataCarSet(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path dir = std::filesystem::path(paths.home) / "CARS" / "CARS95";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string text = mkdataDriversText();
    std::ofstream out(dir / "DRIVERS.TXT", std::ios::binary);
    if (!ec) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (ec || !out.flush()) {
        std::fprintf(err, "mkdata: %s/DRIVERS.TXT: not written: %s\n", dir.c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        return 1;
    }
    if (!writeModels(dir)) {
        std::fprintf(err, "mkdata: %s: the car objects were not written\n", dir.c_str());
        return 1;
    }
    return 0;
}

int mkdataCarSetArchive(const MkdataPaths& paths, std::FILE* err) {
    namespace fs = std::filesystem;
    const fs::path cars = fs::path(paths.home) / "CARS";
    const fs::path dir = cars / "CARS95";
    // The models and paints go into the set's own archive, named after its
    // folder, so that a copied set carries its cars in one file.
    std::vector<fs::path> loose;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".3DO" || ext == ".MIP" || ext == ".PMP")) loose.push_back(entry.path());
    }
    std::sort(loose.begin(), loose.end());
    std::vector<DatMember> members;
    for (const fs::path& file : loose) {
        std::ifstream in(file, std::ios::binary);
        members.push_back({file.filename().string(), {std::istreambuf_iterator<char>(in), {}}});
    }
    if (ec || members.empty() || datpackWrite((dir / "CARS95.DAT").string(), members, err) != 0) {
        std::fprintf(err, "mkdata: %s/CARS95.DAT: not written\n", dir.c_str());
        return 1;
    }
    for (const fs::path& file : loose) fs::remove(file, ec);

    // A second set: the same cars a year earlier.
    const struct {
        const char* set;
        const char* description;
    } sets[] = {
        {"CARS95", "The 1995 field: thirty-three drivers in ten teams.\r\n"},
        {"CARS94", "The 1994 field: the same teams a season earlier.\r\n"},
    };
    for (const auto& set : sets) {
        const fs::path folder = cars / set.set;
        fs::create_directories(folder, ec);
        if (folder != dir) {
            fs::copy_file(dir / "CARS95.DAT", folder / (std::string(set.set) + ".DAT"),
                          fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::copy_file(dir / "DRIVERS.TXT", folder / "DRIVERS.TXT", fs::copy_options::overwrite_existing, ec);
        }
        std::ofstream out(folder / "DESCRIPT.TXT", std::ios::binary);
        out << set.description;
        if (ec || !out.flush()) {
            std::fprintf(err, "mkdata: %s: the car set was not written\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
