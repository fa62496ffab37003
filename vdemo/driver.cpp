// The display driver table (see driver.h).
#include "vdemo/driver.h"

namespace {

// The entries follow the field order of DisplayDriver. Each is callable, so callers need no null
// check, and bindTexture answers 0, its success code.
const DisplayDriver kNone = {
    [] {},
    [](TextureMap*) {},
    [](Scene*) {},
    [](Scene*, TextureMap*) { return int32_t(0); },
    [](int32_t) {},
    [](int32_t, int32_t, const uint8_t*) {},
    [](VlibBuffer, int32_t, int32_t, int32_t, int32_t, const uint16_t*, int32_t, int32_t) {},
    [] {},
    [] {},
    [](VlibBuffer, int32_t, int32_t, int32_t, int32_t, int32_t) {},
    [](VlibBuffer, int32_t, int32_t, int32_t, int32_t, int32_t) {},
    [](VlibBuffer, int32_t, int32_t, int32_t, int32_t) {},
    [](const int32_t*, int32_t) {},
};

DisplayDriver installed = kNone;

} // namespace

void InstallDriver(const DisplayDriver& driver) {
    // The table is copied, so the caller's own may go away; a reference got from currentDriver()
    // earlier now shows the new entries.
    installed = driver;
}

void RemoveDriver() {
    installed = kNone;
}

const DisplayDriver& currentDriver() {
    return installed;
}
