// The car paint file, written and read field by field (see carpaint.h).
#include "shell/carpaint.h"

#include "graphics/carsheet.h"

#include <cstring>

namespace {

// Writes the low byte first, whatever the machine's byte order: 500 becomes F4 01 00 00. The
// shifts are done unsigned, so -1 simply becomes four FF bytes.
void put32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The whole field goes out, NULs included, so the fields after it keep fixed offsets.
template <size_t N> void putText(std::vector<uint8_t>& out, const std::array<char, N>& field) {
    out.insert(out.end(), field.begin(), field.end());
}

// A cursor over the caller's bytes, which are not copied and must outlive it. A read that does not
// fit fails, moves nothing and leaves its target alone, so a chain of reads joined with && stops
// at the first shortage.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool bytes(void* dest, size_t n) {
        // pos_ never passes size_, so the subtraction cannot wrap; a test of pos_ + n could.
        if (size_ - pos_ < n) return false;
        if (n) std::memcpy(dest, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool i32(int32_t& value) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                     uint32_t(b[3]) << 24);
        return true;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Where level n's pixels start in texture.pixels, or -1 when the level does
// not lie inside them.
int64_t levelStart(const MipTexture& texture, int32_t n) {
    // Level offsets count from the texture header, but pixels begins after the header and the
    // level records. With four levels that is 20 + 4 x 12 = 68 bytes, so a level at offset 108
    // starts at pixel 40.
    const int64_t first = kMipHeaderSize + int64_t(kMipLevelEntrySize) * texture.levelCount();
    const int64_t start = int64_t(texture.levels[size_t(n)].pixelOffset) - first;
    const int64_t bytes = int64_t(carLevelWidth(texture.width, n)) * carLevelHeight(texture.height, n);
    if (start < 0 || start + bytes > int64_t(texture.pixels.size())) return -1;
    return start;
}

} // namespace

int32_t carLevelWidth(int32_t width, int32_t level) {
    for (int32_t i = 0; i < level; ++i) width /= 2;
    return width;
}

int32_t carLevelHeight(int32_t height, int32_t level) {
    for (int32_t i = 0; i < level; ++i) height = height / 2 + height % 2;
    return height;
}

bool carPaintTextureFits(const MipTexture& texture) {
    // Two negative sizes would multiply to a positive byte count, so they are refused before the
    // levels are measured.
    if (texture.width < 0 || texture.height < 0) return false;
    for (int32_t n = 0; n < texture.levelCount(); ++n)
        if (levelStart(texture, n) < 0) return false;
    return true;
}

bool carPaintFileWrite(const DriverEntry& driver, const std::vector<CarColour>& colours,
                       const MipTexture& texture, std::vector<uint8_t>& out) {
    // Checked before out is touched: on false it keeps its contents, and in the loops below
    // levelStart cannot return -1.
    if (!carPaintTextureFits(texture)) return false;
    out.assign(kCarPaintMagicSize, 0);
    std::memcpy(out.data(), kCarPaintMagic, sizeof kCarPaintMagic);
    for (int32_t v : {driver.slot, driver.chassis, driver.engine, driver.tyreMaker}) put32(out, v);
    for (const auto& pair : driver.pairs) {
        put32(out, pair[0]);
        put32(out, pair[1]);
    }
    putText(out, driver.name);
    putText(out, driver.nickname);
    putText(out, driver.homeTown);
    putText(out, driver.country);
    putText(out, driver.countryCode);
    putText(out, driver.team);
    put32(out, static_cast<int32_t>(colours.size()));
    for (const CarColour& c : colours) {
        put32(out, c.id);
        put32(out, c.value);
    }
    const int32_t levels = texture.levelCount();
    for (int32_t v : {0, texture.width, texture.height, levels, texture.flatColour}) put32(out, v);
    // The offsets are counted afresh, not copied from the texture: the file holds the levels
    // packed in level order even where the pixels in memory have gaps or another order.
    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * levels;
    for (int32_t n = 0; n < levels; ++n) {
        put32(out, texture.levels[size_t(n)].columnMask);
        put32(out, texture.levels[size_t(n)].rowMask);
        put32(out, offset);
        offset += carLevelWidth(texture.width, n) * carLevelHeight(texture.height, n);
    }
    for (int32_t n = 0; n < levels; ++n) {
        const uint8_t* first = texture.pixels.data() + levelStart(texture, n);
        out.insert(out.end(), first,
                   first + size_t(carLevelWidth(texture.width, n)) * size_t(carLevelHeight(texture.height, n)));
    }
    return true;
}

bool carPaintFileRead(const uint8_t* data, size_t size, DriverEntry& driver,
                      std::vector<CarColour>& colours, MipTexture& texture) {
    Input in(data, size);
    char magic[kCarPaintMagicSize];
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, kCarPaintMagic, sizeof magic) != 0)
        return false;

    bool ok = in.i32(driver.slot) && in.i32(driver.chassis) && in.i32(driver.engine) &&
              in.i32(driver.tyreMaker);
    for (auto& pair : driver.pairs) ok = ok && in.i32(pair[0]) && in.i32(pair[1]);
    ok = ok && in.bytes(driver.name.data(), driver.name.size()) &&
         in.bytes(driver.nickname.data(), driver.nickname.size()) &&
         in.bytes(driver.homeTown.data(), driver.homeTown.size()) &&
         in.bytes(driver.country.data(), driver.country.size()) &&
         in.bytes(driver.countryCode.data(), driver.countryCode.size()) &&
         in.bytes(driver.team.data(), driver.team.size());
    if (!ok) return false;

    // The caller's table sets the count; the file can neither lengthen nor shorten it. Each id is
    // compared before its value is taken, so at a mismatch in the third entry the first two values
    // are already new.
    int32_t count = 0;
    if (!in.i32(count) || count != static_cast<int32_t>(colours.size())) return false;
    for (CarColour& c : colours) {
        int32_t id = 0, value = 0;
        if (!in.i32(id) || id != c.id || !in.i32(value)) return false;
        c.value = value;
    }

    int32_t reserved = 0, width = 0, height = 0, levels = 0, fifth = 0;
    if (!in.i32(reserved) || !in.i32(width) || !in.i32(height) || !in.i32(levels) || !in.i32(fifth))
        return false;
    if (width != texture.width || height != texture.height || levels != texture.levelCount()) return false;
    // Taken before the level records are checked, so a mismatch in those leaves the new flat
    // colour in place.
    texture.flatColour = fifth;
    for (const MipLevel& level : texture.levels) {
        // The offset is read only to step over it. The pixels are taken in level order and put
        // where the caller's own level records say.
        int32_t first = 0, second = 0, offset = 0;
        if (!in.i32(first) || !in.i32(second) || !in.i32(offset)) return false;
        if (first != level.columnMask || second != level.rowMask) return false;
    }
    for (int32_t n = 0; n < levels; ++n) {
        const int64_t start = levelStart(texture, n);
        if (start < 0) return false;
        const size_t bytes = size_t(carLevelWidth(width, n)) * size_t(carLevelHeight(height, n));
        if (!in.bytes(texture.pixels.data() + start, bytes)) return false;
    }
    return true;
}

bool carPaintFileLoad(const uint8_t* data, size_t size, DriverEntry& driver,
                      std::vector<CarColour>& colours, MipTexture& texture) {
    // The copies also give the reader the ids, sizes and level records it compares the file with.
    DriverEntry d = driver;
    std::vector<CarColour> c = colours;
    MipTexture t = texture;
    if (!carPaintFileRead(data, size, d, c, t)) return false;
    driver = d;
    colours = std::move(c);
    texture = std::move(t);
    return true;
}

std::vector<CarColour> carSetNewColours() {
    std::vector<CarColour> colours;
    // The order matters: the reader compares ids position by position and refuses a table in
    // another order.
    for (const int32_t region : carPanelRegions()) colours.push_back({region, kDefaultBodyColour});
    for (int s = 0; s < kCrewSlotCount; ++s) colours.push_back({kFirstCrewRegion + s, kDefaultBodyColour});
    return colours;
}
