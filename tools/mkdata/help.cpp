// The help files' texts, written with the help file writer. A paragraph's
// text marks a link as {<context>|<text>}, as the file does, and is read
// into spans with the file's own reader, so a slip in a text fails the run.
#include "tools/mkdata/help.h"

#include "support/outfile.h"

#include <filesystem>
#include <initializer_list>

namespace {

// Turns tables of topics, paragraphs and index words into help files on disk. Four builders each
// hand a title, a topic table and an index table to one helper, which writes them out as
// line-based help text and parses that text into a HelpFile. The save step builds all four in
// memory first, then formats each one and writes it below the home folder. The two stages fail
// differently: a text that does not parse aborts the process, while a file that cannot be saved
// gives the caller a message and the result 1. The builders share no state and can be called in
// any order.
struct Topic {
    // The number that links and index rows use to reach this topic. It has meaning only within one
    // help file: 24331 is the File menu in the game's help and New in the paint program's.
    // Changing it here means changing each {number|text} link and index row that uses it.
    int32_t context;
    // Goes into the topic line as it stands, spaces included. It must not be null, and a line
    // break in it would start a new statement. Links carry their own wording, so {22400|Open}
    // still reads "Open" although the topic is titled "Opening a saved game".
    const char* title;
    // One entry per paragraph. The list only refers to an array that lives until the end of the
    // call expression it is written in, so a Topic must not be stored for later use; helpFile
    // copies the characters into its own string before it returns.
    std::initializer_list<const char*> paragraphs;
};

// One index row, leading from a word to a topic. Several rows may share a context, as "weekend"
// and "sessions" both lead to topic 10, and a topic may have no row at all, as with 110.
struct Keyword {
    // Must be the context of a topic in the same call. Every row in the four tables below keeps to
    // this.
    int32_t context;
    // May contain spaces, since it is the rest of the line after the number: {12, "pit board"}
    // becomes "index 12 pit board".
    const char* word;
};

// Goes through text instead of filling a HelpFile directly, so link marks are split by the same
// code that reads a help file. The table {10, "Racing a weekend", {"A race..."}} gives the line
// "topic 10 Racing a weekend" and then "para A race...". Nothing is escaped on the way, so titles,
// paragraphs and words must each stay on one line. The result is a value and does not depend on
// the tables after the call.
HelpFile helpFile(const char* title, std::initializer_list<Topic> topics, std::initializer_list<Keyword> index) {
    // The title is wrapped in a std::string because two character pointers cannot be added; from
    // there on each + appends to a string.
    std::string text = "HELPFILE 1\ntitle " + std::string(title) + "\n";
    // A para line carries no context, so its place right after its topic line is all that ties it
    // to that topic. Topics keep the order of the table, which need not be numeric: 24331 stands
    // before 21400 in the game's help.
    for (const Topic& t : topics) {
        text += "topic " + std::to_string(t.context) + " " + t.title + "\n";
        // Each list entry becomes exactly one para line, however many source lines its literal
        // spans. A topic with an empty list would add its topic line alone.
        for (const char* p : t.paragraphs) text += "para " + std::string(p) + "\n";
    }
    // Index rows follow the last topic, in table order and unsorted. An empty index adds no lines.
    for (const Keyword& k : index) text += "index " + std::to_string(k.context) + " " + k.word + "\n";
    // Receives the parser's reason, which is read only when no HelpFile comes back.
    std::string why;
    std::optional<HelpFile> file = helpParse(text, &why);
    // A failure here is a mistake in the literals of this program, not in anything the user
    // supplied, so there is no error result for callers to check: the builders either return a
    // complete HelpFile or do not return.
    if (!file) {
        // Goes to stderr directly, because the builders take no stream; the err given to
        // mkdataHelpFiles is not used for this message. The title tells which of the four texts is
        // at fault.
        std::fprintf(stderr, "mkdata: the help text of %s: %s\n", title, why.c_str());
        // Ends the process without unwinding, so no destructors run and mkdataHelpFiles never gets
        // to return its 1.
        std::abort();
    }
    // The optional holds a value here, since the empty case has aborted above.
    return *file;
}

} // namespace

// The contents topic, context 1, links to every other topic of this help, so a new topic needs a
// link there as well if readers are to find it from the start. The text is built and parsed again
// on each call; nothing is kept between calls.
HelpFile mkdataGameHelp() {
    // In the tables a comma ends a paragraph, while literals with no comma between them join into
    // one. A dropped comma therefore merges two paragraphs without any compile error, and each
    // continued piece needs its own space at the join, as in "the kind " followed by "of racing".
    return helpFile(
        "ZOLT Zaruzu",
        {
            {1, "Contents",
             {"Welcome to ZOLT Zaruzu. Choose a topic:",
              "{10|Racing a weekend} - {11|Driving the car} - {12|The pit board} - {13|Racing against a friend}",
              "Windows and dialogs: {22000|The garage} - {21700|Driver information} - {21600|Car sets} - "
              "{21400|Browsing the tracks} - {22900|Race standings} - {22800|Qualifying standings} - "
              "{22600|The season's schedule} - {23100|Season standings} - {23000|A season race's result} - "
              "{23200|Calibrating a joystick} - {22100|Realism} - {21800|Graphics} - "
              "{21900|Advanced graphics} - {22400|Opening a saved game} - {22500|Saving a game} - "
              "{20100|Multiplayer race} - {20500|Connections}",
              "Menus: {110|Go!} - {111|Garage} - {112|Next Session} - {113|Replay} - {114|Standings} - "
              "{24331|The File menu} - {151|The Options menu} - {199|The Track menu}",
              "Press F1 in the main window to come back here. Shift+F1 and then a command or button shows "
              "that command's topic."}},
            {10, "Racing a weekend",
             {"A race weekend runs in sessions: practice, qualifying, the warm-up and the race. Pick the kind "
              "of racing in the {151|Options menu} (Preseason Testing, Single Race or Championship Season) "
              "and the track in the {199|Track menu}.",
              "Press {110|Go Race!} to drive the current session. When it is over, {112|Next Session} moves "
              "the weekend on; {114|Standings} shows where everyone stands, {113|Replay} shows the session "
              "again.",
              "Between sessions, set the car up in the {22000|garage}. Qualifying decides the starting grid; "
              "the race starts behind the pace car, which leads the field round until the green flag."}},
            {11, "Driving the car",
             {"Steer, accelerate and brake with the keys or the joystick chosen in Set Controls (Options "
              "menu); a joystick is {23200|calibrated} first.",
              "F10 switches between the cockpit and the chase camera. F1 to F9 open the pages of the "
              "{12|pit board}. Esc leaves the car and brings back the main window.",
              "Stay on the racing line, brake before the corners and watch the flags: yellow means a "
              "caution, white the last lap, the chequered flag the finish."}},
            {12, "The pit board",
             {"The pit board tells you how the race goes and what the crew will do at your next stop. F1 to "
              "F5 and F7 to F9 open its pages; the same key again closes the page.",
              "On the fuel page full stop and comma add or take away a gallon. On the tyre page Space "
              "chooses the wheel, Enter turns its change on or off, slash chooses the compound and full stop "
              "and comma set the pressure. The wing page and the stagger page work the same way; on the pit "
              "status page Enter chooses whether damage is repaired.",
              "Drive into the pit lane and stop in your pit: the crew carries out what the board says."}},
            {13, "Racing against a friend",
             {"Two computers joined by a serial cable or a modem race the same weekend. Choose Multiplayer "
              "Race in the Options menu; one player hosts, the other joins. Communication (Options menu) "
              "sets the port, the speed and the modem.",
              "The host chooses the track and the sessions; both cars race together, and the chat window "
              "(Window menu) carries messages between the players."}},
            {110, "Go!",
             {"Starts the current session of the weekend: you drive from the pit lane or, in the race, from "
              "your place on the grid. See {10|Racing a weekend}."}},
            {111, "Garage",
             {"Opens the {22000|garage}, where the car is set up for this track."}},
            {112, "Next Session",
             {"Ends the current session for everyone and moves the weekend on to the next one; the computer "
              "drivers finish it without you."}},
            {113, "Replay",
             {"Shows the last session again. Choose a car and a camera; the tape can run forwards, "
              "backwards, slowly or frame by frame."}},
            {114, "Standings",
             {"Shows the session's standings: see {22900|Race standings} and {22800|Qualifying standings}."}},
            {151, "The Options menu",
             {"The first items choose the kind of racing: Preseason Testing (practice alone), Single Race, "
              "Championship Season or Multiplayer Race.",
              "The others open the settings: Driver Info ({21700|Driver information}), Car Sets "
              "({21600|Car sets}), Realism, Graphics, Sound, Set Controls, Calibration "
              "({23200|Calibrating a joystick}) and Communication."}},
            {199, "The Track menu",
             {"Lists the installed tracks; choose one to race there. Browse opens {21400|Browsing the tracks}."}},
            {24331, "The File menu",
             {"New starts the chosen kind of racing afresh. Open and Save read and write a race "
              "or a season, with its standings and results, so that you can go on later. Print prints a "
              "saved race, a season, a garage setup or control settings."}},
            {21400, "Browsing the tracks",
             {"Choose a track in the list to see its picture and its facts: the length, the kind of track "
              "and the lap record. OK makes it the track of the next weekend."}},
            {21600, "Car sets",
             {"A car set is the field of cars and drivers you race against. Select a set and press OK to "
              "race with it; Duplicate copies the selected set under a new name, so that you can change "
              "the copy and keep the original."}},
            {21700, "Driver information",
             {"The list holds every driver of the car set. Choose one to see and change the name, the "
              "number and the car's colours; Paint Car opens the paint program on the car, Save Car and "
              "Load Car keep a paint job in a file."}},
            {22000, "The garage",
             {"The garage sets the car up for this track: tyre pressures and compounds, camber, springs, "
              "shocks, wings, gears, fuel and brake bias.",
              "Load and Save As keep a setup in a file; OK keeps the setup for the next session and Cancel "
              "leaves the car as it was. Changes count from the next time you leave the pits."}},
            {22600, "The season's schedule",
             {"The season's races in their order, with the winner of each race run so far. Select a race "
              "that has been run and press Race Results to see how it finished; Standings shows the "
              "{23100|season standings}."}},
            {22800, "Qualifying standings",
             {"Each driver's best qualifying lap, fastest first: the order of the starting grid. Save As "
              "writes the standings as a report and Print prints them."}},
            {22900, "Race standings",
             {"The running order of the race, with laps completed and the gap to the leader, updated while "
              "the race runs. Accelerate Time and Decelerate Time run the race on faster or slower while "
              "you watch. Save As and Print keep the report."}},
            {23100, "Season standings",
             {"The championship points of every driver after the races run so far, leader first."}},
            {23000, "A season race's result",
             {"How a race of the season finished: each driver's place, laps, time and the points won. OK "
              "goes back to the {22600|schedule}."}},
            {22100, "Realism",
             {"Sets how the weekend is run: the race length as a share of the full distance, the weather "
              "(its type, temperature and wind), the number and strength of the opponents, car damage and "
              "the rules such as flags and yellow-flag passing.",
              "Once a weekend has started, the race conditions are fixed until the next weekend."}},
            {21800, "Graphics",
             {"Chooses what is drawn on the track: each feature is Off, On or Auto (drawn while the frame "
              "rate allows it). Ahead and Behind set how far the scenery and the cars are drawn; the "
              "resolution and Show frame rate set the screen. The preview shows the choice.",
              "Advanced opens {21900|Advanced graphics}."}},
            {21900, "Advanced graphics",
             {"Frame Rate is the rate the Auto features keep up. Drag the items of Auto Detail Priority to "
              "choose which go first when the rate falls; Restore Default Order puts them back. The replay "
              "slider sets how much of the session the replay keeps, and Use Direct Draw the way the screen "
              "is drawn."}},
            {22400, "Opening a saved game",
             {"Choose a saved race or season in the list: its description shows what it holds. OK opens it "
              "and the weekend goes on where it was saved."}},
            {22500, "Saving a game",
             {"Type a file name or choose one in the list, then press OK: the race or season is written "
              "with its standings and results, so that {22400|Open} can go on with it later."}},
            {20100, "Multiplayer race",
             {"Choose Sponsor a race to host the weekend, or Join a race to drive in a friend's; a sponsor "
              "is picked in the list. The connection is set up in {20500|Connections}. See "
              "{13|Racing against a friend}."}},
            {20500, "Connections",
             {"Communication Options holds a connection per opponent: the port, speed, data bits, stop bits, "
              "parity and handshake of the line, whether it is direct or through a modem, and the number to "
              "dial. New and Delete add and remove connections; a modem's definition holds its commands to "
              "set up, dial, answer and hang up."}},
            {23200, "Calibrating a joystick",
             {"Move the joystick to all four corners and press a button, then leave it centred and press a "
              "button again. The sliders show what the game reads; OK keeps the calibration."}},
        },
        {{10, "weekend"},
         {10, "sessions"},
         {11, "keys"},
         {11, "driving"},
         {12, "pit board"},
         {12, "pit stops"},
         {13, "multiplayer"},
         {13, "modem"},
         {21400, "tracks"},
         {21600, "car sets"},
         {21700, "drivers"},
         {22000, "garage"},
         {22000, "setup"},
         {22600, "schedule"},
         {22800, "qualifying"},
         {22900, "standings"},
         {23100, "championship"},
         {23200, "joystick"},
         {113, "replay"}});
}

// Topics are reached in two levels: the contents link to 1900 and 9147, and those lead on to the
// single tools (1901 to 1906 and 1910) and to the crew and helmet topics (11800, 11830 and 11900).
// Removing a link from either of these two would leave its target out of reach from the contents,
// unless an index row names it, as one does for 1902.
HelpFile mkdataPaintHelp() {
    // Context 1900 serves both as the tools page and as the target of its own link "The pen", so
    // the pen has no topic of its own. Giving it one would need a new context and a change to that
    // link.
    return helpFile(
        "ZOLT Zaruzu Pintora",
        {
            {1, "Contents",
             {"Pintora paints the cars of ZOLT Zaruzu. Choose a topic:",
              "{2004|Getting started} - {1900|The tools} - {9144|The colours} - {9147|The pit crew and "
              "helmet} - {2007|Importing and exporting cars} - {2006|Technical support}",
              "Commands: {24331|New} - {24332|Open} - {24333|Save} - {24334|Save As} - {24321|Undo} - "
              "{9166|Zoom In} - {9167|Zoom Out} - {9145|The preview}",
              "Press F1 for the index. Shift+F1 and then a command, a tool or a button shows its topic."}},
            {2004, "Getting started",
             {"Open a car with File Open (a .CAR file of a car set), or start from the sample car. The "
              "window shows the car's flat paint sheet: the body, the number panels and the decals.",
              "Choose a colour in the colour window, a {1900|tool} in the tool bar and paint on the sheet. "
              "The preview (Window menu) shows the painted car in 3D. Save keeps the car for the game."}},
            {2006, "Technical support",
             {"Before you call, note what you did, what the program said and which version you have (About "
              "Pintora, Help menu). The phone numbers of technical support and customer service are in the "
              "launcher's Support button."}},
            {2007, "Importing and exporting cars",
             {"The game's Driver Information dialog opens Pintora on a driver's car with Paint Car; saving in "
              "Pintora hands the car back to the game.",
              "Export Decals writes the decals to a picture you can change in another program; Import Decal "
              "reads one back onto the sheet."}},
            {1900, "The tools",
             {"{1900|The pen} paints single texels, {1901|the eraser} puts back the body colour, "
              "{1902|the fill} fills an area of one colour, {1903|the selection} cuts out a rectangle to "
              "move, copy or turn, {1904|the body colour} paints a whole panel, {1905|the line} draws "
              "straight lines and {1906|the picker} takes a colour from the sheet. {1910|Text} writes "
              "lettering."}},
            {1901, "The eraser", {"Drag over the sheet to put back the body colour under the eraser."}},
            {1902, "The fill", {"Click an area: every touching texel of the same colour takes the current colour."}},
            {1903, "The selection",
             {"Drag a rectangle. Cut, Copy and Paste (Edit menu) work on it; rotate and flip turn it; drag it "
              "to move it and click outside to put it down."}},
            {1904, "The body colour", {"Click a panel of the body to paint all of it in the current colour."}},
            {1905, "The line", {"Press where the line starts and release where it ends."}},
            {1906, "The picker", {"Click the sheet: its colour becomes the current colour."}},
            {1910, "Text", {"Type the text, choose its font, then place it on the sheet like a selection."}},
            {9144, "The colours",
             {"The colour window holds the race palette's colours. Click one to paint in it; the bar shows "
              "the current colour. Shades darken or lighten a panel."}},
            {9145, "The preview", {"Shows the painted car in 3D as it will look in the race; drag to turn it."}},
            {9147, "The pit crew and helmet",
             {"The window shows the driver's helmet and the pit crew's suits. See {11800|Crew colours}, "
              "{11830|The helmet} and {11900|Crew suits}."}},
            {11800, "Crew colours",
             {"Each colour button is one part of the crew's suits: click it to give that part the current "
              "colour."}},
            {11830, "The helmet",
             {"Click a part of the helmet picture to paint it in the current colour. Clear Helmet starts "
              "again."}},
            {11900, "Crew suits",
             {"Click a suit to paint it in three shades of the current colour. Clear Suits starts "
              "again."}},
            {24331, "New", {"Starts a new car from the template, in the body colour."}},
            {24332, "Open", {"Opens a .CAR file."}},
            {24333, "Save", {"Saves the car in its file."}},
            {24334, "Save As", {"Saves the car in a file you name."}},
            {24321, "Undo", {"Takes back the last change."}},
            {9166, "Zoom In", {"Shows the sheet larger."}},
            {9167, "Zoom Out", {"Shows the sheet smaller."}},
        },
        {{2004, "starting"},
         {1900, "tools"},
         {1902, "fill"},
         {1903, "selection"},
         {9144, "colours"},
         {9147, "helmet"},
         {9147, "pit crew"},
         {2007, "import"},
         {2007, "export"},
         {2006, "support"}});
}

// The two topics link to each other, so either can be the starting point. Context 1 is the support
// text here, not a contents page as in the game's and the paint program's help.
HelpFile mkdataLauncherHelp() {
    return helpFile(
        "Tessel32",
        {
            {1, "Technical support",
             {"Technical support: call the publisher's support line, weekdays from 9 to 5. Customer service "
              "(orders and replacement discs): the customer service line, same hours.",
              "Before you call, note the product, its version (shown by the updater) and what the program "
              "said. See also {2|The launcher's buttons}."}},
            {2, "The launcher's buttons",
             {"README shows a product's read-me, WEB PAGE opens its page on the publisher's site, UPDATE "
              "starts the updater, SUPPORT shows {1|technical support}, UNINSTALL removes a product and EXIT "
              "ends the launcher. Each product button first asks which product you mean."}},
        },
        {{1, "support"}, {2, "buttons"}});
}

// Topic 1 is the way in and links to the three steps in the order they run: 2, 3, 4. The steps
// hold no links back. If a step is added or renumbered, the links in topic 1 and the index rows
// have to follow.
HelpFile mkdataUpdaterHelp() {
    // This title fills the title line and also names the text in the message printed when parsing
    // fails.
    return helpFile(
        "MERKPat",
        {
            {1, "Updating your products",
             {"MERKPat brings your products up to date from the publisher's update server, in a few steps:",
              "{2|Searching} finds the installed products. {3|Choosing} lets you pick the ones to update. "
              "{4|Downloading} fetches the updates and applies them."}},
            {2, "Searching",
             {"MERKPat looks in the folders where the publisher's products are installed and lists each "
              "one with its version. Next goes on when the search is over."}},
            {3, "Choosing",
             {"Tick each product to update; Next connects to the update server."}},
            {4, "Downloading",
             {"Start fetches each update; a transfer can take a few minutes on a modem. Continue applies "
              "what was fetched. A product that is running is asked to close first. Cancel stops at any "
              "step and leaves the products as they were."}},
        },
        {{2, "search"}, {3, "products"}, {4, "download"}});
}

// Returns 0 once all four files are saved, or 1 at the first one that cannot be, with its path and
// the reason printed to err. Files saved before the failure stay on disk and later ones are not
// tried: if the third fails, the first two are there and the fourth is not.
int mkdataHelpFiles(const MkdataPaths& paths, std::FILE* err) {
    // The file names below are appended to this and must stay relative, since joining an absolute
    // path would discard home. An empty home gives paths relative to the working directory.
    const std::filesystem::path home(paths.home);
    // The initialiser runs all four builders before the loop touches the disk, so a slip in even
    // the last text aborts before this call has written a help file.
    const struct {
        // The whole path with its folders. Upper and lower case are kept as written, which matters
        // on file systems that tell them apart: one name ends in .hlp, the others in .HLP.
        std::filesystem::path path;
        // The parsed form, not the text helpFile assembled; what reaches the disk is what
        // helpFormat makes of it.
        HelpFile file;
    } files[] = {
        {home / "TORVA.HLP", mkdataGameHelp()},
        {home / "PINTORA.HLP", mkdataPaintHelp()},
        {home / "UPDATER/c/CORVAN/UTILS/TESSEL32.HLP", mkdataLauncherHelp()},
        {home / "UPDATER/c/MERKPat.hlp", mkdataUpdaterHelp()},
    };
    for (const auto& f : files) {
        // Passing an error code selects the overload that reports failure through it instead of
        // throwing. The code is not examined: the save below decides whether the run goes on.
        std::error_code ec;
        // Makes every missing level, so UPDATER, c, CORVAN and UTILS can all come from one call,
        // and home itself for the first file. A folder that already exists is no error, which lets
        // the tool run again over the same home.
        std::filesystem::create_directories(f.path.parent_path(), ec);
        // Needs a name of its own because the span passed to outFileSave only points at these
        // characters; the string has to outlive that call.
        const std::string text = helpFormat(f.file);
        std::string why;
        // The cast views the characters as bytes without copying them. The length is size(), so
        // the string's closing zero is not part of the file.
        if (!outFileSave(f.path.string(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                         &why)) {
            std::fprintf(err, "mkdata: %s: %s\n", f.path.string().c_str(), why.c_str());
            return 1;
        }
    }
    return 0;
}
