// The car document (see cardoc.h).
#include "paint/cardoc.h"

#include "support/outfile.h"

#include <cctype>
#include <fstream>
#include <iterator>

bool carDocHasCarExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    // The last dot of the whole path is used, folders included: "a.b/x" gives ".b/x", which is
    // four characters long but fails the letter comparison.
    const std::string ext = name.substr(dot);
    if (ext.size() != 4) return false;
    const char* car = ".car";
    // The cast keeps a char with its high bit set from reaching tolower as a negative number,
    // which is undefined.
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != car[i]) return false;
    return true;
}

std::string carDocPathWithExtension(const std::string& chosen) {
    return carDocHasCarExtension(chosen) ? chosen : chosen + ".car";
}

bool CarDocument::Open(const std::string& path, PaintCanvas& canvas, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (why) *why = "cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the value becomes a buffer size.
    if (size < 0 || size > kCarFileMaxSize) {
        if (why) *why = "is not a car file of this car";
        return false;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        if (why) *why = "cannot be read";
        return false;
    }
    // The load fills local copies; the canvas and driver_ take them over after it has succeeded.
    DriverEntry driver = driver_;
    PaintCarModel car = canvas.model();
    if (!carPaintFileLoad(bytes.data(), bytes.size(), driver, car.colours, car.texture)) {
        if (why) *why = "is not a car file of this car";
        return false;
    }
    canvas.LoadCar(car);
    driver_ = driver;
    path_ = path;
    newCar_ = false;
    return true;
}

bool CarDocument::Commit(PaintCanvas& canvas, const std::string& path, std::string* why) {
    // A new document has no path of its own, so an empty argument leaves target empty and the save
    // is refused below.
    const std::string target = path.empty() ? path_ : path;
    std::vector<uint8_t> bytes;
    if (target.empty() || !carPaintFileWrite(driver_, canvas.model().colours, canvas.model().texture, bytes)) {
        if (why) *why = "has nothing to be saved under";
        return false;
    }
    if (!outFileSave(target, bytes, why)) return false;
    // Reached after a successful save, so a failure keeps the old path and the canvas stays dirty.
    path_ = target;
    newCar_ = false;
    canvas.setClean();
    return true;
}
