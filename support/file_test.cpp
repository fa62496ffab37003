/*
 * Checks a buffered file layer by comparing what its calls return with what the system handle and
 * the files on disk show at the same moment. The fixture writes two patterned files and starts the
 * library, so each test begins with known bytes. Reads are judged by content and by the system's
 * file pointer, which runs ahead of the reader while bytes are cached. Writes are judged by the
 * size on disk before and after the close. Later tests cover name case, replacement through
 * temporary files, cutting, and writes refused by a file-size limit.
 */
#include "support/file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "support/hometree_testing.h"

namespace {

// A.BIN, at 40000 bytes, is longer than two full caches (32768), so reads can cross the cache's
// edge; B.BIN, at 300 bytes, fits in one fill.
class FileCache : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        put("c/A.BIN", pattern(40000, 1));
        put("c/B.BIN", pattern(300, 2));
        ASSERT_EQ(libInit(), 0);
    }

    // Where the system's file pointer of h stands.
    static int32_t systemPosition(FileHandle h) { return osSeek(h, 0, 1); }

    // The string is cut to the count fileRead returns, so comparing it with the expected text
    // checks the length of a short read as well as its bytes.
    std::string read(FileHandle h, int32_t n) {
        std::string s(static_cast<size_t>(n), 0);
        s.resize(static_cast<size_t>(fileRead(h, s.data(), n)));
        return s;
    }
};

} // namespace

TEST_F(FileCache, SmallReadsAreServedByOneReadOf16384) {
    // The name on disk is A.BIN, so this open also depends on the lookup ignoring case.
    FileHandle h = fileOpen("a.bin");
    ASSERT_GE(h, 0);
    EXPECT_EQ(read(h, 10), pattern(40000, 1).substr(0, 10));
    EXPECT_EQ(systemPosition(h), fileCacheSize) << "one system read of 16384";
    put("c/A.BIN", std::string(40000, 'z')); // a second system read would see this
    EXPECT_EQ(read(h, 20), pattern(40000, 1).substr(10, 20));
    EXPECT_EQ(systemPosition(h), fileCacheSize);
    EXPECT_EQ(fileClose(h), 0);
}

TEST_F(FileCache, LargeReadTakesTheCachedRestThenReadsDirectly) {
    const std::string a = pattern(40000, 1);
    FileHandle h = fileOpen("A.BIN");
    ASSERT_EQ(read(h, 16284), a.substr(0, 16284)); // 100 bytes stay cached
    // The first 100 bytes come from the cache and 19900 from the system, leaving the pointer at
    // 36284. A direct read that forgot the cached rest would start at 16384 and skip bytes.
    EXPECT_EQ(read(h, 20000), a.substr(16284, 20000));
    EXPECT_EQ(systemPosition(h), 16284 + 20000) << "100 copied, 19900 read directly";
    // Just 40000 - 36284 = 3716 bytes are left, so the result is shorter than the 20000 asked for.
    EXPECT_EQ(read(h, 20000), a.substr(36284)) << "a short direct read returns what there was";
    fileClose(h);
}

// The cache is shared between handles. Opening B drops A's read-ahead but leaves A's system
// pointer at 16384, so without the bracket the next read of A resumes there and bytes 100 to 16383
// are skipped. With save and restore it resumes at 100.
TEST_F(FileCache, ReadAheadIsLostWithoutSaveAndKeptWithIt) {
    const std::string a = pattern(40000, 1);
    struct Row {
        bool bracket;
        size_t resumesAt;
    } rows[] = {{false, fileCacheSize}, {true, 100}};
    for (const Row& row : rows) {
        FileHandle ha = fileOpen("A.BIN");
        ASSERT_EQ(read(ha, 100), a.substr(0, 100));
        static FileCacheState saved;
        if (row.bracket) fileCacheSave(saved);
        FileHandle hb = fileOpen("B.BIN");
        EXPECT_EQ(read(hb, 300), pattern(300, 2));
        fileClose(hb);
        // The restore comes after B is closed and before A is read again, so B's use of the cache
        // lies wholly inside the bracket.
        if (row.bracket) fileCacheRestore(saved);
        EXPECT_EQ(read(ha, 50), a.substr(row.resumesAt, 50)) << "bracket " << row.bracket;
        fileClose(ha);
    }
}

TEST_F(FileCache, CachedBytesAreServedOnlyToTheirOwnHandle) {
    const std::string b = pattern(30000, 2);
    put("c/BIG.BIN", b);
    for (int32_t otherRead : {20, 20000}) { // through the cache, and past it
        FileHandle ha = fileOpen("A.BIN");
        FileHandle hb = osOpen("BIG.BIN"); // opened below the cache: no flush
        ASSERT_EQ(read(ha, 10), pattern(40000, 1).substr(0, 10));
        // A's read-ahead is still cached here. Reading B must not hand out those bytes, and must
        // first put A's pointer back from 16384 to 10, or A's next read would lose its place.
        EXPECT_EQ(read(hb, otherRead), b.substr(0, size_t(otherRead)))
            << otherRead << ": the other file gets its own bytes";
        EXPECT_EQ(systemPosition(ha), 10)
            << otherRead << ": A's handle went back to where its reader stands";
        EXPECT_EQ(read(ha, 10), pattern(40000, 1).substr(10, 10)) << otherRead;
        fileClose(hb);
        fileClose(ha);
    }
}

TEST_F(FileCache, WritesAreCollectedUpTo16384AndLargerOnesGoStraightThrough) {
    struct Row {
        int32_t size;
        size_t onDiskBeforeClose;
        const char* why;
    } rows[] = {
        {100, 0, "collected in the cache"},
        {fileCacheSize, fileCacheSize, "fills the cache and is written out at once"},
        {fileCacheSize + 1, fileCacheSize + 1, "bypasses the cache"},
    };
    for (const Row& row : rows) {
        const std::string bytes = pattern(static_cast<size_t>(row.size), 3);
        FileHandle h = fileCreate("out.bin");
        ASSERT_GE(h, 0);
        EXPECT_EQ(fileWrite(h, bytes.data(), row.size), 0) << row.why;
        // The size is taken while the file is still open: 100 bytes show as 0 on disk, while 16384
        // and 16385 show in full.
        EXPECT_EQ(get("c/out.bin").size(), row.onDiskBeforeClose) << row.why;
        EXPECT_EQ(fileSize(h), row.size) << row.why << ": the size counts cached bytes";
        EXPECT_EQ(fileClose(h), 0);
        EXPECT_EQ(get("c/out.bin"), bytes) << row.why;
    }
}

// A relative seek counts from the system pointer, not from the last byte handed out: after reading
// 10 bytes, a seek by 0 gives 16384. Callers that mix reads with relative seeks depend on this; an
// absolute seek is not affected.
TEST_F(FileCache, SeekFromCurrentCountsFromWhereTheReadAheadLeftTheHandle) {
    FileHandle h = fileOpen("A.BIN");
    read(h, 10);
    EXPECT_EQ(fileSeek(h, 0, 1), fileCacheSize);
    EXPECT_EQ(fileSeek(h, 5, 0), 5);
    EXPECT_EQ(read(h, 5), pattern(40000, 1).substr(5, 5));
    fileClose(h);
}

TEST_F(FileCache, CreateAndDeleteResolveCase) {
    put("c/DRIVERS2.TXT", "old roster");
    // Creating under another case reuses the directory entry that is there, so the old spelling
    // stays and no second file appears beside it.
    FileHandle h = fileCreate("drivers2.txt");
    ASSERT_EQ(fileWrite(h, "new", 3), 0);
    ASSERT_EQ(fileClose(h), 0);
    EXPECT_EQ(get("c/DRIVERS2.TXT"), "new");
    EXPECT_FALSE(std::filesystem::exists(host("c/drivers2.txt")));
    EXPECT_EQ(fileDelete("Drivers2.Txt"), 0);
    EXPECT_EQ(fileOpen("DRIVERS2.TXT"), -1);
}

TEST_F(FileCache, RenameReplacesTheOldFileWhateverItsCase) {
    put("c/RECORDS.TXT", "old");
    FileHandle h = fileCreate("records.tmp");
    ASSERT_EQ(fileWrite(h, "new records", 11), 0);
    // The handle is still open and its 11 bytes are still cached, so the rename has to write them
    // out before it moves the file. The target keeps its spelling on disk, RECORDS.TXT.
    EXPECT_EQ(fileRename("records.tmp", "records.txt"), 0) << "the cached bytes are written first";
    EXPECT_EQ(get("c/RECORDS.TXT"), "new records");
    EXPECT_FALSE(std::filesystem::exists(host("c/records.tmp")));
    EXPECT_FALSE(std::filesystem::exists(host("c/records.txt")));
    // With no source file the rename must fail before it removes the target.
    EXPECT_EQ(fileRename("missing.tmp", "records.txt"), -1);
    EXPECT_EQ(get("c/RECORDS.TXT"), "new records") << "a failed rename keeps the old file";
    fileClose(h);
}

TEST_F(FileCache, AFailedSaveKeepsTheOldFile) {
    put("c/GAMEOPTS.CFG", "old options");
    FileHandle h = fileSaveBegin("gameopts.cfg");
    ASSERT_GE(h, 0);
    fileWrite(h, "half", 4);
    // Ending with false discards the temporary file and returns 1, the same result as a failed
    // save, so a caller can pass its own write status through.
    EXPECT_EQ(fileSaveEnd(h, "gameopts.cfg", false), 1);
    EXPECT_EQ(get("c/GAMEOPTS.CFG"), "old options");
    EXPECT_FALSE(std::filesystem::exists(host("c/gameopts.cfg.tmp")));

    h = fileSaveBegin("gameopts.cfg");
    fileWrite(h, "new options", 11);
    EXPECT_EQ(fileSaveEnd(h, "gameopts.cfg", true), 0);
    EXPECT_EQ(get("c/GAMEOPTS.CFG"), "new options");
}

// Scratch and temporary files never take the place of a file that is there:
// a user's files of the names (in any case) keep their bytes.
TEST_F(FileCache, FreshFilesAndSavesLeaveEveryExistingFileAsItWas) {
    put("c/RACESIM.CMP", "user's season");
    put("c/N.RAC.TMP", "user's temporary");
    put("c/N.RAC", "old save");
    // The name is taken in another case, which counts as existing, so nothing is created.
    EXPECT_EQ(fileCreateNew("racesim.cmp"), -1);
    std::string name;
    const FileHandle scratch = fileCreateFresh("racesim.cmp", &name);
    ASSERT_GE(scratch, 0);
    EXPECT_EQ(name, "racesim.cmp1");
    // The first scratch file already holds racesim.cmp1, so the search moves on to the next
    // number.
    const FileHandle second = fileCreateFresh("racesim.cmp", &name);
    EXPECT_EQ(name, "racesim.cmp2") << "a run at the same time gets a name of its own";
    fileClose(scratch);
    fileClose(second);

    // N.RAC.TMP belongs to the user, so the save has to use another temporary name and leave
    // nothing behind under it.
    const FileHandle h = fileSaveBegin("n.rac");
    ASSERT_GE(h, 0);
    fileWrite(h, "new save", 8);
    EXPECT_EQ(fileSaveEnd(h, "n.rac", true), 0);
    EXPECT_EQ(get("c/N.RAC"), "new save");
    EXPECT_EQ(get("c/N.RAC.TMP"), "user's temporary");
    EXPECT_EQ(get("c/RACESIM.CMP"), "user's season");
    EXPECT_FALSE(std::filesystem::exists(host("c/n.rac.tmp1")));
    EXPECT_EQ(fileSaveEnd(h, "n.rac", true), 1) << "a save is ended once";
}

TEST_F(FileCache, ACutEndsTheFileWhereTheCachedWritesLeaveIt) {
    FileHandle h = fileCreate("save.rac");
    ASSERT_GE(h, 0);
    const std::string before = pattern(20000, 5);
    // 20000 bytes exceed the cache and go straight to disk. The five written after the seek stay
    // cached, so the cut has to write them before it takes the file's end from the handle: 5, not
    // 20000.
    ASSERT_EQ(fileWrite(h, before.data(), 20000), 0);
    ASSERT_EQ(fileSeek(h, 0, 0), 0);
    ASSERT_EQ(fileWrite(h, "short", 5), 0);
    EXPECT_EQ(fileCut(h), 0) << "the five cached bytes are written, then the rest goes";
    EXPECT_EQ(fileClose(h), 0);
    EXPECT_EQ(get("c/save.rac"), "short");
    EXPECT_EQ(fileCut(-1), 1);
}

// A real full disk: the file-size limit makes the system refuse bytes past
// it, as a full disk would (SIGXFSZ ignored, so the write just fails).
class FullDisk : public FileCache {
  protected:
    void SetUp() override {
        FileCache::SetUp();
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // The default action of SIGXFSZ ends the process, which would stop the whole test run at
        // the first refused write.
        previous = std::signal(SIGXFSZ, SIG_IGN);
    }
    // The limit is lifted before the signal's old handling returns, so no write can meet the low
    // limit with the default action in force.
    void TearDown() override {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        FileCache::TearDown();
    }
    void limitFileSize(rlim_t bytes) {
        // Just the soft limit changes. The hard limit stays as saved, so an unprivileged process
        // can raise the soft one again for the next row.
        rlimit r = saved;
        r.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &r), 0);
    }

    rlimit saved{};
    void (*previous)(int) = SIG_DFL;
};

TEST_F(FullDisk, TheCallThatFindsTheFaultReportsItAndLaterCallsToo) {
    struct Row {
        rlim_t limit;
        int32_t chunk, chunks;
        int failingChunk; // the write that finds the fault, -1 = only the close
        const char* why;
    } rows[] = {
        {40000, 100, 600, 491, "the write-out of the third full cache fails in fileWrite"},
        {50, 100, 1, -1, "bytes still cached are lost at the close"},
        {10000, 20000, 1, 0, "a direct write fails at once"},
    };
    // In the first row two write-outs reach 32768 and fit under 40000. Writes 0 to 490 bring 49100
    // bytes; write 491 passes 49152, the third full cache, whose write-out crosses the limit.
    for (const Row& row : rows) {
        limitFileSize(RLIM_INFINITY == saved.rlim_cur ? row.limit
                                                      : std::min(row.limit, saved.rlim_cur));
        // The previous row leaves errFlag at 1, so without this the check after the close would
        // pass whatever this row did.
        errClear();
        FileHandle h = fileCreate("save.gam");
        ASSERT_GE(h, 0);
        const std::string chunk = pattern(static_cast<size_t>(row.chunk), 4);
        int failedAt = -1;
        for (int i = 0; i < row.chunks && failedAt < 0; ++i)
            if (fileWrite(h, chunk.data(), row.chunk) != 0) failedAt = i;
        EXPECT_EQ(failedAt, row.failingChunk) << row.why;
        if (failedAt >= 0) {
            // A failed handle stays failed: later writes return 1 and seeks return -1, so a caller
            // that misses one result still learns of the loss at the close.
            EXPECT_EQ(fileWrite(h, chunk.data(), row.chunk), 1) << row.why << ": stays failed";
            EXPECT_EQ(fileSeek(h, 0, 0), -1) << row.why;
        }
        EXPECT_EQ(fileClose(h), 1) << row.why;
        EXPECT_EQ(errFlag, 1) << row.why;
        // The limit goes back first, so a failure in the next file could come just from an error
        // carried over.
        limitFileSize(saved.rlim_cur);

        FileHandle next = fileCreate("other.gam");
        EXPECT_EQ(fileWrite(next, "ok", 2), 0) << "the error belonged to the closed file";
        EXPECT_EQ(fileClose(next), 0);
    }
}

// Single dots are allowed anywhere, but two in a row are refused even inside a name, as in a..b.
// Either slash or a colon also makes a name not plain.
TEST(FilePlainName, ANameWithADriveAFolderOrDotDotIsNotPlain) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"sunday", true},   {"sunday.rac", true}, {"a.b.c", true},   {"..", false},
                 {"a..b", false},    {"old\\x", false},    {"old/x", false},  {"c:x", false}};
    for (const Case& c : cases) EXPECT_EQ(fileIsPlainName(c.name), c.plain) << c.name;
}
