// DATINDEX - the index of a DAT archive: its layout, one reader that
// validates it and one writer (see datindex.cpp).
//
// Archive file, little-endian: u16 count, then count packed entries of 27
// bytes, then the member data at the offsets the entries give.
#pragma once

#include "support/packing.h"

#include <array>
#include <cstdint>

inline constexpr int32_t DAT_MAX_ENTRIES = 300; // entries the index can hold
inline constexpr int32_t DAT_ENTRY_SIZE = 27;   // packed bytes of one entry
inline constexpr int32_t DAT_NAME_SIZE = 13;    // an 8.3 name and its NUL

// One member. Packed layout: u8 @0, u8 @1, int32 size @2, int32 @6,
// name[13] @10, int32 offset @23. The game reads only size, name and offset;
// the writer stores 0 in the other three.
struct DatIndexEntry {
    uint8_t unused0;
    uint8_t unused1;
    int32_t size; // bytes of the member
    int32_t unused6;
    char name[DAT_NAME_SIZE]; // upper-case 8.3 name, NUL-terminated
    int32_t offset;           // first byte of the member from the start of the archive
};

extern const PackField datIndexEntryDesc[];

struct DatIndex {
    uint16_t count = 0;
    std::array<DatIndexEntry, DAT_MAX_ENTRIES> entries{};
};

enum class DatIndexStatus {
    Ok,
    NoCount,      // fewer than 2 bytes for the count
    ShortIndex,   // fewer than count x 27 bytes of index
    TooMany,      // count above DAT_MAX_ENTRIES
    Unterminated, // a name without a NUL within its 13 bytes
    Outside,      // a member that does not lie inside the archive
};

// The report text of a status ("Unable to read the index", ...).
const char* datIndexStatusText(DatIndexStatus status);

// Reads the count and the index from the start of the archive (the handle's
// current position) through read; archiveSize is the size of the whole file.
// Anything but Ok leaves index.count 0: a damaged index is never used.
DatIndexStatus datReadIndex(int32_t handle, PackReadFn read, int64_t archiveSize, DatIndex& index);

// Writes the count and the index through write: 0 on success, nonzero when a
// write fails or the index could not be read back (too many entries, a name
// without its NUL).
int32_t datWriteIndex(int32_t handle, PackWriteFn write, const DatIndex& index);

// Bytes of the count and an index of count entries: where member data begins.
inline int64_t datIndexBytes(int32_t count) {
    return 2 + int64_t(count) * DAT_ENTRY_SIZE;
}

// Places the members back to back behind the index, in index order, from
// their sizes: sets every offset. false when the archive would pass 2 GB.
bool datLayout(DatIndex& index);

// An 8.3 name: 1-8 characters, optionally a dot and 1-3 more, none of them
// blank, a control character or one of  " * + , / : ; < = > ? [ \ ] |
bool datNameValid(const char* name);
// Stores name upper-cased in the entry; false (entry unchanged) if not valid.
bool datSetName(DatIndexEntry& entry, const char* name);

// The first entry whose name equals name ignoring case, or null.
const DatIndexEntry* datLookup(const DatIndex& index, const char* name);
