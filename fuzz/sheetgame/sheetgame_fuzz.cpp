// The property sheets' saved-game reader and the Game Info and Season
// pages on arbitrary bytes: the reader takes only a whole header of version
// 100 with a whole block; the pages of any block (the input itself, padded
// with zeros behind a good header) stay within the block.
#include "propsheet/pages.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto taken = sheetSavedGameFromBytes(data, size);
    const bool whole = size >= kSheetHeaderBytes + kSheetBlockBytes && sheetI32(data + 4) == kSheetSaveVersion;
    if (static_cast<bool>(taken) != whole) std::abort();

    std::vector<uint8_t> file(kSheetHeaderBytes + kSheetBlockBytes, 0);
    file[4] = kSheetSaveVersion;
    std::memcpy(file.data() + kSheetHeaderBytes, data, std::min(size, kSheetBlockBytes));
    const auto block = sheetSavedGameFromBytes(file.data(), file.size());
    if (!block) std::abort();
    const SheetPage info = sheetGameInfoPage(*block);
    const SheetPage season = sheetSeasonPage(*block);
    for (const SheetPage* page : {&info, &season})
        for (const auto& [id, text] : page->texts)
            if (text.size() > 257) std::abort();
    return 0;
}
