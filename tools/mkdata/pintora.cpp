// The paint program's template, pit crew pictures and sample car, made by the
// paint program's own code: the template from the sheet's description in the
// race palette (the program palette is the race's), the car as a new canvas
// on that template hands it to the car file; and the preview's car, the
// game's car body on the game's wheels wearing the new car's texture.
#include "tools/mkdata/pintora.h"

#include "graphics/dlbuild.h"
#include "graphics/palette.h"
#include "paint/canvas.h"
#include "paint/crewart.h"
#include "paint/template.h"
#include "resources/bitmaps.h"
#include "support/outfile.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/art2d.h"
#include "tools/mkdata/palette.h"

#include <QBuffer>

#include <filesystem>

std::array<uint32_t, 256> mkdataProgramPalette() {
    RacePalette race = mkdataRacePalette();
    const ResBitmap* window = resBitmap(idbBackground);
    palSetWindowColours(race.data(), window->colours.data() + kWindowColourFirst);
    return sheetPalette(race.data());
}

int mkdataPaintData(const MkdataPaths& paths, std::FILE* err) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(paths.home) / "pintorad";
    std::error_code ec;
    fs::create_directories(dir, ec);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    std::string why;
    const std::array<uint32_t, 256> palette = mkdataProgramPalette();
    const fs::path picture = dir / "CARSHEET.BMP";
    if (ec || !paintTemplatePicture(palette).save(&buffer, "BMP") ||
        !outFileSave(picture.string(), std::vector<uint8_t>(bmp.begin(), bmp.end()), &why)) {
        std::fprintf(err, "mkdata: %s: %s\n", picture.c_str(), why.empty() ? "not written" : why.c_str());
        return 1;
    }
    if (!paintWriteCrewPictures(paths.home, palette, &why)) {
        std::fprintf(err, "mkdata: %s\n", why.c_str());
        return 1;
    }
    const PaintCanvas canvas(sheetTemplate(), palette);
    std::vector<uint8_t> car;
    const fs::path sample = dir / "SAMPLE.CAR";
    if (!carPaintFileWrite(paintNewDriver(), canvas.model().colours, canvas.model().texture, car) ||
        !outFileSave(sample.string(), car, &why)) {
        std::fprintf(err, "mkdata: %s: %s\n", sample.c_str(), why.c_str());
        return 1;
    }
    // The preview's car: item 0 of CARS.3DO, the race's car body (ROADCAR)
    // in the one texture PAINTCAR.MIP, which the preview repaints. Its body
    // carries the wheels the game fits to a standing car: the slow band's,
    // of tyre maker 0; the preview fits maker 1's (SFRONTF, SREARF) to a
    // car of that maker.
    DlBuilder b;
    const int32_t painted = b.texture(0, kDefaultBodyColour, DlBuilder::subObject(0));
    const ObjectFile cars = b.file(b.items(b.end(), {painted}), {"PAINTCAR"}, {}, {"ROADCAR"});
    return artWriteFile(dir / "ROADCAR.3DO", objEncodeFile(artCarBodyOnWheels(0, 0)), err) &&
                   artWriteFile(dir / "CARS.3DO", objEncodeFile(cars), err) &&
                   artWriteFile(dir / "SFRONTF.3DO", objEncodeFile(artCarWheel(false, 0, 1)), err) &&
                   artWriteFile(dir / "SREARF.3DO", objEncodeFile(artCarWheel(true, 0, 1)), err) &&
                   artWriteFile(dir / "PAINTCAR.MIP", mipEncode(canvas.model().texture), err)
               ? 0
               : 1;
}
