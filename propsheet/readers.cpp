// READERS - each reader takes at most one byte more than the largest record
// it accepts, so a longer file is refused without reading it whole; the
// saved game's season part and later modules are not read at all.
#include "propsheet/readers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

SheetFileKind sheetFileKind(const std::string& path) {
    // The last dot of the whole path counts, directories included: "dir.rac/file" gives "rac/file"
    // and "trailing." gives an empty extension, and neither matches a kind.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return kSheetUnknown;
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "rac") return kSheetRace;
    if (ext == "cmp") return kSheetSeason;
    if (ext == "stg" || ext == "st1") return kSheetSetup;
    if (ext == "cf1") return kSheetControls;
    return kSheetUnknown;
}

int32_t sheetI32(const uint8_t* at) {
    // Bytes are widened before shifting, so a top byte of 0x80 or more never overflows a signed
    // int; reading them singly needs no alignment. 64 00 00 00 gives 100.
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

int16_t sheetI16(const uint8_t* at) {
    return static_cast<int16_t>(uint16_t(at[0] | at[1] << 8));
}

std::string sheetText(const uint8_t* at, size_t capacity) {
    // The search stops at capacity, so a field filled to its end without a NUL yields all its
    // characters and nothing of the next field.
    const void* end = std::memchr(at, 0, capacity);
    const size_t n = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - at) : capacity;
    return std::string(reinterpret_cast<const char*>(at), n);
}

std::unique_ptr<SheetBlock> sheetSavedGameFromBytes(const uint8_t* data, size_t size) {
    // The size is tested first, so the version at bytes 4 to 7 is read only when present. 16 +
    // 11927 = 11943 bytes is the least taken; bytes beyond are ignored.
    if (size < kSheetHeaderBytes + kSheetBlockBytes || sheetI32(data + 4) != kSheetSaveVersion) return nullptr;
    auto block = std::make_unique<SheetBlock>();
    std::memcpy(block->data(), data + kSheetHeaderBytes, kSheetBlockBytes);
    return block;
}

std::unique_ptr<SheetSetup> sheetSetupFromBytes(const uint8_t* data, size_t size) {
    if (size != 128 && size != 256 && size != kSheetSetupBytes) return nullptr;
    auto setup = std::make_unique<SheetSetup>();
    setup->fill(0);
    // The bytes past size stay zero, so a 256-byte record has an empty circuit name.
    std::memcpy(setup->data(), data, size);
    if (size == 128) {
        static constexpr char kDefault[] = "Default Settings";
        // sizeof counts the NUL: 17 bytes into a field of 128.
        std::memcpy(setup->data() + kSheetSetupComment, kDefault, sizeof kDefault);
    }
    return setup;
}

std::unique_ptr<SheetControls> sheetControlsFromBytes(const uint8_t* data, size_t size) {
    if (size != kSheetControlsBytes) return nullptr;
    auto controls = std::make_unique<SheetControls>();
    std::memcpy(controls->data(), data, size);
    return controls;
}

namespace {

// Up to limit bytes of the file at path; false when it cannot be opened.
bool readUpTo(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.resize(limit);
    // The buffer is cut to what was read, so its size tells the converters how long the file was,
    // up to limit.
    out.resize(std::fread(out.data(), 1, limit, f));
    std::fclose(f);
    return true;
}

template <typename Record>
std::unique_ptr<Record> readFile(const std::string& path, size_t largest,
                                 std::unique_ptr<Record> (*fromBytes)(const uint8_t*, size_t)) {
    std::vector<uint8_t> bytes;
    // The extra byte exposes a file that is too long: a 400-byte setup arrives as 308 bytes and is
    // refused, where a limit of 307 would make it look whole.
    if (!readUpTo(path, largest + 1, bytes)) return nullptr;
    return fromBytes(bytes.data(), bytes.size());
}

}  // namespace

std::unique_ptr<SheetBlock> sheetReadSavedGame(const std::string& path) {
    std::vector<uint8_t> bytes;
    // No extra byte is asked for here, since a saved game may go on after its block.
    if (!readUpTo(path, kSheetHeaderBytes + kSheetBlockBytes, bytes)) return nullptr;
    return sheetSavedGameFromBytes(bytes.data(), bytes.size());
}

std::unique_ptr<SheetSetup> sheetReadSetup(const std::string& path) {
    return readFile(path, kSheetSetupBytes, sheetSetupFromBytes);
}

std::unique_ptr<SheetControls> sheetReadControls(const std::string& path) {
    return readFile(path, kSheetControlsBytes, sheetControlsFromBytes);
}
