// ERR - error reporting for the game and the paint program.
//
// errFlag is the soft error protocol: a caller clears it, runs a sequence of
// library calls and tests it afterwards. errReport names a text, a module and
// a line but shows nothing; with isError set it raises the flag. Assertions
// and fatal boxes end the program with a failure status, so a parent process
// or a script never mistakes them for success. Boxes go through the message
// box interface of platform/win, debug text through its console. Main thread
// (or the physics thread while the main thread waits for it). errorBox
// closes the multiplayer status box first, so the two never overlap.
#include "support/err.h"

#include "platform/win/console.h"
#include "platform/win/msgbox.h"
#include "platform/win/process.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "support/netsvc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

int errFlag = 0;

namespace {

constexpr int kTextSize = 256; // texts and messages are cut at 255 characters

std::string loadString(int id) {
    char text[kTextSize];
    winLoadString(id, text, kTextSize);
    return text;
}

int stringBox(int stringId) {
    WinMessageBox box;
    box.ownedByActiveWindow = true;
    box.text = loadString(stringId);
    box.caption = loadString(idsGameTitle);
    box.icon = WinIcon::error;
    return winMessageBox(box);
}

} // namespace

void errClear() {
    errFlag = 0;
}

void errReport(const char*, const char*, int, int isError) {
    if (isError) errFlag = 1;
}

void errAssertFail(const char* expr, const char* module, unsigned line) {
    char text[kTextSize];
    std::snprintf(text, sizeof text, "Assertion %s failed:  %s @%u", expr, module, line);
    WinMessageBox box;
    box.text = text;
    box.caption = "Assertion Failure";
    box.icon = WinIcon::error;
    winMessageBox(box);
    winExitProcess(EXIT_FAILURE);
}

void errFatalBox(int stringId) {
    stringBox(stringId);
    winPostQuitMessage(EXIT_FAILURE);
}

int errBox(int stringId) {
    return stringBox(stringId);
}

int errorBox(const char* text) {
    mpStatusClose();
    WinMessageBox box;
    box.systemModal = true;
    box.text = text;
    box.caption = "Error";
    box.icon = WinIcon::error;
    return winMessageBox(box);
}

void dbgPrintf(const char* format, ...) {
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    winConsoleWrite(text);
}

void dbgLog(const char*, ...) {}

void dbgDumpBytes(const char*, const void*, int, int) {}
