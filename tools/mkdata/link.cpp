// The link's files in the home folder: the modem definitions "modems.cfg"
// (three models), the Default connection "lastdial.md1" (a direct cable on
// COM1 at 28800 bit/s) and two connection entries, "CABLE.mdl" (the same
// cable) and "FRIEND.mdl" (a modem that dials a number). Each is written by
// the game's own writers (multiplayer/profiles.h) from the connection
// settings, through the file layer with the home tree as drive C.
#include "tools/mkdata/mkdata.h"

#include "multiplayer/profiles.h"
#include "multiplayer/serial.h"
#include "platform/fs/dosfs.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"

#include <cstdio>

namespace {

constexpr int kDriveC = 2;

struct Model {
    const char* name;
    const char* init;
    const char* prefix;
    int32_t baud;
};

constexpr Model kModels[] = {
    {"Standard 28800 modem", "ATZ^M", "ATDT", 28800},
    {"Pulse-dial 14400 modem", "AT&F^M", "ATDP", 14400},
    {"Fast 38400 modem", "AT&F1E0V1^M", "ATDT", 38400},
};

ConnectionSettings cable() {
    ConnectionSettings s;
    s.kind = kLinkDirect;
    s.speedIndex = 3;
    s.baud = 28800;
    connSetText(s.description, "Direct cable on COM1");
    connSetText(s.prefix, "ATDT");
    connSetText(s.suffix, "^M");
    connSetText(s.answer, "ATA^M");
    connSetText(s.hangUp, "ATH0^M");
    return s;
}

ConnectionSettings modem() {
    ConnectionSettings s = cable();
    s.kind = kLinkModem;
    s.portIndex = 1;
    s.portBase = 0x2F8;
    connSetText(s.description, "A friend across town");
    connSetText(s.number, "555-0123");
    return s;
}

int writeFiles(std::FILE* err) {
    for (const Model& m : kModels) {
        ConnectionSettings s = cable();
        connSetText(s.init, m.init);
        connSetText(s.prefix, m.prefix);
        s.baud = m.baud;
        connectionSettings() = s;
        if (AppendModemDefinition(m.name) != 1) {
            std::fprintf(err, "mkdata: modems.cfg: not written\n");
            return 1;
        }
    }
    const struct {
        const char* name;
        ConnectionSettings settings;
    } entries[] = {{"lastdial.md1", cable()}, {"CABLE", cable()}, {"FRIEND", modem()}};
    for (const auto& e : entries) {
        connectionSettings() = e.settings;
        if (mdlSave(e.name) != 1) {
            std::fprintf(err, "mkdata: the connection entry %s was not written\n", e.name);
            return 1;
        }
    }
    return 0;
}

void resetLayers() {
    fileReset();
    libReset();
    osReset();
    fsReset();
    errClear();
}

} // namespace

int mkdataLink(const MkdataPaths& paths, std::FILE* err) {
    resetLayers();
    fsMapDrive(kDriveC, paths.home);
    int result = 1;
    if (!fsSetCurrentDrive(kDriveC) || libInit() != 0)
        std::fprintf(err, "mkdata: %s: the file layer cannot start there\n", paths.home.c_str());
    else
        result = writeFiles(err);
    connectionSettings() = ConnectionSettings{};
    resetLayers();
    return result;
}
