// BGFILE - the lib and os file calls for the background task.
//
// In the coroutine mode (Win32s) the physics task runs on the main thread,
// and the file calls of one of its steps are made on the foreground's behalf:
// each wrapper asserts that the background is calling, packs its arguments
// into a record and runs the routine through fgCall.
// Everything a wrapper returns is the wrapped routine's result. Entered only
// from that one task, one call at a time.
#include "support/bgfile.h"

#include "support/err.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/timer.h"

#include <tuple>
#include <type_traits>

intptr_t fgCall(intptr_t (*routine)(void*), void* argument) {
    return routine(argument);
}

int32_t fgCallVoid(void (*routine)()) {
    routine();
    return 1;
}

int32_t fgCallShort(void (*routine)(int16_t), int16_t value) {
    routine(value);
    return 1;
}

#define BG_ASSERT() ERR_ASSERT(!fgActive(), "BGFILE")

namespace {

// Runs fn(arguments...) through fgCall, the arguments and the result in one
// record on the caller's stack.
template <auto Fn, class... A> auto inForeground(A... arguments) {
    struct Call {
        std::tuple<A...> arguments;
        std::invoke_result_t<decltype(Fn), A...> result;
    } call{{arguments...}, {}};
    fgCall(
        [](void* p) -> intptr_t {
            Call& c = *static_cast<Call*>(p);
            c.result = std::apply(Fn, c.arguments);
            return 0;
        },
        &call);
    return call.result;
}

} // namespace

int32_t bgLibOpen(const char* name) {
    BG_ASSERT();
    return inForeground<libOpen>(name);
}

int32_t bgLibRead(int32_t handle, void* buffer, int32_t count) {
    BG_ASSERT();
    return inForeground<libRead>(handle, buffer, count);
}

int32_t bgLibSeek(int32_t handle, int32_t offset, int32_t origin) {
    BG_ASSERT();
    return inForeground<libSeek>(handle, offset, origin);
}

int32_t bgLibClose(int32_t handle) {
    BG_ASSERT();
    return inForeground<libClose>(handle);
}

int32_t bgLibSize(int32_t handle) {
    BG_ASSERT();
    return inForeground<libSize>(handle);
}

int32_t bgOsWrite(int32_t handle, const void* buffer, int32_t count) {
    BG_ASSERT();
    return inForeground<osWrite>(handle, buffer, count);
}

int32_t bgOsCut(int32_t handle) {
    BG_ASSERT();
    return inForeground<osCut>(handle);
}

int32_t bgOsCreate(const char* name) {
    BG_ASSERT();
    return inForeground<osCreate>(name);
}

int32_t bgOsCreateNew(const char* name) {
    BG_ASSERT();
    return inForeground<osCreateNew>(name);
}

int32_t bgOsDelete(const char* name) {
    BG_ASSERT();
    return inForeground<osDelete>(name);
}

int32_t bgOsRename(const char* from, const char* to) {
    BG_ASSERT();
    return inForeground<osRename>(from, to);
}

int32_t bgOsGetCwd(char* buffer) {
    BG_ASSERT();
    return inForeground<osGetCwd>(buffer);
}

int32_t bgOsChdir(const char* path) {
    BG_ASSERT();
    return inForeground<osChdir>(path);
}

const char* bgOsFindFirstFile(const char* pattern) {
    BG_ASSERT();
    return inForeground<osFindFirstFile>(pattern);
}

const char* bgOsFindNextFile() {
    BG_ASSERT();
    return inForeground<osFindNextFile>();
}

const char* bgOsFindFirstDir(const char* pattern) {
    BG_ASSERT();
    return inForeground<osFindFirstDir>(pattern);
}

const char* bgOsFindNextDir() {
    BG_ASSERT();
    return inForeground<osFindNextDir>();
}

int32_t bgOsGetDrive() {
    BG_ASSERT();
    return inForeground<osGetDrive>();
}

int32_t bgOsSetDrive(int32_t drive) {
    BG_ASSERT();
    return inForeground<osSetDrive>(drive);
}
