// CARPAINTSET - a roster entry's car as the game holds it, handed to and
// taken from car paint files: the export for the paint program and Save
// Car, the import of a painted or loaded car, and the store that makes the
// new paint part of the car set's archive CARS/<set>/<set>.DAT.
//
// The entry's car is its texture in the loaded car set ("cars.3do", the
// car's "<name>.MIP" member: the body parts of the paint sheet packed as
// graphics/carsheet.h packs them) and its panel colour table, kept in the
// car's "<name>.3DO" member of the archive. An import reads into copies and changes the car, in memory and in
// the archive, only when the whole file matched. The archive is patched in a
// copy that is renamed over it, so a failed store leaves it as it was. No
// state of its own; main thread.
#pragma once

#include "shell/carpaint.h"

#include <cstdint>
#include <string>
#include <vector>

struct DriverCarFiles;

// Patches the car whose texture is item textureIndex of the archive's
// CARS.3DO: the texture set into its "<name>.MIP" member (after the member's
// size word, the first header word 0), and, when colours are given and the
// archive has a "<name>.3DO" member, the colour table at its byte 36 (tag
// 0x8000000E, N, N {id, value}). false, archive unchanged, when a member is
// missing or the new bytes would not fill it exactly.
bool carSetPatchArchive(std::vector<uint8_t>& archive, int32_t textureIndex, const std::vector<CarColour>& colours,
                        const MipTexture& texture, std::string* why);
// The "<name>.3DO" member of a car: an empty object whose body carries the
// colour table at byte 36.
std::vector<uint8_t> carSetCarObject(const std::vector<CarColour>& colours);
// The colour table of the car whose texture is item textureIndex of the
// archive's CARS.3DO; the new car's table when the member is missing or
// holds another table.
std::vector<CarColour> carSetColours(const std::vector<uint8_t>& archive, int32_t textureIndex);
// carSetPatchArchive on the archive at a host path, written whole or not at
// all.
bool StoreCarInCarSet(const std::string& archivePath, int32_t textureIndex, const std::vector<CarColour>& colours,
                      const MipTexture& texture, std::string* why);

// The current car set's archive (a path of the game's drives).
std::string carSetArchivePath();

// The driver information dialog's car operations over the loaded car set.
const DriverCarFiles& carPaintDriverCars();
