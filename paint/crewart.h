// CREWART - the pictures of the pit crew and helmet window, drawn in code:
// the crew picture (212 x 351: the helmet above ten crew members, each
// slot's area in its slot entry 208 + s), the eight helmet part pictures
// (39 x 33, the part's area marked) and the ten suit pictures (66 x 65, a
// crew member and its number). All are 8-bit pictures in the sheet's
// palette; the data generator writes them to the data folder as strips and
// the program reads them once at start. No state.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <string>

// The program palette's entry of crew slot s: the crew picture draws slot s
// in it, and the window sets it to the slot's colour.
inline constexpr int kFirstCrewEntry = 208;
inline constexpr int crewPaletteEntry(int slot) { return kFirstCrewEntry + slot; }

inline constexpr int kCrewPictureWidth = 212, kCrewPictureHeight = 351;
inline constexpr int kHelmetPictureWidth = 39, kHelmetPictureHeight = 33;
inline constexpr int kSuitPictureWidth = 66, kSuitPictureHeight = 65;
inline constexpr int kHelmetParts = 8, kSuits = 10;
// Where the pictures lie under the program's home folder: the crew picture,
// and the helmet and suit pictures each stacked top to bottom in one strip.
inline constexpr char kCrewPictureFile[] = "pintorad/CREW.BMP";
inline constexpr char kHelmetPicturesFile[] = "pintorad/HELMETS.BMP";
inline constexpr char kSuitPicturesFile[] = "pintorad/SUITS.BMP";

struct CrewPictures {
    QImage crew;
    std::array<QImage, kHelmetParts> helmets;
    std::array<QImage, kSuits> suits;
};

// The pictures as drawn (what the generator writes), their colour table the
// program palette.
CrewPictures paintCrewPictures(const std::array<uint32_t, 256>& palette);
// Writes the three files under home; false, with the reason, when one cannot be written.
bool paintWriteCrewPictures(const std::string& home, const std::array<uint32_t, 256>& palette, std::string* why);
// Reads them; false, with the file and the reason, for a missing file or
// a picture of another size or kind.
bool paintLoadCrewPictures(const std::string& home, CrewPictures& out, std::string* why);
