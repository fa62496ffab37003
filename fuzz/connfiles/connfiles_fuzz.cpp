// The connection entry and modem definition readers on arbitrary bytes,
// through the real file layer on a temporary home tree. Every text field
// read stays terminated inside its 81 bytes, the port index in 0..3, the
// kind in 0..3; and an entry saved from what was read reads back the same.
// The modem list and removal: a definition appended is listed last, and
// removing every block of a name leaves the other names as they were.
#include "multiplayer/profiles.h"
#include "multiplayer/serial.h"
#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "support/lib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string home;

void startHome() {
    char tmpl[] = "/tmp/fuzz-connfiles-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    home = tmpl;
    fsMapDrive(2, home);
    if (!fsSetCurrentDrive(2) || libInit() != 0) std::abort();
    winSetMessageBoxBackEnd([](const WinMessageBox&) { return 1; }); // quietly
    std::atexit([] { std::filesystem::remove_all(home); });
}

void checkFields(const ConnectionSettings& s) {
    for (const char* field : {s.init, s.prefix, s.number, s.ipxUser, s.description, s.answer, s.hangUp, s.suffix})
        if (std::memchr(field, '\0', kConnTextSize) == nullptr) std::abort();
    if (s.portIndex < 0 || s.portIndex > 3 || s.kind < 0 || s.kind > 3) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (startHome(), true);
    (void)started;
    std::ofstream(home + "/FUZZ.mdl", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::ofstream(home + "/modems.cfg", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    ConnectionSettings& s = connectionSettings();
    s = ConnectionSettings{};
    if (mdlLoad("FUZZ") != 1) std::abort();
    checkFields(s);
    // What was read, written and read again, is what was read.
    const ConnectionSettings first = s;
    if (mdlSave("AGAIN") != 1 || mdlLoad("AGAIN") != 1) std::abort();
    if (std::memcmp(first.description, s.description, kConnTextSize) != 0 ||
        std::memcmp(first.number, s.number, kConnTextSize) != 0 || first.portIndex != s.portIndex ||
        first.kind != s.kind)
        std::abort();
    modemLoadDefinition("x");
    checkFields(s);
    const size_t before = modemListNames().size();
    if (AppendModemDefinition("fuzz added") != 1) std::abort();
    std::vector<std::string> names = modemListNames();
    if (names.size() != before + 1 || names.back() != "fuzz added") std::abort();
    if (modemRemoveDefinition("fuzz added", true) != 1) std::abort();
    names.erase(std::remove(names.begin(), names.end(), "fuzz added"), names.end());
    if (modemListNames() != names) std::abort();
    return 0;
}
