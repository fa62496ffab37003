// The main window's File New, Open, Save and Save As, and the saved game
// named on the command line.
//
// A saved race or season is written and read by the saved-game container
// over the race's module table (a season's area rides in module 0). Its first module, the session block, names the
// circuit, the field and the weekend's type and phase; the container's
// restore checks every module against the circuit and field now loaded
// before it changes anything. So Open first reads the block alone, selects
// and loads the circuit it names, and only then restores the whole file;
// the shell takes the file's type and phase once the restore succeeded.
#include "shell/fileops.h"

#include "platform/fs/dosfs.h"
#include "shell/closing.h"
#include "shell/gametrace.h"
#include "shell/mainwin.h"
#include "shell/opensavedlg.h"
#include "shell/savedesc.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/savegame.h"
#include "sim/savemodules.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/packing.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>

std::optional<SavedGameHead> SavedGameHeadOf(std::span<const uint8_t, kSessionBlockBytes> block,
                                             int32_t tracks) {
    SavedGameHead head;
    head.gameType = packGetI32(block.data() + kBlockGameType);
    head.phase = packGetI32(block.data() + kBlockPhase);
    head.track = packGetI32(block.data() + kBlockTrackIndex);
    if (head.gameType != kGameSingleRace && head.gameType != kGameChampionship) return std::nullopt;
    if (head.phase < 0 || head.phase > kShellPhaseRaceOver) return std::nullopt;
    if (head.track < 0 || head.track >= tracks) return std::nullopt;
    return head;
}

std::string GamePathOf(const std::string& hostPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path host(hostPath);
    const fs::path folder = fs::weakly_canonical(host.parent_path(), ec);
    if (ec || host.filename().empty() || !fs::is_directory(folder)) return {};
    auto below = [](const fs::path& root, const fs::path& path) -> std::optional<std::string> {
        const fs::path rest = path.lexically_relative(root);
        if (rest.empty() || *rest.begin() == "..") return std::nullopt;
        return rest == "." ? std::string() : rest.string();
    };
    // The drive that reaches files outside the others, once one is needed.
    static int outsideDrive = -1;
    int freeDrive = outsideDrive;
    for (int drive = 0; drive < 26; ++drive) {
        std::string root;
        if (drive == outsideDrive) continue;
        if (!fsResolve(std::string(1, char('A' + drive)) + ":\\", false, root)) {
            if (outsideDrive < 0 && drive > 2) freeDrive = drive;
            continue;
        }
        const fs::path real = fs::weakly_canonical(root, ec);
        if (ec) continue;
        if (const auto rest = below(real, folder)) {
            std::string dos = std::string(1, char('A' + drive)) + ":\\" + *rest;
            if (!rest->empty()) dos += '\\';
            dos += host.filename().string();
            for (char& c : dos)
                if (c == '/') c = '\\';
            return dos;
        }
    }
    // A file outside every drive: its folder becomes that drive.
    if (freeDrive < 0) return {};
    outsideDrive = freeDrive;
    fsMapDrive(freeDrive, folder.string());
    return std::string(1, char('A' + freeDrive)) + ":\\" + host.filename().string();
}

std::string SavedGameName(const std::string& chosen, const char* extension) {
    const size_t slash = chosen.find_last_of('/');
    const size_t dot = chosen.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string ext = chosen.substr(dot + 1);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == "rac" || ext == "cmp") return chosen;
        // A trailing '.' gives way to the extension.
        if (ext.empty()) return chosen + extension;
    }
    return chosen + "." + extension;
}

namespace {

// The block of the file read by the block-only table.
uint8_t peekedBlock[kSessionBlockBytes];

int32_t keepBlock(int mode, int32_t, uint8_t* bytes) {
    if (!SavedGameHeadOf(std::span<const uint8_t, kSessionBlockBytes>(bytes, kSessionBlockBytes), trackCount()))
        return 1;
    if (mode == kSaveRestore) std::memcpy(peekedBlock, bytes, kSessionBlockBytes);
    return 0;
}

constexpr SaveModule kBlockOnly[] = {saveBytesModule<kSessionBlockBytes, keepBlock>};

// The car-count option a session block was saved with.
int32_t blockCarCountOption(const uint8_t* block) {
    for (int i = 0; i < kSessionBlockOptions; ++i)
        if (kSessionBlockOptionIds[i] == OPT_CAR_COUNT) return packGetI32(block + kBlockOptions + 4 * i);
    return 0;
}

// The game's table: the race's, whose display modules stay empty.
void useGameModules() { saveSetModules(raceSaveModules()); }

} // namespace

QString SavedFolder() {
    std::string host;
    if (!fsResolve(std::string(libHomeDir()) + "\\SAVED", false, host) &&
        !fsResolve(libHomeDir(), false, host))
        return {};
    return QString::fromStdString(host);
}

void torvaWindow::CmFileNew() {
    if (!querySaveGame()) return;
    race_.rollWeather();
    refreshTrackInfo();
    flow_.ResetWeekend();
    gameUnsaved = false;
    // A new game of a championship is a new season.
    if (flow_.GetGameType() == kGameChampionship && NewSeason()) gameUnsaved = false;
}

void torvaWindow::CmFileOpen() { OpenWithSaveOffer({}); }

void torvaWindow::OpenWithSaveOffer(const std::string& hostPath) {
    // A race handed over by another copy while a session runs (its frames
    // pump the events) would change the weekend under it: it is not taken.
    if (racing_ || flow_.ChildOpen()) return;
    const bool unsaved = gameUnsaved;
    const uint32_t saves = saves_;
    if (!querySaveGame()) return;
    // The dialog opens the file it is given and stays open when it is refused.
    const bool opened = !hostPath.empty()
                            ? OpenSavedGame(hostPath)
                            : torvaOpenSaveDlg(this, SavedGameDialog::open, flow_.GetGameType(), flow_.SavedGamePath(),
                                               [this](const std::string& path) { return OpenSavedGame(path); })
                                      .Execute() == IDOK;
    if (opened) return;
    // No to the save offer gave the weekend up only for a game that opened.
    if (unsaved && saves == saves_) gameUnsaved = true;
}

bool torvaWindow::CmFileSave() {
    if (flow_.SavedGamePath().empty()) return CmFileSaveAs();
    return WriteSavedGame(flow_.SavedGamePath());
}

bool torvaWindow::CmFileSaveAs() {
    return torvaOpenSaveDlg(this, SavedGameDialog::saveAs, flow_.GetGameType(), flow_.SavedGamePath(),
                            [this](const std::string& path) { return WriteSavedGame(path); })
               .Execute() == IDOK;
}

bool torvaWindow::WriteSavedGame(const std::string& hostPath) {
    const std::string dos = GamePathOf(hostPath);
    useGameModules();
    saveSetFileName(dos.c_str());
    const bool written = !dos.empty() && saveWriteGame() == 0;
    fileChdir(libHomeDir());
    errClear();
    if (!written) return false;
    flow_.SetSavedGamePath(hostPath);
    gameUnsaved = false;
    ++saves_;
    gameTrace("saved %s", hostPath.c_str());
    return true;
}

bool torvaWindow::OpenSavedGame(const std::string& hostPath) {
    const std::string dos = GamePathOf(hostPath);
    saveSetFileName(dos.c_str());
    // The block alone, checked for a circuit of this game's list.
    saveSetModules(kBlockOnly);
    const bool read = !dos.empty() && saveRestoreGame() == 0;
    errClear();
    fileChdir(libHomeDir());
    const std::optional<SavedGameHead> head =
        read ? SavedGameHeadOf(std::span<const uint8_t, kSessionBlockBytes>(peekedBlock), trackCount())
             : std::nullopt;
    if (!head) return false;
    const int32_t oldTrack = trackCurrent();
    flow_.SetRestoring(true);
    if (head->track != oldTrack) {
        KillTimer(idFadeTimer);
        SelectTrack(head->track);
        TrackChangeDone();
    }
    bool restored = false;
    // The field is made from the car-count option as the circuit loads: a
    // file saved with another count gets a field of its own size (the
    // restore sets the option to the file's anyway).
    const int32_t oldCars = getOption(0, OPT_CAR_COUNT);
    const int32_t fileCars = blockCarCountOption(peekedBlock);
    const bool refield = fileCars != oldCars;
    const bool wasLoaded = race_.trackLoaded();
    // The modules are checked against the circuit and field they belong to,
    // a season's area against the calendar.
    const bool calendarRead = head->gameType != kGameChampionship || seasonLoadCalendar() == 0;
    errClear();
    // A field loaded goes only for a file that fits the other one: a refused
    // file leaves the weekend as it was, its field and results with it.
    bool fits = calendarRead;
    if (fits && refield && wasLoaded) {
        useGameModules();
        saveSetFileName(dos.c_str());
        fits = race_.savedGameFits(fileCars);
        errClear();
        fileChdir(libHomeDir());
    }
    if (fits && refield) {
        setOption(0, OPT_CAR_COUNT, fileCars);
        race_.unloadTrack();
    }
    if (fits && race_.loadTrack() == 0) {
        useGameModules();
        saveSetFileName(dos.c_str());
        restored = race_.restoreSavedGame();
    }
    errClear();
    fileChdir(libHomeDir());
    if (!restored && fits && refield) {
        // The old count's field again, as the circuit's reload makes it.
        setOption(0, OPT_CAR_COUNT, oldCars);
        race_.unloadTrack();
        if (wasLoaded) race_.loadTrack();
        errClear();
        fileChdir(libHomeDir());
    }
    if (restored) {
        flow_.TakeRestored(head->gameType, head->phase);
        flow_.SetSavedGamePath(hostPath);
    } else if (head->track != oldTrack) {
        // Back to the circuit that was selected (its weekend was given up
        // with the save offer).
        KillTimer(idFadeTimer);
        SelectTrack(oldTrack);
        TrackChangeDone();
    }
    flow_.SetRestoring(false);
    if (!restored) return false;
    refreshTrackInfo();
    gameUnsaved = false;
    gameTrace("restored %s phase %d track %d", hostPath.c_str(), static_cast<int>(head->phase),
              static_cast<int>(head->track));
    if (head->gameType == kGameChampionship) {
        TraceSeason();
        // On to the circuit of the season's next race.
        if (seasonRacesDone() < seasonRaceCount()) SelectSeasonTrack(seasonRacesDone());
    }
    return true;
}
