/*
 * Drives launcherAction through a table of button presses against a RecordingHost, comparing the
 * ordered host calls, the outcome and the message box of each. The products live on an
 * UpdaterDrive, whose top folder plays the part of C:\, so profile reads and path resolution run
 * on real files. A second test checks the two name and address filters directly on accepted and
 * refused strings.
 */
#include "launcher/actions.h"

#include "launcher/chooser.h"
#include "launcher/launcher_testing.h"
#include "updater/updater_testing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kSite[] = "https://www.corvan-works.example/";

// Has to match the launcher's text to the letter, double space included; each expected message
// adds the address and a full stop.
const char kWebMessage[] = "Corvan Utilities was unable to locate an association for .HTML files on this system.\r\n"
                           "To access the Corvan Web Page, launch  your browser and open ";

TEST(LauncherActions, EachButtonIsRoutedToItsAction) {
    UpdaterDrive drive;
    // TORVA names its own read-me and web page, so neither default may appear in its calls.
    drive.write("CORVAN/TORVA/CORVAN.INF", "[Ident]\r\nReadme=notes.txt\r\nWebPage=http://torva.example/\r\n");
    drive.write("CORVAN/TORVA/notes.txt", "read me\r\n");
    // ODD holds the entries to be refused: a read-me that climbs out of its folder and an address
    // that is not http or https.
    drive.write("CORVAN/ODD/CORVAN.INF", "[Ident]\r\nReadme=..\\x.exe\r\nWebPage=file:///bin/sh\r\n");
    // This file exists so that "..\x.exe" would lead to something real; the refusal then has to
    // come from the name check, not from a missing file.
    drive.write("CORVAN/x.exe", "a program beside the product folders");
    // PLAIN has neither entry, so the read-me falls back to readme.txt and the web page to the
    // publisher's address.
    drive.write("CORVAN/PLAIN/CORVAN.INF", "[Ident]\r\n");
    drive.write("CORVAN/PLAIN/readme.txt", "read me\r\n");
    // Host paths, because the read-me action resolves the DOS path before it hands the document to
    // the shell.
    const std::string notes = (drive.top / "CORVAN/TORVA/notes.txt").string();
    const std::string plain = (drive.top / "CORVAN/PLAIN/readme.txt").string();
    const std::string web = std::string(kWebMessage);

    const struct {
        const char* name;
        int button;
        // nullopt stands for Cancel. Buttons that open no chooser carry it too, and their expected
        // calls hold no "choose" line.
        std::optional<std::string> chosen;
        // 42 is simply above the limit of 32; the failing case uses 32 itself, the highest answer
        // that still means failure.
        int shellAnswer;
        bool helpOpens, updaterStarts;
        // The order matters as well as the content: an update must give start, hide, wait, show,
        // and a failed start must leave "start" as the only call.
        std::vector<std::string> calls;
        LauncherOutcome outcome;
        std::string message; // the box shown, empty for none
    } cases[] = {
        {"read-me of the chosen product", kButtonReadme, "C:\\CORVAN\\TORVA", 42, true, true,
         {"choose 1003", "document " + notes}, LauncherOutcome::stay, ""},
        {"read-me by its default name", kButtonReadme, "C:\\CORVAN\\PLAIN", 42, true, true,
         {"choose 1003", "document " + plain}, LauncherOutcome::stay, ""},
        {"a read-me outside its folder is not opened", kButtonReadme, "C:\\CORVAN\\ODD", 42, true, true,
         {"choose 1003"}, LauncherOutcome::stay, ""},
        {"read-me cancelled", kButtonReadme, std::nullopt, 42, true, true, {"choose 1003"}, LauncherOutcome::stay,
         ""},
        {"web page of the chosen product ends the launcher", kButtonWeb, "C:\\CORVAN\\TORVA", 42, true, true,
         {"choose 1002", "address http://torva.example/"}, LauncherOutcome::close, ""},
        {"the publisher's site", kButtonWeb, kSite, 42, true, true, {"choose 1002", std::string("address ") + kSite},
         LauncherOutcome::close, ""},
        {"a product without a web page gets the publisher's", kButtonWeb, "C:\\CORVAN\\PLAIN", 42, true, true,
         {"choose 1002", std::string("address ") + kSite}, LauncherOutcome::close, ""},
        {"a failed open stays with the message", kButtonWeb, "C:\\CORVAN\\TORVA", 32, true, true,
         {"choose 1002", "address http://torva.example/"}, LauncherOutcome::stay, web + "http://torva.example/."},
        {"an address other than http is refused", kButtonWeb, "C:\\CORVAN\\ODD", 42, true, true, {"choose 1002"},
         LauncherOutcome::stay, web + "file:///bin/sh."},
        {"web cancelled", kButtonWeb, std::nullopt, 42, true, true, {"choose 1002"}, LauncherOutcome::stay, ""},
        {"update hides, waits and restores", kButtonUpdate, std::nullopt, 42, true, true,
         {"start /bin/merkpat --drive C=/c", "hide", "wait", "show"}, LauncherOutcome::stay, ""},
        {"an updater that does not start: nothing happens", kButtonUpdate, std::nullopt, 42, true, false,
         {"start /bin/merkpat --drive C=/c"}, LauncherOutcome::stay, ""},
        {"support opens the help", kButtonSupport, std::nullopt, 42, true, true, {"help C:\\U\\TESSEL32.HLP 1"},
         LauncherOutcome::stay, ""},
        {"help that fails says so", kButtonSupport, std::nullopt, 42, false, true, {"help C:\\U\\TESSEL32.HLP 1"},
         LauncherOutcome::stay, "Failed to launch help."},
        {"quit", kButtonQuit, std::nullopt, 42, true, true, {}, LauncherOutcome::close, ""},
        {"Enter's command does nothing", 1, std::nullopt, 42, true, true, {}, LauncherOutcome::stay, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box log outlives a single case, so without this reset the count below would include
        // boxes from earlier rows.
        winResetMessageBoxes();
        RecordingHost host;
        host.chosen = c.chosen;
        host.shellAnswer = c.shellAnswer;
        host.helpOpens = c.helpOpens;
        host.programStarts = c.updaterStarts;
        EXPECT_EQ(launcherAction(c.button, host, {kSite, "C:\\U\\TESSEL32.HLP", {"/bin/merkpat", "--drive", "C=/c"}}),
                  c.outcome);
        EXPECT_EQ(host.calls, c.calls);
        const auto& boxes = winMessageBoxLog();
        // An assertion rather than an expectation, since boxes[0] is read next and must exist.
        ASSERT_EQ(boxes.size(), c.message.empty() ? 0u : 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, "Corvan Utilities");
        }
    }
}

TEST(LauncherActions, ReadmeNamesAndAddressesThatAreTaken) {
    for (const char* name : {"readme.txt", "READ ME.TXT", "a..b"}) EXPECT_TRUE(launcherPlainFileName(name)) << name;
    // Each name breaks one rule: empty, a lone dot or pair of dots, a backslash, a slash, or a
    // colon, which alone rules out "C:x.exe".
    for (const char* name : {"", ".", "..", "..\\x.exe", "docs/x.txt", "C:x.exe", "\\x.txt"})
        EXPECT_FALSE(launcherPlainFileName(name)) << name;
    for (const char* address : {"http://a.example/", "HTTPS://a.example/x"})
        EXPECT_TRUE(launcherWebAddress(address)) << address;
    // "http:/a" fails for its single slash, and "none" is the word the chooser uses for a product
    // without a page.
    for (const char* address : {"", "none", "http:/a", "file:///bin/sh", "C:\\GAME.EXE", "javascript:x", "ftp://a"})
        EXPECT_FALSE(launcherWebAddress(address)) << address;
}

} // namespace
