// ASSETFILE - parsers and encoders of the art file formats.
//
// A parser reads from a byte range it never leaves: every count is checked
// against the bytes that remain before it is used, sizes are computed in 64
// bits, and a refused file leaves the output untouched. Encoders write the
// same fields in the same order; what they are given is assumed valid.
#include "graphics/assetfile.h"

#include "support/err.h"
#include "support/file.h"
#include "support/packing.h"

#include <algorithm>

namespace {

// The two directions of the formats' field lists below: word (int32),
// half (int16) and byte fields, little-endian. The reader stops at the
// first field that does not fit and reports it through ok().
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t left() const { return size_ - at_; }
    size_t at() const { return at_; }
    bool ok() const { return ok_; }
    // take() has already moved at_ past the field, so its bytes start 4 behind. A field that does
    // not fit leaves v as it was, which is why callers test ok() before using what they read.
    void word(int32_t& v) {
        if (take(4)) v = packGetI32(data_ + at_ - 4);
    }
    void half(int16_t& v) {
        if (take(2)) v = static_cast<int16_t>(packGetU16(data_ + at_ - 2));
    }
    void byte(uint8_t& v) {
        if (take(1)) v = data_[at_ - 1];
    }
    // Reports a shortage only through its return value and leaves ok_ alone. A caller that ignores
    // the result must have compared the length with the bytes left beforehand.
    bool bytes(size_t n, std::vector<uint8_t>& out) {
        if (left() < n) return false;
        out.assign(data_ + at_, data_ + at_ + n);
        at_ += n;
        return true;
    }

  private:
    // Failure is sticky: with 3 bytes left a word fails, and a byte asked for next fails too
    // although it would fit. No later field is then read from the wrong position, and one ok()
    // after a whole header covers all its fields.
    bool take(size_t n) {
        ok_ = ok_ && left() >= n;
        if (ok_) at_ += n;
        return ok_;
    }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Shares the method names word, half and byte with Reader, so one field list serves both
// directions. Its parameters are plain values where Reader takes references, which lets the
// encoders pass const structs through the same templates.
class Writer {
  public:
    void word(int32_t v) {
        uint8_t b[4];
        packPutI32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    void half(int16_t v) {
        uint8_t b[2];
        packPutU16(b, static_cast<uint16_t>(v));
        out.insert(out.end(), b, b + 2);
    }
    void byte(uint8_t v) { out.push_back(v); }
    void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
    std::vector<uint8_t> out;
};

// The fixed parts of the formats, once for the parser and the encoder.
struct ObjectHeader {
    int32_t bodySize = 0, root = 0;
    int32_t counts[3] = {}; // textures, patchmaps, sub-objects
};
// The order of the calls is the file layout. A field added or moved here changes parser and
// encoder together.
template <class IO, class Header> void objectHeaderFields(IO& io, Header& h) {
    io.word(h.bodySize);
    io.word(h.root);
    for (auto& count : h.counts) io.word(count);
}

// recordSize counts the bytes after its own word; levelCount entries follow.
template <class IO, class Texture, class Count>
void mipHeaderFields(IO& io, Texture& t, Count& recordSize, Count& levelCount) {
    io.word(recordSize);
    io.word(t.texelScale);
    io.word(t.width);
    io.word(t.height);
    io.word(levelCount);
    io.word(t.flatColour);
}
template <class IO, class Level> void mipLevelFields(IO& io, Level& level) {
    io.word(level.columnMask);
    io.word(level.rowMask);
    io.word(level.pixelOffset);
}

// The length is passed beside the struct because Patchmap does not store it: the parser keeps it
// in a local and the encoder derives it from the data.
template <class IO, class P, class Length> void patchmapHeaderFields(IO& io, P& p, Length& length) {
    io.byte(p.b0);
    io.byte(p.b1);
    io.byte(p.b2);
    io.byte(p.b3);
    io.word(length);
    io.word(p.value);
}

template <class IO, class Sprite> void spriteHeaderFields(IO& io, Sprite& s) {
    io.half(s.width);
    io.half(s.height);
    io.half(s.xOffset);
    io.half(s.yOffset);
}

// The name ends at the first zero byte, or takes all 8 bytes when there is none; whatever follows
// the zero is dropped. An unsafe name fails just like missing bytes, so a single bad name refuses
// the whole object.
bool readName(Reader& in, std::string& out) {
    std::vector<uint8_t> raw;
    if (!in.bytes(kAssetNameSize, raw)) return false;
    const auto end = std::find(raw.begin(), raw.end(), uint8_t(0));
    out.assign(raw.begin(), end);
    return assetNameIsSafe(out);
}

// Pads with zeros to the fixed 8 bytes. A name of exactly 8 characters gets no terminator, which
// readName expects, and a longer one is cut.
void writeName(Writer& out, const std::string& name) {
    uint8_t raw[kAssetNameSize] = {};
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kAssetNameSize), raw);
    out.bytes(raw, kAssetNameSize);
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, while 6 & 5 leaves 4. The v > 0 test is
// needed because 0 would pass the bit test too.
bool isPowerOfTwo(int32_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}

} // namespace

// When the file cannot be opened, out keeps its old contents; each later failure empties it.
bool assetReadFile(const char* name, std::vector<uint8_t>& out, std::string* why) {
    const FileHandle h = fileOpen(name);
    if (h == -1) {
        if (why) *why = "could not be opened";
        errFlag = 1;
        return false;
    }
    // The size is judged before the resize, so an error value or a huge file does not reach the
    // allocation.
    const int32_t size = fileSize(h);
    const char* problem = size <= 0                  ? "empty"
                          : size > kAssetMaxFileSize ? "larger than 64 MiB"
                                                     : nullptr;
    if (!problem) {
        out.resize(static_cast<size_t>(size));
        if (fileRead(h, out.data(), size) != size) problem = "could not be read whole";
    }
    // Closed before the problem is looked at, so success and failure both release the handle.
    fileClose(h);
    if (problem) {
        if (why) *why = problem;
        out.clear();
        errFlag = 1;
    }
    return !problem;
}

bool assetNameIsSafe(const std::string& name) {
    if (name.empty() || name.size() > size_t(kAssetNameSize)) return false;
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and so
    // be refused as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == '/' || c == ':') return false;
    return name.find("..") == std::string::npos;
}

// --- .3DO ---------------------------------------------------------------

bool objParseFile(const uint8_t* data, size_t size, ObjectFile& out) {
    Reader in(data, size);
    ObjectHeader header;
    objectHeaderFields(in, header);
    if (!in.ok()) return false;
    const int32_t bodySize = header.bodySize, root = header.root;
    const int32_t* counts = header.counts;
    // The body is a list of 32-bit words and holds at least one. The root is a byte offset to one
    // of them, so in a 4-byte body only root 0 passes.
    if (bodySize < 4 || bodySize % 4 != 0) return false;
    if (root < 0 || root % 4 != 0 || root >= bodySize) return false;
    // Summed in 64 bits: three counts near the int32 limit, times 8 bytes a name, come to about 5
    // x 10^10.
    int64_t names = 0;
    for (const int32_t c : header.counts) {
        if (c < 0) return false;
        names += c;
    }
    // Has to come before the resizes below, since it ties the counts to bytes that are really
    // there. After it the names and the body are known to fit, so the body loop needs no ok()
    // test. Bytes after the body are accepted and ignored.
    if (names * kAssetNameSize + bodySize > static_cast<int64_t>(in.left())) return false;

    ObjectFile file;
    file.rootOffset = root;
    // Same order as the header's counts and as objEncodeFile writes the names.
    std::vector<std::string>* lists[3] = {&file.textures, &file.patchmaps, &file.subObjects};
    for (int k = 0; k < 3; ++k) {
        lists[k]->resize(static_cast<size_t>(counts[k]));
        for (std::string& name : *lists[k])
            if (!readName(in, name)) return false;
    }
    file.body.resize(static_cast<size_t>(bodySize / 4));
    for (int32_t& word : file.body) in.word(word);
    // Filled in a local and moved out last, so a name refused halfway leaves the caller's object
    // unchanged.
    out = std::move(file);
    return true;
}

std::vector<uint8_t> objEncodeFile(const ObjectFile& file) {
    Writer out;
    ObjectHeader header;
    header.bodySize = static_cast<int32_t>(file.body.size() * 4);
    header.root = file.rootOffset;
    header.counts[0] = static_cast<int32_t>(file.textures.size());
    header.counts[1] = static_cast<int32_t>(file.patchmaps.size());
    header.counts[2] = static_cast<int32_t>(file.subObjects.size());
    objectHeaderFields(out, header);
    for (const auto* list : {&file.textures, &file.patchmaps, &file.subObjects})
        for (const std::string& name : *list) writeName(out, name);
    for (const int32_t word : file.body) out.word(word);
    // A member of a local is not moved implicitly on return; without std::move the whole buffer
    // would be copied.
    return std::move(out.out);
}

// --- .MIP ---------------------------------------------------------------

int32_t MipTexture::levelWidth(int32_t n) const {
    // The minimum of 1 matters for textures that are not square: an 8 x 2 texture has 2 x 1 texels
    // at level 2, where 2 >> 2 alone would give 0.
    return std::max(width >> n, 1);
}
int32_t MipTexture::levelHeight(int32_t n) const {
    return std::max(height >> n, 1);
}
const uint8_t* MipTexture::levelPixels(int32_t n) const {
    // Stored offsets count from the header start, while pixels begins behind the level entries.
    // With two levels that start is 20 + 2 x 12 = 44, so offset 52 is pixels[8]. n must be an
    // existing level.
    const int32_t start = kMipHeaderSize + kMipLevelEntrySize * levelCount();
    return pixels.data() + (levels[static_cast<size_t>(n)].pixelOffset - start);
}

bool mipParse(const uint8_t* data, size_t size, MipTexture& out) {
    Reader in(data, size);
    MipTexture texture;
    int32_t recordSize = 0, levelCount = 0;
    mipHeaderFields(in, texture, recordSize, levelCount);
    if (!in.ok()) return false;
    const int32_t width = texture.width, height = texture.height;
    // size - 4 cannot wrap, because ok() has shown that the size word and the header were there.
    if (recordSize < kMipHeaderSize || static_cast<size_t>(recordSize) > size - 4) return false;
    if (!isPowerOfTwo(width) || width > kMipMaxWidth || height < 1 || height > kMipMaxWidth)
        return false;
    // Every level is at least one texel wide: no more levels than halvings.
    int32_t maxLevels = 1;
    while ((width >> maxLevels) > 0) ++maxLevels;
    // Width 4 gives the widths 4, 2, 1 and so at most 3 levels; the maximum width of 1024 gives
    // 11. The limit also keeps the shifts in levelWidth and levelHeight small.
    if (levelCount < 1 || levelCount > maxLevels) return false;
    const int32_t pixelStart = kMipHeaderSize + kMipLevelEntrySize * levelCount;
    // The level entries now lie within the record, and the record within the file, so reading them
    // cannot fail.
    if (pixelStart > recordSize) return false;

    texture.levels.resize(static_cast<size_t>(levelCount));
    for (int32_t n = 0; n < levelCount; ++n) {
        MipLevel& level = texture.levels[static_cast<size_t>(n)];
        mipLevelFields(in, level);
        // In 64 bits, so a huge offset plus the texel count cannot wrap below recordSize. Levels
        // are checked one by one against the record, not against each other: they may overlap or
        // leave gaps.
        const int64_t texels = int64_t(texture.levelWidth(n)) * texture.levelHeight(n);
        if (level.pixelOffset < pixelStart || level.pixelOffset + texels > recordSize) return false;
    }
    // The result can be ignored: the entries end at pixelStart and recordSize was checked against
    // the file.
    in.bytes(static_cast<size_t>(recordSize - pixelStart), texture.pixels);
    out = std::move(texture);
    return true;
}

std::vector<uint8_t> mipEncode(const MipTexture& texture) {
    Writer out;
    const int32_t recordSize = kMipHeaderSize + kMipLevelEntrySize * texture.levelCount() +
                               static_cast<int32_t>(texture.pixels.size());
    const int32_t levelCount = texture.levelCount();
    mipHeaderFields(out, texture, recordSize, levelCount);
    for (const MipLevel& level : texture.levels) mipLevelFields(out, level);
    out.bytes(texture.pixels.data(), texture.pixels.size());
    return std::move(out.out);
}

// --- .PMP ---------------------------------------------------------------

const PatchmapScaleTable patchmapScaleTable = [] {
    // Each entry fits int8: the extremes are 100 x -128 / 100 = -128 and 100 x 127 / 100 = 127.
    PatchmapScaleTable table{};
    for (int32_t p = 0; p <= 100; ++p)
        for (int32_t b = 0; b < 256; ++b)
            table[size_t(p)][size_t(b)] = static_cast<int8_t>(p * (b - 128) / 100);
    return table;
}();

bool pmpParse(const uint8_t* data, size_t size, Patchmap& out) {
    Reader in(data, size);
    Patchmap patchmap;
    int32_t length = 0;
    patchmapHeaderFields(in, patchmap, length);
    if (!in.ok()) return false;
    // The pair's diagonal divides every size drawn with this patchmap.
    if (patchmap.b0 == 0 && patchmap.b1 == 0) return false;
    // The sign is tested before the cast, which would turn a negative length into a huge one.
    // Length 0 is accepted.
    if (length < 0 || length % 4 != 0 || static_cast<size_t>(length) > in.left()) return false;
    in.bytes(static_cast<size_t>(length), patchmap.data);
    patchmap.data.push_back(0);
    patchmap.data.push_back(0);
    out = std::move(patchmap);
    return true;
}

// Expects data to end with its two extra zeros, as pmpParse leaves it. dataLength() subtracts 2
// regardless, so data built without them would lose its last two bytes.
std::vector<uint8_t> pmpEncode(const Patchmap& patchmap) {
    Writer out;
    const int32_t length = patchmap.dataLength();
    patchmapHeaderFields(out, patchmap, length);
    out.bytes(patchmap.data.data(), static_cast<size_t>(patchmap.dataLength()));
    return std::move(out.out);
}

// --- .stp and .rol ------------------------------------------------------

int32_t spriteRunLength(const uint8_t* data, size_t size, int32_t width, int32_t height) {
    // A width or height of zero or less counts as no pixels: the loop is skipped and the result is
    // 0 bytes.
    const int64_t area = (width > 0 && height > 0) ? int64_t(width) * height : 0;
    int64_t covered = 0;
    size_t at = 0;
    while (covered < area) {
        if (at >= size) return -1;
        const uint8_t control = data[at++];
        int32_t count;
        // The skip bit is tested first, so 0x40 in a skip belongs to its count: 0xC5 skips 69
        // pixels. Skips reach 127, fills and literals 63. A count of 0 covers nothing but still
        // uses its control byte, so the loop always ends.
        if (control & 0x80) {
            count = control & 0x7F;
        } else if (control & 0x40) {
            count = control & 0x3F;
            if (at >= size) return -1;
            ++at;
        } else {
            count = control;
            if (size - at < size_t(count)) return -1;
            at += size_t(count);
        }
        covered += count;
    }
    if (covered != area || at > size_t(kAssetMaxFileSize)) return -1;
    return static_cast<int32_t>(at);
}

bool stpParse(const uint8_t* data, size_t size, PackedSprite& out) {
    Reader in(data, size);
    PackedSprite sprite;
    spriteHeaderFields(in, sprite);
    if (!in.ok()) return false;
    // Runs carry no stored length, so they are measured by walking them; the result tells where
    // this sprite ends.
    const int32_t runs = spriteRunLength(data + in.at(), in.left(), sprite.width, sprite.height);
    if (runs < 0) return false;
    in.bytes(static_cast<size_t>(runs), sprite.runs);
    out = std::move(sprite);
    return true;
}

std::vector<uint8_t> stpEncode(const PackedSprite& sprite) {
    Writer out;
    spriteHeaderFields(out, sprite);
    out.bytes(sprite.runs.data(), sprite.runs.size());
    return std::move(out.out);
}

bool rolParse(const uint8_t* data, size_t size, SpriteRoll& out) {
    Reader in(data, size);
    int32_t first = 0;
    in.word(first);
    // The first offset doubles as the table size: 8 means two sprites. Keeping it within the file
    // bounds the resize below and guarantees that the remaining table words can be read.
    if (!in.ok() || first < 4 || first % 4 != 0 || static_cast<size_t>(first) > size) return false;
    SpriteRoll roll;
    roll.sprites.resize(static_cast<size_t>(first / 4));
    for (size_t i = 0; i < roll.sprites.size(); ++i) {
        int32_t offset = first;
        if (i > 0) in.word(offset);
        // Also catches negative offsets, since first is at least 4. Offsets need not ascend, and
        // two entries may name the same sprite.
        if (offset < first || static_cast<size_t>(offset) >= size) return false;
        if (!stpParse(data + offset, size - static_cast<size_t>(offset), roll.sprites[i]))
            return false;
    }
    out = std::move(roll);
    return true;
}

std::vector<uint8_t> rolEncode(const SpriteRoll& roll) {
    Writer table, sprites;
    // Sprites start right behind the table. With two sprites, the first taking 13 bytes, the
    // offsets are 8 and 21.
    int32_t offset = static_cast<int32_t>(4 * roll.sprites.size());
    for (const PackedSprite& sprite : roll.sprites) {
        table.word(offset);
        const std::vector<uint8_t> bytes = stpEncode(sprite);
        sprites.bytes(bytes.data(), bytes.size());
        offset += static_cast<int32_t>(bytes.size());
    }
    table.bytes(sprites.out.data(), sprites.out.size());
    return std::move(table.out);
}
