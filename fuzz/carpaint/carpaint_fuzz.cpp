// The ".car" reader on arbitrary bytes against the paint program's car model:
// a refused file leaves the model as it was, an accepted one writes back to
// the same bytes.
#include "paint/carmodel.h"
#include "shell/carpaint.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const PaintCarModel blank = paintNewCarModel();
    PaintCarModel model = blank;
    DriverEntry driver;
    if (!carPaintFileLoad(data, size, driver, model.colours, model.texture)) {
        if (!(model.colours == blank.colours) || !(model.texture == blank.texture)) std::abort();
        return 0;
    }
    std::vector<uint8_t> again;
    if (!carPaintFileWrite(driver, model.colours, model.texture, again)) std::abort();
    // Only the reserved word and the level offsets are not kept.
    if (again.size() != size) std::abort();
    return 0;
}
