// WIN - the quit request and the end of the process, both behind hooks so
// that tests can see them happen without the test program ending.
#include "platform/win/process.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct State {
    WinQuitHandler quitHandler;
    WinExitHook exitHook;
    bool quitPosted = false;
    int quitCode = 0;
};

State process;

} // namespace

void winPostQuitMessage(int code) {
    process.quitPosted = true;
    process.quitCode = code;
    if (process.quitHandler) process.quitHandler(code);
}

void winSetQuitHandler(WinQuitHandler handler) {
    process.quitHandler = std::move(handler);
}

bool winQuitPosted(int* code) {
    if (process.quitPosted && code) *code = process.quitCode;
    return process.quitPosted;
}

void winExitProcess(int code) {
    if (process.exitHook) process.exitHook(code);
    std::fflush(nullptr);
    std::exit(code);
}

void winSetExitHook(WinExitHook hook) {
    process.exitHook = std::move(hook);
}

void winResetProcess() {
    process = State{};
}
