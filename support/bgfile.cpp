// BGFILE - the lib and os file calls for the background task.
//
// In the coroutine mode (Win32s) the physics task runs on the main thread,
// and the file calls of one of its steps are made on the foreground's behalf:
// each wrapper asserts that the background is calling, packs its arguments
// into the one static argument record and runs the routine through fgCall.
// Everything a wrapper returns is the wrapped routine's result. Entered only
// from that one task, one call at a time.
#include "support/bgfile.h"

#include "support/err.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/timer.h"

namespace {

struct Arguments {
    const char* text;
    const char* text2;
    char* out;
    void* buffer;
    const void* input;
    int32_t handle, count, offset, origin;
};

Arguments args;

const char* textResult = nullptr;

} // namespace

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

// Each routine reads the record it is given; the text results of the search
// calls come back through textResult.
#define BG_RUN(expr)                                                                               \
    static_cast<int32_t>(fgCall(                                                                   \
        [](void* p) -> intptr_t {                                                                  \
            const Arguments& a = *static_cast<Arguments*>(p);                                      \
            (void)a;                                                                               \
            return expr;                                                                           \
        },                                                                                         \
        &args))

#define BG_TEXT(expr)                                                                              \
    (fgCall(                                                                                       \
         [](void* p) -> intptr_t {                                                                 \
             const Arguments& a = *static_cast<Arguments*>(p);                                     \
             (void)a;                                                                              \
             textResult = expr;                                                                    \
             return 0;                                                                             \
         },                                                                                        \
         &args),                                                                                   \
     textResult)

int32_t bgLibOpen(const char* name) {
    BG_ASSERT();
    args.text = name;
    return BG_RUN(libOpen(a.text));
}

int32_t bgLibRead(int32_t handle, void* buffer, int32_t count) {
    BG_ASSERT();
    args.handle = handle;
    args.buffer = buffer;
    args.count = count;
    return BG_RUN(libRead(a.handle, a.buffer, a.count));
}

int32_t bgLibSeek(int32_t handle, int32_t offset, int32_t origin) {
    BG_ASSERT();
    args.handle = handle;
    args.offset = offset;
    args.origin = origin;
    return BG_RUN(libSeek(a.handle, a.offset, a.origin));
}

int32_t bgLibClose(int32_t handle) {
    BG_ASSERT();
    args.handle = handle;
    return BG_RUN(libClose(a.handle));
}

int32_t bgLibSize(int32_t handle) {
    BG_ASSERT();
    args.handle = handle;
    return BG_RUN(libSize(a.handle));
}

int32_t bgOsWrite(int32_t handle, const void* buffer, int32_t count) {
    BG_ASSERT();
    args.handle = handle;
    args.input = buffer;
    args.count = count;
    return BG_RUN(osWrite(a.handle, a.input, a.count));
}

int32_t bgOsCreate(const char* name) {
    BG_ASSERT();
    args.text = name;
    return BG_RUN(osCreate(a.text));
}

int32_t bgOsDelete(const char* name) {
    BG_ASSERT();
    args.text = name;
    return BG_RUN(osDelete(a.text));
}

int32_t bgOsRename(const char* from, const char* to) {
    BG_ASSERT();
    args.text = from;
    args.text2 = to;
    return BG_RUN(osRename(a.text, a.text2));
}

int32_t bgOsGetCwd(char* buffer) {
    BG_ASSERT();
    args.out = buffer;
    return BG_RUN(osGetCwd(a.out));
}

int32_t bgOsChdir(const char* path) {
    BG_ASSERT();
    args.text = path;
    return BG_RUN(osChdir(a.text));
}

const char* bgOsFindFirstFile(const char* pattern) {
    BG_ASSERT();
    args.text = pattern;
    return BG_TEXT(osFindFirstFile(a.text));
}

const char* bgOsFindNextFile() {
    BG_ASSERT();
    return BG_TEXT(osFindNextFile());
}

const char* bgOsFindFirstDir(const char* pattern) {
    BG_ASSERT();
    args.text = pattern;
    return BG_TEXT(osFindFirstDir(a.text));
}

const char* bgOsFindNextDir() {
    BG_ASSERT();
    return BG_TEXT(osFindNextDir());
}

int32_t bgOsGetDrive() {
    BG_ASSERT();
    return BG_RUN(osGetDrive());
}

int32_t bgOsSetDrive(int32_t drive) {
    BG_ASSERT();
    args.handle = drive;
    return BG_RUN(osSetDrive(a.handle));
}
