/*
 * Checks how product records are filled and in what order they are listed, using product files,
 * CORVAN.INI and registry keys written to the drive of an UpdaterDrive. The first tests use the
 * single look-ups and compare whole records, including defaults and cut texts. The later ones run
 * the full search, which goes through the listed folders before the registered products, and check
 * the list, the callback and the message log. The list is program-wide, so the indexes and counts
 * expected here hold only when a test starts with an empty one.
 */
#include "updater/products.h"
#include "updater/updater_testing.h"

#include <gtest/gtest.h>

namespace {

// Written with forward slashes for the drive's key helper; the look-ups themselves are given the
// same key with backslashes.
const char kKey[] = "SOFTWARE/Corvan Works/Setup";

TEST(Products, TheLookUpsOfTheInstallFolderFillTheRecord) {
    UpdaterDrive c;
    c.write("GAMES/X/CORVAN.INF", "[Ident]\r\nVersion=1.2.3.4\r\nPatchVersion=1.0.0.1\r\nPatchDate=01/02/97\r\n"
                                  "ShortTitle=X Racer\r\n");
    c.write("GAMES/X/LANGUAGE.INF", "[Ident]\r\nTitle=X Racer Deluxe\r\nDirName=xracer\r\n");
    c.write("GAMES/Y/CORVAN.INF", "[Ident]\r\nShortTitle=Y\r\n"); // no LANGUAGE.INF: the registry's
    c.key(std::string(kKey) + "/Y", "Full Name", "Y Grand Prix");
    c.key(std::string(kKey) + "/Y", "Directory", "C:\\GAMES\\Y");
    c.key(std::string(kKey) + "/Z", "Full Name", "Z");
    c.key(std::string(kKey) + "/Z", "Directory", "C:\\GAMES\\Y\\"); // a trailing backslash

    EXPECT_EQ(FindProductByPath("C:\\GAMES\\X\\CORVAN.INF", "C:\\GAMES\\X\\LANGUAGE.INF"), 1);
    EXPECT_EQ(FindProductByPath("C:\\GAMES\\Y\\CORVAN.INF", "C:\\GAMES\\Y\\LANGUAGE.INF"), 0);
    // Folder and file name joined without a backslash name files that do not exist, so the look-up
    // returns 0 and adds nothing.
    EXPECT_EQ(FindProductByPath("C:\\GAMES\\XCORVAN.INF", "C:\\GAMES\\XLANGUAGE.INF"), 0); // no backslash
    EXPECT_EQ(FindProductByKey("SOFTWARE\\Corvan Works\\Setup\\Y"), 1);
    EXPECT_EQ(FindProductByKey("SOFTWARE\\Corvan Works\\Setup\\Z"), 1);
    EXPECT_EQ(FindProductByKey("SOFTWARE\\Corvan Works\\Setup\\none"), 0);
    // Only the three successful calls leave a record, in call order: X by path, then Y and Z by
    // key. The failed ones in between leave no gap.
    ASSERT_EQ(productList().size(), 3u);
    EXPECT_TRUE(productFound());

    const InstalledProduct& x = *productList()[0];
    EXPECT_EQ(x.installPath, "C:\\GAMES\\X\\");
    EXPECT_EQ(x.title, "X Racer Deluxe");
    // LANGUAGE.INF says "xracer"; the record holds it in upper case.
    EXPECT_EQ(x.dirName, "XRACER");
    EXPECT_EQ(x.patchDate, "01/02/97");
    EXPECT_EQ(x.patchVersion, "1.0.0.1");
    EXPECT_EQ(x.version, "1.2.3.4");
    EXPECT_EQ(x.selected, 1);
    EXPECT_TRUE(x.localFile.empty());

    const InstalledProduct& y = *productList()[1];
    EXPECT_EQ(y.installPath, "C:\\GAMES\\Y\\");
    EXPECT_EQ(y.title, "Y Grand Prix");
    // A registered product takes its folder name from the last part of Directory, as no
    // LANGUAGE.INF is needed on this way.
    EXPECT_EQ(y.dirName, "Y");
    EXPECT_EQ(y.patchDate, "Unknown"); // the defaults of CORVAN.INF
    EXPECT_EQ(y.patchVersion, "0.0.0.0");
    EXPECT_EQ(y.version, "0.0.0.0");

    // A Directory ending in a backslash: no server folder, two backslashes.
    const InstalledProduct& z = *productList()[2];
    EXPECT_EQ(z.installPath, "C:\\GAMES\\Y\\\\");
    EXPECT_EQ(z.dirName, "");
}

TEST(Products, TextsAreCutToTheirReadLengths) {
    UpdaterDrive c;
    // Section and key are in lower case here and must still be matched. The version has 13
    // characters, of which 11 are kept, and the date has 10, of which 8 are kept.
    c.write("P/CORVAN.INF", "[ident]\r\nversion=1.2.3.4567890\r\npatchdate=12/31/1999\r\n");
    c.write("P/LANGUAGE.INF", "[Ident]\r\nDirName=averylongfoldername\r\n");
    ASSERT_EQ(FindProductByPath("C:\\P\\CORVAN.INF", "C:\\P\\LANGUAGE.INF"), 1);
    const InstalledProduct& p = *productList()[0];
    EXPECT_EQ(p.version, "1.2.3.45678");
    EXPECT_EQ(p.patchDate, "12/31/19");
    // The name is cut to 11 characters, "averylongfo", and then put in upper case.
    EXPECT_EQ(p.dirName, "AVERYLONGFO");
    EXPECT_EQ(p.title, "Unknown Product");
}

} // namespace

namespace {

// Sets up one product for each way of being found or passed over: through ".", through a subfolder
// and a key, through a key alone, in a read-only folder, under an overlong key name and under a
// key without a Directory.
TEST(Products, TheFullSearchListsEveryFolderAndKeyInOrder) {
    UpdaterDrive c;
    c.write("WINDOWS/CORVAN.INI", "[CorvanDirs]\r\nC:\\CORVAN=1\r\n");
    c.write("CORVAN/CORVAN.INF", "[Ident]\r\n");                           // found through "."
    c.write("CORVAN/LANGUAGE.INF", "[Ident]\r\nTitle=Dot\r\nDirName=dot\r\n");
    c.write("CORVAN/A/CORVAN.INF", "[Ident]\r\nPatchVersion=1.0.0.1\r\n"); // listed and registered
    c.write("CORVAN/A/LANGUAGE.INF", "[Ident]\r\nTitle=A\r\nDirName=a\r\n");
    c.write("CORVAN/B/CORVAN.INF", "[Ident]\r\n"); // no LANGUAGE.INF: only through its key
    c.write("CORVAN/R/CORVAN.INF", "[Ident]\r\n"); // a read-only folder is not examined
    c.write("CORVAN/R/LANGUAGE.INF", "[Ident]\r\nTitle=R\r\n");
    fsSetReadOnly("C:\\CORVAN\\R", true);
    c.key(std::string(kKey) + "/A", "Full Name", "A by key");
    c.key(std::string(kKey) + "/A", "Directory", "C:\\CORVAN\\A\\"); // ends with a backslash
    c.key(std::string(kKey) + "/B", "Full Name", "B by key");
    c.key(std::string(kKey) + "/B", "Directory", "C:\\CORVAN\\B");
    // A name of 60 characters does not fit the search's read length of 60, so this key is passed
    // over.
    c.key(std::string(kKey) + "/" + std::string(60, 'L'), "Full Name", "too long"); // skipped, not the end
    c.key(std::string(kKey) + "/M", "Full Name", "M");                               // no Directory
    std::vector<std::string> told;
    // Joins title and count, so a single comparison covers the order of the calls, their number
    // and the count at the time of each.
    SearchCorvanDirs([&](const std::string& title, int count) { told.push_back(title + ":" + std::to_string(count)); });
    fsSetReadOnly("C:\\CORVAN\\R", false);

    // Folders come first, keys after them. A is told twice because it is both listed and
    // registered, and the count rises from 2 to 3 for it: duplicates are not merged.
    EXPECT_EQ(told, (std::vector<std::string>{"Dot:1", "A:2", "A by key:3", "B by key:4"}));
    ASSERT_EQ(productList().size(), 4u);
    EXPECT_EQ(productList()[0]->installPath, "C:\\CORVAN\\.\\");
    EXPECT_EQ(productList()[0]->dirName, "DOT");
    EXPECT_EQ(productList()[1]->installPath, "C:\\CORVAN\\A\\");
    EXPECT_EQ(productList()[2]->installPath, "C:\\CORVAN\\A\\\\");
    EXPECT_EQ(productList()[2]->dirName, "");
    // The same CORVAN.INF is read through the registry entry, so this second record of A has the
    // level of the first.
    EXPECT_EQ(productList()[2]->patchVersion, "1.0.0.1");
    EXPECT_EQ(productList()[3]->dirName, "B");
    EXPECT_TRUE(winMessageBoxLog().empty());
}

// The folder search runs before the key is opened, so X is already listed when the refusal ends
// the search with a message.
TEST(Products, AKeyThatCannotBeMadeEndsTheSearchWithWhatWasFound) {
    UpdaterDrive c;
    c.write("WINDOWS/CORVAN.INI", "[CorvanDirs]\r\nC:\\P=1\r\n");
    c.write("P/X/CORVAN.INF", "[Ident]\r\n");
    c.write("P/X/LANGUAGE.INF", "[Ident]\r\nTitle=X\r\n");
    winRegRefuseCreate(true);
    SearchCorvanDirs([](const std::string&, int) {});
    // Lifted before the assertions, since a failing ASSERT leaves the test at once and would keep
    // the refusal on for later tests.
    winRegRefuseCreate(false);
    ASSERT_EQ(productList().size(), 1u);
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "Create key failed!");
    // A missing key is made, and a search with no sources finds nothing.
    resetProducts();
    std::filesystem::remove(c.top / "WINDOWS/CORVAN.INI");
    // With CORVAN.INI gone and the refusal lifted, this search makes the missing key and returns
    // without enumerating it.
    SearchCorvanDirs([](const std::string&, int) {});
    EXPECT_TRUE(productList().empty());
    EXPECT_TRUE(c.exists("WINDOWS/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Corvan Works/Setup"));
}

} // namespace
