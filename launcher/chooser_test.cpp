/*
 * Checks which products the chooser offers and what the dialog hands back. writeProducts fills a
 * test drive and registry with products that differ in one trait at a time, so a row missing from
 * a list points to the rule that dropped it. The first test compares the lists for four actions,
 * the second the cases where nothing can be offered, and the third drives the dialog through
 * choose() without running it. An UpdaterDrive has to exist before keys or files are written, and
 * the lists are read after both are in place.
 */
#include "launcher/chooser.h"

#include "updater/updater_testing.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

constexpr char kSite[] = "https://www.corvan-works.example/";

// Two registered products, two that are not usable, and four folders under
// C:\CORVAN: one the same product as a registered one (its title in another
// case), one whose DirName is not in its path and one without LANGUAGE.INF.
void writeProducts(const UpdaterDrive& drive) {
    const std::string setup = "SOFTWARE/Corvan Works/Setup/";
    drive.key(setup + "Torva", "Full Name", "Torva");
    drive.key(setup + "Torva", "Directory", "C:\\CORVAN\\TORVA");
    drive.key(setup + "Racer", "Full Name", "Racer Deluxe");
    drive.key(setup + "Racer", "Directory", "C:\\GAMES\\RACER");
    // No Directory value, so it has no folder to offer and is missing even from the unfiltered
    // list of action 0.
    drive.key(setup + "NoFolder", "Full Name", "No Folder");
    drive.key(setup + "Long", "Full Name", "Long");
    drive.key(setup + "Long", "Directory", "C:\\" + std::string(57, 'L')); // 60 characters: dropped, not cut
    // A WebPage of none keeps Torva out of the web list; Pit Lane writes it as NONE to show that
    // case does not matter.
    drive.write("CORVAN/TORVA/CORVAN.INF", "[Ident]\r\nWebPage=none\r\n");
    // The same folder is found through the registry and through C:\CORVAN, yet the lists hold it
    // once, under the registry's spelling of the title.
    drive.write("CORVAN/TORVA/LANGUAGE.INF", "[Ident]\r\nTitle=TORVA\r\nDirName=TORVA\r\n");
    drive.write("CORVAN/TORVA/readme.txt", "read me");
    // The file gone.txt is not written, so naming a read-me is not enough: Racer Deluxe is missing
    // from the read-me list.
    drive.write("GAMES/RACER/CORVAN.INF", "[Ident]\r\nWebPage=http://racer.example/\r\nReadme=gone.txt\r\n");
    drive.write("CORVAN/PITS/CORVAN.INF", "[Ident]\r\nWebPage=NONE\r\nReadme=PITS.TXT\r\n");
    drive.write("CORVAN/PITS/LANGUAGE.INF", "[Ident]\r\nTitle=Pit Lane\r\nDirName=pits\r\n");
    drive.write("CORVAN/PITS/pits.txt", "read me");
    drive.write("CORVAN/X/CORVAN.INF", "[Ident]\r\nWebPage=http://rally.example/\r\n");
    // RALLY does not occur in C:\CORVAN\X. That bars Rally from the uninstall list, while the web
    // list and action 0 still offer it.
    drive.write("CORVAN/X/LANGUAGE.INF", "[Ident]\r\nTitle=Rally\r\nDirName=RALLY\r\n");
    drive.write("CORVAN/NOLANG/CORVAN.INF", "[Ident]\r\n");
    drive.write("WINDOWS/CORVAN.INI", "[CorvanDirs]\r\nC:\\CORVAN=1\r\n");
}

// Joins title and data into one string per row, so that a failing comparison prints readable text.
std::vector<std::string> shown(const ChooserList& list) {
    std::vector<std::string> rows;
    for (const ChooserEntry& e : list.entries) rows.push_back(e.title + " = " + e.data);
    return rows;
}

TEST(ProductChooser, EachActionOffersTheProductsThatQualify) {
    UpdaterDrive drive;
    writeProducts(drive);
    // The rows are compared in order: the web site first where it applies, then registered
    // products, then those found by folder.
    const struct {
        int action;
        std::vector<std::string> rows;
    } cases[] = {
        {kChooseUninstall,
         {"Racer Deluxe = C:\\GAMES\\RACER", "Torva = C:\\CORVAN\\TORVA", "Pit Lane = C:\\CORVAN\\PITS"}},
        {kChooseWebPage,
         {"The Corvan Web Site = " + std::string(kSite), "Racer Deluxe = C:\\GAMES\\RACER",
          "Rally = C:\\CORVAN\\X"}},
        {kChooseReadme, {"Torva = C:\\CORVAN\\TORVA", "Pit Lane = C:\\CORVAN\\PITS"}},
        {0,
         {"Racer Deluxe = C:\\GAMES\\RACER", "Torva = C:\\CORVAN\\TORVA", "Pit Lane = C:\\CORVAN\\PITS",
          "Rally = C:\\CORVAN\\X"}},
    };
    for (const auto& c : cases) {
        const ChooserList list = chooserEntries(c.action, kSite);
        EXPECT_EQ(shown(list), c.rows) << c.action;
        EXPECT_TRUE(list.usable);
        EXPECT_TRUE(list.messages.empty());
    }
    EXPECT_EQ(chooserPrompt(kChooseWebPage), "Select the webpage to visit.");
    EXPECT_EQ(chooserPrompt(0), "These products were found on your system.\nSelect the product to work with below.");
}

TEST(ProductChooser, NothingUsableEndsWithTheMessage) {
    const struct {
        const char* name;
        bool keyThere, refuseKey;
        int action;
        std::vector<std::string> messages;
    } cases[] = {
        {"the key made anew, even for the web", false, false, kChooseWebPage, {"No Corvan products found!"}},
        {"no product with a read-me", true, false, kChooseReadme, {"No installed product with a README found!"}},
        {"the key cannot be made", false, true, kChooseUninstall, {"Create key failed!", "No Corvan products found!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterDrive drive;
        if (c.keyThere) drive.key("SOFTWARE/Corvan Works/Setup/Empty", "Full Name", "Empty");
        // The refusal outlives the call, so it is taken back right after the list is made;
        // otherwise the next case would run with it.
        winRegRefuseCreate(c.refuseKey);
        const ChooserList list = chooserEntries(c.action, kSite);
        winRegRefuseCreate(false);
        EXPECT_FALSE(list.usable);
        EXPECT_EQ(list.messages, c.messages);
    }
    UpdaterDrive drive;
    // Here the key exists before the call. That is the difference from the first case above, where
    // even the web action ends with a message.
    drive.key("SOFTWARE/Corvan Works/Setup/Empty", "Full Name", "Empty");
    const ChooserList site = chooserEntries(kChooseWebPage, kSite);
    EXPECT_TRUE(site.usable); // the publisher's site alone, once the key is there
    EXPECT_EQ(site.entries.size(), 1u);
}

// QApplication keeps references to argc and argv, so they have to live as long as the static
// application below; hence they stand outside the test.
int argc = 1;
char arg0[] = "launcher_tests";
char* argv[] = {arg0, nullptr};

TEST(ProductChooser, ChoosingHandsBackTheEntrysFolder) {
    // Widgets need an application object, and a process may have one at a time.
    static QApplication app(argc, argv);
    UpdaterDrive drive;
    writeProducts(drive);
    CProductChooserDlg chooser(kChooseReadme, kSite);
    chooser.choose(-1); // OK with nothing selected
    EXPECT_EQ(chooser.result(), "");
    // Qualified because the class's own result() returns the chosen folder and hides QDialog's
    // result code.
    EXPECT_EQ(chooser.QDialog::result(), QDialog::Rejected);
    // Row 0 of the read-me list is Torva and row 1 is Pit Lane.
    chooser.choose(1);
    EXPECT_EQ(chooser.result(), "C:\\CORVAN\\PITS");
    EXPECT_EQ(chooser.chosenTitle(), "Pit Lane");
    EXPECT_EQ(chooser.QDialog::result(), QDialog::Accepted);
}

} // namespace
