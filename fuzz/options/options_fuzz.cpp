// The option file reader on arbitrary bytes, through the real file layer on a
// temporary home tree. Inputs whose first byte is even are cut or padded to
// the block's size so that most of them are accepted. A refused file leaves
// the defaults; an accepted one leaves every value in its range, and saving
// and loading it again changes nothing, down to the bytes.
#include "platform/fs/dosfs.h"
#include "sim/options.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string home;

void startHome() {
    char tmpl[] = "/tmp/fuzz-options-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    home = tmpl;
    fsMapDrive(2, home);
    if (!fsSetCurrentDrive(2) || libInit() != 0) std::abort();
    std::atexit([] { std::filesystem::remove_all(home); });
}

std::string fileBytes() {
    std::ifstream in(home + "/gameopts.cfg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Snapshot {
    std::vector<int32_t> values;
    std::string carSet;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    Snapshot s;
    for (int32_t id = 0; id < OPT_COUNT; ++id) s.values.push_back(getOption(0, id));
    for (int32_t i = 0; i < OPT_DETAIL_ITEMS; ++i) s.values.push_back(optDetailRank(i));
    s.values.push_back(optReplayMemoryKb());
    s.carSet = getOptionText(0, OPT_CAR_SET);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (home.empty()) startHome();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] % 2 == 0) bytes.resize(size_t(OPT_FILE_SIZE), '\0');
    std::ofstream(home + "/gameopts.cfg", std::ios::binary | std::ios::trunc) << bytes;

    optReset();
    const Snapshot defaults = snapshot();
    if (optLoadFile() != 0) {
        if (bytes.size() == size_t(OPT_FILE_SIZE) || !(snapshot() == defaults)) std::abort();
        return 0;
    }
    const Snapshot loaded = snapshot();
    if (loaded.values[OPT_CAR_COUNT] < 1 || loaded.values[OPT_CAR_COUNT] > 40) std::abort();
    if (loaded.values[OPT_ENGINES_HEARD] < 0 || loaded.values[OPT_ENGINES_HEARD] > 7) std::abort();
    if (loaded.values[OPT_SCREEN_MODE] < 0 || loaded.values[OPT_SCREEN_MODE] > 2) std::abort();
    if (loaded.carSet.size() >= size_t(OPT_PATH_SIZE)) std::abort();

    if (optSaveFile() != 0) std::abort();
    const std::string saved = fileBytes();
    optReset();
    if (optLoadFile() != 0 || !(snapshot() == loaded)) std::abort();
    if (optSaveFile() != 0 || fileBytes() != saved) std::abort();
    return 0;
}
