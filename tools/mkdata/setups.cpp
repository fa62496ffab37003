// Each circuit's default setup, "default.st1": the built-in setup as the
// setup record's own writer lays it out, named for the circuit's folder.
#include "tools/mkdata/mkdata.h"

#include "sim/setup.h"
#include "sim/setupfile.h"
#include "sim/tracklist.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The circuit's information file says it is a speedway.
bool isSpeedway(const std::filesystem::path& folder) {
    // The information file carries its folder's name, as in OVAL/OVAL.txt. If it can't be opened,
    // the text is empty.
    std::ifstream in(folder / (folder.filename().string() + ".txt"), std::ios::binary);
    const std::vector<char> text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The track information is shared state: clearing it first keeps the previous circuit's values
    // out of this answer, and the flag is copied before the second clearing wipes it.
    trackInfoDefaults();
    trackReadInfoText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const bool speedway = trackInfo().speedway != 0;
    trackInfoDefaults();
    return speedway;
}

CarSetup speedwaySetup() {
    // Only wings and tyre pressures change; everything else, fuel included, keeps its built-in
    // value.
    CarSetup s = setupDefaults();
    s.wing[0] = 600;
    s.wing[1] = 900;
    s.pressure[kCornerLF] = s.pressure[kCornerLR] = 32;
    s.pressure[kCornerRF] = s.pressure[kCornerRR] = 36;
    return s;
}

} // namespace

int mkdataSetups(const MkdataPaths& paths, std::FILE* err) {
    // With an error code, a folder that can't be opened gives an empty loop instead of an
    // exception, and the check after the loop reports it.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(paths.home) / "TRACKS", ec)) {
        if (!entry.is_directory()) continue;
        SetupRecord record = setupRecordOf(isSpeedway(entry.path()) ? speedwaySetup() : setupDefaults());
        const std::string folder = entry.path().filename().string();
        std::snprintf(record.comment, sizeof record.comment, "Default setup");
        std::snprintf(record.trackName, sizeof record.trackName, "%s", folder.c_str());
        uint8_t bytes[kSetupRecordBytes];
        setupRecordToBytes(record, bytes);
        const std::filesystem::path file = entry.path() / "default.st1";
        std::ofstream out(file, std::ios::binary);
        // Flushing here brings out errors that buffering would hide until the stream closes. The
        // first failure ends the run, leaving setups already written in place.
        if (!out.write(reinterpret_cast<const char*>(bytes), sizeof bytes).flush()) {
            std::fprintf(err, "mkdata: %s: not written\n", file.c_str());
            return 1;
        }
    }
    if (ec) {
        std::fprintf(err, "mkdata: %s/TRACKS: %s\n", paths.home.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
