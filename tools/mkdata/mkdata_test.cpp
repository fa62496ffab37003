/*
 * Runs the whole generator into temporary folders, then checks the result in two ways. Some tests
 * read the tree back through the game's own option, archive, controls, track and season code; the
 * others give the generator targets or inputs it must refuse and check the status, the message or
 * the files left behind. The game's layers keep global state, so a test that reads back generates
 * first and then calls startOn, which resets the file layers and points them at the new tree. The
 * fixture gives each test its own folder and clears the file layers and options afterwards.
 */
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"

#include "input_sound/controls.h"
#include "input_sound/ctrlfile.h"
#include "platform/fs/dosfs.h"
#include "platform/win/keycodes.h"
#include "sim/options.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Mkdata : public testing::Test {
  protected:
    fs::path top;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
        char tmpl[] = "/tmp/mkdata-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top = tmpl;
    }
    void TearDown() override {
        // Reset before the folder is deleted, so that the next test does not inherit a drive
        // mapped to it.
        resetFiles();
        optReset();
        fs::remove_all(top);
    }
    static void resetFiles() {
        fileReset();
        libReset();
        osReset();
        fsReset();
        errClear();
    }
    // Starts the game's file layer on the generated tree, as the game would.
    static void startOn(const fs::path& home) {
        resetFiles();
        // The drive is mapped before it is made current, and libInit comes last so that it starts
        // on the generated tree.
        fsMapDrive(2, home.string());
        ASSERT_TRUE(fsSetCurrentDrive(2));
        ASSERT_EQ(libInit(), 0);
    }
};

TEST_F(Mkdata, HomeTreeHoldsTheDefaultOptionsAndTheHomeArchive) {
    // Neither "new" nor "data" exists yet, so the run also has to create the missing parent.
    const fs::path home = top / "new" / "data";
    ASSERT_EQ(mkdataRun(mkdataSamplePaths(home.string()), stderr), 0);
    EXPECT_EQ(fs::file_size(home / "gameopts.cfg"), uintmax_t(OPT_FILE_SIZE));
    EXPECT_FALSE(fs::exists(home / "LIB.CFG")) << "the game runs from the home tree alone";

    // The store reads the file back to the values it started with.
    optReset();
    std::vector<int32_t> defaults;
    for (int32_t id = 0; id < OPT_COUNT; ++id) defaults.push_back(getOption(0, id));
    // Each option but id 0 is set to 1 so that the load has something to undo: a value it failed
    // to restore shows up unless its default is 1 too.
    for (int32_t id = 1; id < OPT_COUNT; ++id) setOption(0, id, 1);
    setOptionText(0, OPT_CAR_SET, "OTHER");
    // startOn resets the file layers but not the options, so the altered values are still there
    // when the file is loaded.
    startOn(home);
    ASSERT_EQ(optLoadFile(), 0);
    for (int32_t id = 0; id < OPT_COUNT; ++id)
        EXPECT_EQ(getOption(0, id), defaults[size_t(id)]) << id;
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "CARS95");

    // MAIN.DAT is the home folder's archive: its member opens by name.
    ASSERT_EQ(fileChdir(libHomeDir()), 0);
    const FileHandle h = fileOpen("dataset.txt");
    // This handle shows that the text came out of an archive and not from a loose file.
    ASSERT_EQ(h, fileMemberHandle);
    char text[16] = {};
    // The text is 15 characters long, so the sixteenth byte of the zeroed buffer stays as the
    // terminator.
    EXPECT_EQ(fileRead(h, text, 15), 15);
    EXPECT_STREQ(text, "Sample data set");
    fileClose(h);

    // The controls are the keyboard's, as the game reads them: free keys
    // without a conflict.
    ctrlResetState();
    ASSERT_EQ(ctrlLoadConfig(), 0);
    ControlsRecord controls;
    ctrlCopyRecordOut(controls);
    ctrlResetState();
    EXPECT_EQ(ControlsConflict(controls), 0);
    const struct {
        Control control;
        int32_t key;
    } keys[] = {{kSteering, SC_LEFT}, {kAcceleration, SC_UP}, {kBraking, SC_DOWN},
                {kShiftUp, SC_X},     {kShiftDown, SC_Z},     {kReverse, SC_C}};
    for (const auto& k : keys) {
        EXPECT_EQ(controls.bindings[k.control].kind, kBindKey) << k.control;
        EXPECT_EQ(controls.bindings[k.control].keyOrDirection, k.key) << k.control;
        EXPECT_EQ(ctrlKeyBindable(k.key), 1) << k.control;
    }
    // Steering is one control with two keys: the table above checks the left one, this the right.
    EXPECT_EQ(controls.bindings[kSteering].secondKey, SC_RIGHT);
    EXPECT_EQ(ctrlKeyBindable(SC_RIGHT), 1);
}

TEST_F(Mkdata, CalendarReadsBackAsASeasonOverBothCircuits) {
    const fs::path home = top / "data";
    ASSERT_EQ(mkdataRun(mkdataSamplePaths(home.string()), stderr), 0);
    startOn(home);
    trackListReset();
    // The tracks are scanned before the calendar is loaded, because each race refers to its track
    // by a number that trackDirName turns into a folder name.
    ASSERT_EQ(trackScanDirs(), 0);
    ASSERT_EQ(seasonLoadCalendar(), 0);
    const auto races = seasonCalendar();
    ASSERT_EQ(races.size(), size_t(8));
    for (size_t i = 0; i < races.size(); ++i) {
        // The circuits alternate from race 0: OVAL, LAKEVIEW, OVAL and so on, four races each.
        EXPECT_STREQ(trackDirName(races[i].track), i % 2 ? "LAKEVIEW" : "OVAL") << i;
        EXPECT_EQ(races[i].year, 1995);
    }
    EXPECT_EQ(seasonCalendarLapsChoice(2), 1);
    // TearDown does not cover the season or the track list, so they are cleared here.
    seasonReset();
    trackListReset();
}

// An existing file is cut to nothing first, so its size afterwards is exactly the length of text;
// the size check below relies on that.
void putText(const fs::path& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
}

TEST_F(Mkdata, RunningAgainReplacesOnlyAnUntouchedTree) {
    const fs::path home = top / "data";
    ASSERT_EQ(mkdataRun(mkdataSamplePaths(home.string()), stderr), 0);
    // The trailing slash leaves the path without a last name, and mkdataRun then takes the parent
    // path, so this is the same folder.
    ASSERT_EQ(mkdataRun(mkdataSamplePaths(home.string() + "/"), stderr), 0) << "the tree is as it was made";

    // A user's file, or a user's edit, stops the run; the tree is untouched.
    const struct {
        fs::path file;
        const char* text;
    } rows[] = {
        {home / "MINE.TXT", "mine"},
        {home / "gameopts.cfg", "edited"},
        {home / "TRACKS" / "OVAL" / "NOTES.TXT", "mine"},
    };
    // Each row starts from a clean tree, because the forced run at the end of the one before
    // rebuilt it.
    for (const auto& row : rows) {
        putText(row.file, row.text);
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(mkdataRun(mkdataSamplePaths(home.string()), err), 1) << row.file;
        // The run left the position at the end of its message, so it goes back to the start for
        // reading.
        std::rewind(err);
        char message[512] = {};
        std::fread(message, 1, sizeof message - 1, err);
        std::fclose(err);
        EXPECT_NE(std::string(message).find(row.file.string()), std::string::npos) << message;
        EXPECT_EQ(fs::file_size(row.file), std::strlen(row.text)) << row.file;

        // Forced, the tree is made anew.
        ASSERT_EQ(mkdataRun(mkdataSamplePaths(home.string()), stderr, true), 0);
        // A forced run swaps the whole folder, so the added files vanish, while gameopts.cfg is
        // there again because the generator writes it.
        EXPECT_EQ(fs::exists(row.file), row.file.filename() == "gameopts.cfg");
    }
    EXPECT_EQ(fs::file_size(home / "gameopts.cfg"), uintmax_t(OPT_FILE_SIZE));
    // Nothing of the run is left beside the tree.
    EXPECT_EQ(std::distance(fs::directory_iterator(top), fs::directory_iterator()), 1);
}

// Without a marker file the list of made files is empty, so the first entry found is enough to
// refuse the folder.
TEST_F(Mkdata, AFolderOfOtherFilesIsRefused) {
    putText(top / "MINE.TXT", "mine");
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(mkdataRun(mkdataSamplePaths(top.string()), err), 1);
    std::fclose(err);
    EXPECT_FALSE(fs::exists(top / "gameopts.cfg"));
    // Even force does not help here, as the root is turned down before force is looked at.
    EXPECT_EQ(mkdataRun(mkdataSamplePaths("/"), err = std::tmpfile(), true), 1) << "never the root folder";
    std::fclose(err);
}

TEST_F(Mkdata, AnOutputThatIsNoFolderFails) {
    std::fclose(std::fopen((top / "FILE").c_str(), "wb"));
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(mkdataRun(mkdataSamplePaths((top / "FILE").string()), err), 1);
    // The position in the temporary file moves only when something is written, so above zero means
    // a message.
    EXPECT_GT(std::ftell(err), 0) << "the reason is reported";
    std::fclose(err);
}

TEST_F(Mkdata, ACircuitsFolderWithoutDescriptionsFails) {
    fs::create_directory(top / "empty");
    // The target is new in both cases, so the failure comes from the circuits part and not from
    // the check of an existing folder.
    for (const fs::path& circuits : {top / "empty", top / "missing"}) {
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(mkdataRun({(top / "home").string(), circuits.string()}, err), 1) << circuits;
        EXPECT_GT(std::ftell(err), 0) << "the reason is reported";
        std::fclose(err);
    }
}

} // namespace
