/*
 * Runs the saved-game container against a table of thirteen fake handlers whose bytes are easy to
 * predict, and checks the file they produce, the order in which they are called and the message
 * boxes shown. The fixture starts each test with fresh fakes and race.rac as the file name; a test
 * then saves, often alters the bytes on disk, and restores. Handlers and tests share one global
 * record, so a test must clear the call list before the step it wants to observe.
 */
#include "sim/savegame.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/win/msgbox.h"
#include "support/hometree_testing.h"

namespace {

// Thirteen fake modules: module k keeps k + 1 bytes of value, saves them,
// checks and restores them, and fails on request.
struct FakeModules {
    // Set by the fixture to k + 1 bytes for module k; the fake reads and writes exactly that many,
    // so a replacement must keep the length.
    std::array<std::string, kSaveModuleCount> value;
    // Filled in restore mode alone, so an entry stays empty when its module was merely checked.
    std::array<std::string, kSaveModuleCount> restored;
    int failAt = -1;    // this module fails, in any mode
    int refuseAt = -1;  // this module refuses what it reads
    std::vector<std::string> calls; // "w3", "c3", "r3"
    std::vector<bool> restoring;
};
// Global because a SaveModule is a plain function pointer and has no argument through which to
// pass an object.
FakeModules fakes;

template <int K>
int32_t fakeModule(int mode, int32_t version) {
    FakeModules& f = fakes;
    f.calls.push_back(std::string(mode == kSaveWrite ? "w" : mode == kSaveCheck ? "c" : "r") + std::to_string(K));
    // Call and flag are recorded before any failure return, so the module that fails is itself the
    // last entry in the list.
    f.restoring.push_back(saveRestoreInProgress());
    if (version != kSaveVersion || f.failAt == K) return 1;
    std::string bytes = mode == kSaveWrite ? f.value[K] : std::string(K + 1, '\0');
    const ModuleSaveBlock blocks[] = {{bytes.data(), K + 1}};
    if (saveRestoreModuleState(mode, blocks) != 0) return 1;
    // Refusing comes after the read, as for a module whose bytes arrive whole but hold bad values;
    // failAt returns before touching the file.
    if (mode != kSaveWrite && f.refuseAt == K) return 1;
    if (mode == kSaveRestore) f.restored[K] = bytes;
    return 0;
}

// Expands to fakeModule<0>, fakeModule<1> and so on, so the position in the table equals the
// module number.
template <size_t... K>
constexpr std::array<SaveModule, sizeof...(K)> fakeTable(std::index_sequence<K...>) {
    return {fakeModule<static_cast<int>(K)>...};
}
constexpr auto kTable = fakeTable(std::make_index_sequence<kSaveModuleCount>());

// Bytes 16 + 1 + 2 + ... + 13 = 107 of a whole file.
constexpr size_t kFileBytes = kSaveHeaderBytes + kSaveModuleCount * (kSaveModuleCount + 1) / 2;

class SaveGame : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        saveGameReset();
        winResetMessageBoxes();
        fakes = FakeModules{};
        for (int k = 0; k < kSaveModuleCount; ++k)
            fakes.value[static_cast<size_t>(k)] = std::string(static_cast<size_t>(k + 1), static_cast<char>('a' + k));
        saveSetModules(kTable);
        saveSetFileName("race.rac");
    }
    void TearDown() override {
        saveGameReset();
        winResetMessageBoxes();
        HomeTree::TearDown();
    }

    std::string lastBox() const { return winMessageBoxLog().empty() ? "" : winMessageBoxLog().back().text; }

    // The file as the fakes write it.
    std::string saved() {
        // Saves through the real container and clears both logs, so the caller sees just the
        // handler calls that follow.
        fakes.calls.clear();
        EXPECT_EQ(saveWriteGame(), 0);
        fakes.calls.clear();
        fakes.restoring.clear();
        return get("c/race.rac");
    }

    // Every fake value has at least one byte, so a nonempty entry proves that a restore ran.
    bool restoredAny() const {
        for (const std::string& r : fakes.restored)
            if (!r.empty()) return true;
        return false;
    }
};

// The expected log of one pass, both ends included: calls('c', 0, 2) gives c0, c1, c2.
std::vector<std::string> calls(char mode, int from, int to) {
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k) out.push_back(mode + std::to_string(k));
    return out;
}

}  // namespace

TEST_F(SaveGame, HeaderThenEveryModuleInOrderAndBackAgain) {
    const std::string file = saved();
    ASSERT_EQ(file.size(), kFileBytes);
    // The explicit length 16 keeps the zero bytes, which would otherwise end the literal at once;
    // \x64 is version 100, low byte first.
    EXPECT_EQ(file.substr(0, 16), std::string("\0\0\0\0\x64\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(file.substr(16, 3), "abb");
    EXPECT_EQ(file.substr(kFileBytes - 13), std::string(13, 'm'));

    EXPECT_EQ(saveRestoreGame(), 0);
    std::vector<std::string> expected = calls('c', 0, 12);
    for (const std::string& c : calls('r', 0, 12)) expected.push_back(c);
    EXPECT_EQ(fakes.calls, expected) << "all are checked before any restores";
    EXPECT_EQ(fakes.restored, fakes.value);
    // 13 checks and 13 restores make 26 calls, each with the flag set.
    EXPECT_EQ(fakes.restoring, std::vector<bool>(26, true));
    EXPECT_FALSE(saveRestoreInProgress());
    EXPECT_TRUE(winMessageBoxLog().empty());
    EXPECT_EQ(saveFileExists(), 1);
}

TEST_F(SaveGame, AByteAfterTheLastModuleFailsTheRestore) {
    put("c/race.rac", saved() + "x");
    EXPECT_EQ(saveRestoreGame(), 1);
    EXPECT_EQ(lastBox(), "Error during game restore.");
    EXPECT_EQ(fakes.calls, calls('c', 0, 12));
    EXPECT_FALSE(restoredAny());
    EXPECT_EQ(errFlag, 1);
}

TEST_F(SaveGame, TheShellBlockAloneReadsTheStartOfAFile) {
    put("c/race.rac", saved() + "x");
    // With a table of one handler the end-of-file test is skipped, so the 91 bytes left after
    // module 0 do no harm.
    saveSetModules(std::span(kTable).first(1));
    EXPECT_EQ(saveRestoreGame(), 0) << "no trailing-byte test";
    EXPECT_EQ(fakes.restored[0], "a");
}

TEST_F(SaveGame, AShortHeaderRunsNoHandler) {
    const std::string file = saved();
    for (size_t n : {size_t{0}, size_t{1}, size_t{15}}) {
        fakes.calls.clear();
        put("c/race.rac", file.substr(0, n));
        EXPECT_EQ(saveRestoreGame(), 1) << n;
        EXPECT_TRUE(fakes.calls.empty()) << n;
        EXPECT_EQ(lastBox(), "Error during game restore.");
    }
}

TEST_F(SaveGame, AHeaderWithAnyZeroByteSetRunsNoHandler) {
    const std::string file = saved();
    // The first and last byte of each zero run: 0-3, 8-11 and 12-15. Bytes 4-7 are left out
    // because they hold the version, which the header comparison accepts as read.
    for (size_t at : {size_t{0}, size_t{3}, size_t{8}, size_t{11}, size_t{12}, size_t{15}}) {
        std::string flipped = file;
        flipped[at] = '\x01';
        fakes.calls.clear();
        put("c/race.rac", flipped);
        EXPECT_EQ(saveRestoreGame(), 1) << at;
        EXPECT_TRUE(fakes.calls.empty()) << at;
        EXPECT_EQ(lastBox(), "Error during game restore.");
    }
}

TEST_F(SaveGame, ACutFileIsRefusedWholeAtAnyLength) {
    const std::string file = saved();
    // From 16 bytes, where module 0 finds nothing, to 106, where module 12 gets 12 of its 13
    // bytes.
    for (size_t n = kSaveHeaderBytes; n < file.size(); ++n) {
        put("c/race.rac", file.substr(0, n));
        EXPECT_EQ(saveRestoreGame(), 1) << n;
        EXPECT_FALSE(restoredAny()) << n;
    }
}

TEST_F(SaveGame, AFailingModuleStopsTheRest) {
    const std::string good = saved();
    for (int k : {0, 5, 12}) {
        SCOPED_TRACE(k);
        fakes.failAt = k;
        fakes.calls.clear();
        EXPECT_EQ(saveWriteGame(), 1);
        EXPECT_EQ(fakes.calls, calls('w', 0, k));
        EXPECT_EQ(lastBox(), "Error during game save.");
        EXPECT_EQ(get("c/race.rac"), good) << "the old file stays";
        EXPECT_FALSE(std::filesystem::exists(host("c/race.rac.tmp")));

        // failAt must be off here, or the module would fail before reading and refuseAt would go
        // untested.
        fakes.failAt = -1;
        fakes.refuseAt = k;
        fakes.calls.clear();
        EXPECT_EQ(saveRestoreGame(), 1);
        EXPECT_EQ(fakes.calls, calls('c', 0, k));
        EXPECT_FALSE(restoredAny()) << "refused before anything was restored";
        fakes.refuseAt = -1;
    }
}

TEST_F(SaveGame, AnotherVersionReachesTheHandlers) {
    std::string file = saved();
    // Only the version's low byte changes, so the header still passes and the refusal is left to
    // the handlers.
    file[4] = 99;
    put("c/race.rac", file);
    EXPECT_EQ(saveRestoreGame(), 1);
    EXPECT_EQ(fakes.calls, calls('c', 0, 0)) << "module 0 refuses version 99";
}

TEST_F(SaveGame, SavingOverALongerFileLeavesALoadableFile) {
    put("c/race.rac", std::string(5000, 'z'));
    EXPECT_EQ(saveWriteGame(), 0);
    EXPECT_EQ(get("c/race.rac").size(), kFileBytes) << "cut where the modules end";
    EXPECT_EQ(saveRestoreGame(), 0);
    EXPECT_EQ(fakes.restored, fakes.value);
}

TEST_F(SaveGame, MissingFilesShowTheirBoxes) {
    // The missing folder makes opening fail and also keeps the save from starting its temporary
    // file, so both boxes appear without a handler running.
    saveSetFileName("NOFOLDER\\race.rac");
    EXPECT_EQ(saveFileExists(), 0);
    EXPECT_EQ(errFlag, 0);
    EXPECT_EQ(saveRestoreGame(), 1);
    EXPECT_EQ(lastBox(), "Cannot restore game.");
    EXPECT_TRUE(fakes.calls.empty());
    EXPECT_EQ(saveWriteGame(), 1);
    EXPECT_EQ(lastBox(), "Cannot save game.");
    EXPECT_TRUE(fakes.calls.empty());
}

// A full disk: the file-size limit refuses bytes past it (SIGXFSZ ignored,
// so the write just fails).
TEST_F(SaveGame, AFullDiskKeepsTheOldFileLoadable) {
    // Must come before the next line, where a local of the same name hides the method.
    const std::string good = saved();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Lowering just the soft limit lets it be raised again afterwards. 50 bytes is less than the
    // 107 of the old file, so even its copy does not fit.
    tight.rlim_cur = 50;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // Makes the new game differ from the old one, so a replaced file would show in the comparisons
    // below.
    fakes.value[12] = std::string(13, 'n');
    const int32_t result = saveWriteGame();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lastBox(), "Error during game save.");
    EXPECT_EQ(get("c/race.rac"), good);
    EXPECT_EQ(saveRestoreGame(), 0);
    EXPECT_EQ(fakes.restored[12], std::string(13, 'm'));
}
