// A roster entry's car to and from car paint files, and the car set's
// archive patched with the new paint (see carpaintset.h).
#include "shell/carpaintset.h"

#include "frontend/driverinfodlg.h"
#include "graphics/carsheet.h"
#include "graphics/dlbuild.h"
#include "graphics/dlnode.h"
#include "platform/fs/dosfs.h"
#include "presentation/carset.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "support/datindex.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/outfile.h"

#include <QCoreApplication>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Byte offset of the colour table in a car's .3DO member: the tag, the number of entries, then id
// and value of each. carSetCarObject writes it there, carSetColours reads it and
// carSetPatchArchive overwrites it, so the three must agree.
constexpr int32_t kColourTableAt = 36;
constexpr uint32_t kColourTableTag = 0x8000000E;
constexpr size_t kLargestCarFile = size_t(16) << 20;

int32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                uint32_t(b[at + 3]) << 24);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Returns false, so that a caller can set the reason and give up in one return; a null why drops
// the text.
bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

struct Member {
    size_t offset = 0, size = 0;
};

// The member of that name (any case), when the index and the member lie
// inside the archive.
bool findMember(const std::vector<uint8_t>& archive, const std::string& name, Member& out) {
    if (archive.size() < 2) return false;
    const size_t count = size_t(archive[0]) | size_t(archive[1]) << 8;
    if (archive.size() < size_t(datIndexBytes(int32_t(count)))) return false;
    // Each entry holds the size at byte 2, the name at 10 and the offset at 23. The first entry of
    // the name decides: when its range is bad the search ends without trying later ones.
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 + i * DAT_ENTRY_SIZE;
        char entry[DAT_NAME_SIZE + 1] = {};
        std::memcpy(entry, &archive[at + 10], DAT_NAME_SIZE);
        if (strcasecmp(entry, name.c_str()) != 0) continue;
        const int32_t size = get32(archive, at + 2), offset = get32(archive, at + 23);
        // The size is compared with what is left after the offset, so the test needs no sum that
        // could wrap.
        if (size < 0 || offset < 0 || size_t(offset) > archive.size() || size_t(size) > archive.size() - size_t(offset))
            return false;
        out = {size_t(offset), size_t(size)};
        return true;
    }
    return false;
}

bool readFile(const std::string& path, size_t largest, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad() && out.size() <= largest;
}

// The car set's models for the time of one car operation: the set stays as
// it was when it is loaded already (a session under way), else it is loaded
// for the operation and freed after it.
class CarSetModels {
  public:
    // Loading is tried only when no set is there. loadedHere_ is true only after it succeeded, so
    // the destructor does not free a set that was loaded before.
    CarSetModels() : loadedHere_(!carSetObjects() && rosterLoadCarSet() == 0) {
        fileChdir(libHomeDir());
        errClear();
    }
    ~CarSetModels() {
        if (loadedHere_) rosterFreeCarSet();
    }
    CarSetModels(const CarSetModels&) = delete;
    CarSetModels& operator=(const CarSetModels&) = delete;

  private:
    bool loadedHere_;
};

// The entry's texture in the loaded car set and its index there, or null.
MipTexture* entryTexture(int slot, int32_t* index) {
    ObjectRecord* set = carSetObjects();
    const ObjSlot item = rosterCarModel(slot);
    if (!set || item.object != set) return nullptr;
    // The path to the texture goes from the model's word to a node position and from the node to a
    // texture index. The node has to lie whole inside the body and be a texture node, its two top
    // bits aside; the index has to name a texture that is present.
    const int32_t node = set->body[size_t(item.word)];
    if (node < 0 || size_t(node) + DlTextureNode::kLength > set->body.size() ||
        (set->body[size_t(node)] & 0x3FFFFFFF) != DL_TEXTURE)
        return nullptr;
    const int32_t i = set->body[size_t(node) + DlTextureNode::kIndex];
    if (i < 0 || size_t(i) >= set->textures.size() || !set->textures[size_t(i)]) return nullptr;
    if (index) *index = i;
    return set->textures[size_t(i)];
}

DriverEntry entryRecord(int slot) {
    const RosterDriver d = rosterDriver(slot);
    DriverEntry e;
    e.slot = slot;
    e.chassis = d.chassis;
    e.engine = d.engine;
    e.tyreMaker = d.tyre;
    for (auto& pair : e.pairs) pair = {500, 0};
    carSetText(e.name, d.name);
    carSetText(e.nickname, d.nickname);
    carSetText(e.homeTown, d.hometown);
    carSetText(e.country, "USA");
    carSetText(e.countryCode, "USA");
    carSetText(e.team, d.team);
    return e;
}

// The colours the archive keeps for the car of that texture.
std::vector<CarColour> storedColours(int32_t index) {
    std::string host;
    std::vector<uint8_t> archive;
    // An archive that cannot be found or read counts as one without stored colours, so an export
    // still goes on with the default ones.
    if (!fsResolve(carSetArchivePath(), false, host) || !readFile(host, SIZE_MAX, archive)) return carSetNewColours();
    return carSetColours(archive, index);
}

bool exportCar(int slot, const std::string& path, std::string* why) {
    // texture points into the set that this object's destructor may free, so it has to outlive the
    // writing.
    const CarSetModels models;
    int32_t index = 0;
    const MipTexture* texture = entryTexture(slot, &index);
    if (!texture) return fail(why, "the car set has no car for this driver");
    std::vector<uint8_t> bytes;
    if (!carPaintFileWrite(entryRecord(slot), storedColours(index), *texture, bytes))
        return fail(why, "the car cannot be written");
    return outFileSave(path, bytes, why);
}

bool importCar(int slot, const std::string& path, std::string* why) {
    const CarSetModels models;
    int32_t index = 0;
    MipTexture* texture = entryTexture(slot, &index);
    if (!texture) return fail(why, "the car set has no car for this driver");
    std::vector<uint8_t> bytes;
    if (!readFile(path, kLargestCarFile, bytes)) return fail(why, path + ": cannot be read");
    // The record is read because it comes before the colours in the file, but nothing of it goes
    // back into the roster.
    DriverEntry driver;
    std::vector<CarColour> colours = carSetNewColours();
    // painted starts as the set's texture, so the file is held against its sizes and level
    // records, and a refused file leaves the set's own pixels alone.
    MipTexture painted = *texture;
    if (!carPaintFileLoad(bytes.data(), bytes.size(), driver, colours, painted))
        return fail(why, path + " is not a car file of this car set");
    painted.texelScale = texture->texelScale;
    *texture = painted;
    std::string archive;
    if (!fsResolve(carSetArchivePath(), false, archive)) return fail(why, carSetArchivePath() + ": not found");
    return StoreCarInCarSet(archive, index, colours, painted, why);
}

bool carSetWritable() {
    std::string host;
    return fsResolve(carSetArchivePath(), false, host) && !fsIsReadOnly(carSetArchivePath());
}

} // namespace

std::vector<uint8_t> carSetCarObject(const std::vector<CarColour>& colours) {
    DlBuilder b;
    ObjectFile car = b.file(b.end());
    // Zeros fill the object between its header and byte 36, so the tag lands where carSetColours
    // looks for it.
    car.body.resize((kColourTableAt - kObjectHeaderSize) / 4, 0);
    car.body.push_back(int32_t(kColourTableTag));
    car.body.push_back(int32_t(colours.size()));
    for (const CarColour& c : colours) car.body.insert(car.body.end(), {c.id, c.value});
    return objEncodeFile(car);
}

std::vector<CarColour> carSetColours(const std::vector<uint8_t>& archive, int32_t textureIndex) {
    std::vector<CarColour> colours = carSetNewColours();
    // Two lookups: the texture's index in CARS.3DO gives the car's name, and the member of that
    // name with .3DO holds the colours. A failure on the way gives the default table.
    Member objects, model;
    ObjectFile list;
    if (!findMember(archive, "CARS.3DO", objects) ||
        !objParseFile(archive.data() + objects.offset, objects.size, list) || textureIndex < 0 ||
        size_t(textureIndex) >= list.textures.size() ||
        !findMember(archive, list.textures[size_t(textureIndex)] + ".3DO", model) ||
        model.size < kColourTableAt + 8 + 8 * colours.size())
        return colours;
    const size_t at = model.offset + kColourTableAt;
    if (uint32_t(get32(archive, at)) != kColourTableTag || get32(archive, at + 4) != int32_t(colours.size()))
        return colours;
    // Filled apart from colours, so a wrong id in a late entry gives the plain defaults and not a
    // mixture. The third entry's id is at 36 + 8 + 2 x 8 = 60 in the member and its value at 64.
    std::vector<CarColour> stored = colours;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (get32(archive, at + 8 + 8 * i) != stored[i].id) return colours;
        stored[i].value = get32(archive, at + 12 + 8 * i);
    }
    return stored;
}

bool carSetPatchArchive(std::vector<uint8_t>& archive, int32_t textureIndex, const std::vector<CarColour>& colours,
                        const MipTexture& texture, std::string* why) {
    // The checks come before the first write, so on false the archive is as it was. Both parts are
    // overwritten in place and keep their length, so the index and the offsets of the other
    // members still hold.
    Member objects, mip, model;
    ObjectFile list;
    if (!findMember(archive, "CARS.3DO", objects) ||
        !objParseFile(archive.data() + objects.offset, objects.size, list))
        return fail(why, "the car set has no car list");
    if (textureIndex < 0 || size_t(textureIndex) >= list.textures.size())
        return fail(why, "the car list has no such car");
    const std::string name = list.textures[size_t(textureIndex)];
    MipTexture stored = texture;
    stored.texelScale = 0;
    const std::vector<uint8_t> set = mipEncode(stored);
    if (!findMember(archive, name + ".MIP", mip) || mip.size != set.size())
        return fail(why, name + ".MIP: the car set's texture is not of this car's size");
    std::vector<uint8_t> table;
    // An empty table means the texture alone is stored; the .3DO member is neither looked up nor
    // changed.
    const bool withTable = !colours.empty();
    if (withTable) {
        put32(table, kColourTableTag);
        put32(table, uint32_t(colours.size()));
        for (const CarColour& c : colours) {
            put32(table, uint32_t(c.id));
            put32(table, uint32_t(c.value));
        }
        if (!findMember(archive, name + ".3DO", model) || model.size < kColourTableAt + table.size())
            return fail(why, name + ".3DO: no room for the car's colours");
    }
    // The member's first four bytes stay as they are in the archive; the encoded ones are left
    // out.
    std::copy(set.begin() + 4, set.end(), archive.begin() + std::ptrdiff_t(mip.offset + 4));
    if (withTable) std::copy(table.begin(), table.end(), archive.begin() + std::ptrdiff_t(model.offset + kColourTableAt));
    return true;
}

bool StoreCarInCarSet(const std::string& archivePath, int32_t textureIndex, const std::vector<CarColour>& colours,
                      const MipTexture& texture, std::string* why) {
    std::vector<uint8_t> archive;
    if (!readFile(archivePath, SIZE_MAX, archive)) return fail(why, archivePath + ": cannot be read");
    if (!carSetPatchArchive(archive, textureIndex, colours, texture, why)) return false;
    return outFileSave(archivePath, archive, why);
}

// A set named X gives CARS\X\X.DAT under the home directory. The path is in the game's own form;
// the callers here take it through fsResolve to get a host path.
std::string carSetArchivePath() {
    const std::string set = getOptionText(0, OPT_CAR_SET);
    return std::string(libHomeDir()) + "\\CARS\\" + set + "\\" + set + ".DAT";
}

// The table is built at the first call and kept, so the Qt application object has to exist by then
// for its directory to be known.
const DriverCarFiles& carPaintDriverCars() {
    // The paint program is installed beside the game.
    static const DriverCarFiles files{exportCar, importCar, carSetWritable,
                                      (QCoreApplication::applicationDirPath() + "/pintora").toStdString()};
    return files;
}
