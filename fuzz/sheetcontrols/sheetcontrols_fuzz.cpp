// The property sheets' controls reader and the Control Settings page on
// arbitrary bytes: only 124 bytes are taken, and every binding of any
// values gets a bounded text.
#include "propsheet/pages.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto controls = sheetControlsFromBytes(data, size);
    if (static_cast<bool>(controls) != (size == kSheetControlsBytes)) std::abort();
    if (!controls) return 0;
    const SheetPage page = sheetControlsPage(*controls);
    for (int id = 1000; id <= 1005; ++id)
        if (page.texts.at(id).size() > 64) std::abort();
    return 0;
}
