// READERS - the library's own readers of the game's saved files: the saved
// game's session block, the setup record and the controls record, each
// kept as the bytes of its on-disk layout and read field by field by the
// pages. Every file is outside input: a reader takes a file only when its
// size and header are exactly what the game writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What a file name denotes, by its extension after the last '.' (case
// ignored): 0 saved race, 1 championship season, 2 garage setup, 3 control
// settings, -1 unknown.
enum SheetFileKind : int {
    kSheetRace = 0,
    kSheetSeason = 1,
    kSheetSetup = 2,
    kSheetControls = 3,
    kSheetUnknown = -1,
};
SheetFileKind sheetFileKind(const std::string& path);

// The saved game: a 16-byte header whose second word is the version 100,
// then the 11927-byte session block.
inline constexpr size_t kSheetHeaderBytes = 16;
inline constexpr int32_t kSheetSaveVersion = 100;
inline constexpr size_t kSheetBlockBytes = 11927;
using SheetBlock = std::array<uint8_t, kSheetBlockBytes>;

// The setup record: 128 (values only), 256 (with the comment) or 307 bytes
// (with the circuit's name); kept as the full 307.
inline constexpr size_t kSheetSetupBytes = 307;
inline constexpr size_t kSheetSetupComment = 128; // char[128]
inline constexpr size_t kSheetSetupTrack = 256;   // char[51]
using SheetSetup = std::array<uint8_t, kSheetSetupBytes>;

// The controls record: six 20-byte bindings and the linear-steering flag.
inline constexpr size_t kSheetControlsBytes = 124;
using SheetControls = std::array<uint8_t, kSheetControlsBytes>;

// From a file's whole contents; null when they are not such a record.
std::unique_ptr<SheetBlock> sheetSavedGameFromBytes(const uint8_t* data, size_t size);
std::unique_ptr<SheetSetup> sheetSetupFromBytes(const uint8_t* data, size_t size);
std::unique_ptr<SheetControls> sheetControlsFromBytes(const uint8_t* data, size_t size);

// From a file; null when it cannot be opened or is not such a record.
std::unique_ptr<SheetBlock> sheetReadSavedGame(const std::string& path);
std::unique_ptr<SheetSetup> sheetReadSetup(const std::string& path);
std::unique_ptr<SheetControls> sheetReadControls(const std::string& path);

// Little-endian fields of a record.
int32_t sheetI32(const uint8_t* at);
int16_t sheetI16(const uint8_t* at);
// The text of a char[capacity] field, up to its NUL or the field's end.
std::string sheetText(const uint8_t* at, size_t capacity);
