// The property sheets' setup reader and the Garage Settings page on
// arbitrary bytes: only 128, 256 and 307 bytes are taken, and the page's
// texts end within their fields.
#include "propsheet/pages.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto setup = sheetSetupFromBytes(data, size);
    if (static_cast<bool>(setup) != (size == 128 || size == 256 || size == 307)) std::abort();
    if (!setup) return 0;
    const SheetPage page = sheetGaragePage(*setup);
    if (page.texts.at(1054).size() > 128 || page.texts.at(1088).size() > 51) std::abort();
    return 0;
}
