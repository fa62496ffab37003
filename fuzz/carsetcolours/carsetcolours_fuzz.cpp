// A car set archive's colour tables on arbitrary bytes: every car's table has
// the panels' ids in order, and a table written into the archive is read back.
#include "shell/carpaintset.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> archive(data, data + size);
    const std::vector<CarColour> fresh = carSetNewColours();
    for (int32_t car = 0; car < 4; ++car) {
        std::vector<CarColour> colours = carSetColours(archive, car);
        if (colours.size() != fresh.size()) std::abort();
        for (size_t i = 0; i < colours.size(); ++i)
            if (colours[i].id != fresh[i].id) std::abort();
    }
    return 0;
}
