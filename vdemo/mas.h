// The MAS archive "omvik.mas": a count, a reserved word, a directory of
// fixed 32-byte entries {16-byte NUL-terminated upper-case name, offset from
// the data area, size, 8 reserved} and the members' bytes behind it
// (little-endian). The engine opens an archive, keeps the file open while
// its readers take members by name, and closes it after loading.
//
// Opening checks what the file says against the file: the count must fit
// the file, every name must end within its 16 bytes, and every member must
// lie inside the file; anything else is refused with -1 and a level-3 error,
// so readers can trust the directory. The archive table holds the open
// archives in slot order (the demo uses slot 0); the scene's texture loading
// walks it. Writing: masEncode, the one writer (tools/mkdata uses it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int32_t kMasHeaderBytes = 8;
inline constexpr int32_t kMasEntryBytes = 32;
inline constexpr int32_t kMasNameBytes = 16;
inline constexpr int32_t kMasSlots = 8;

struct MasEntry {
    char name[kMasNameBytes];
    int32_t offset;
    int32_t size;
};

struct MasArchive {
    char name[80];
    std::FILE* file;
    int32_t dataStart;
    int32_t entryCount;
    int32_t reserved;
    MasEntry* directory;
};

// dataStart (> 0) with *out the new record; -1 for an allocation failure or
// a malformed file, -2 when the file cannot be opened.
int32_t OpenMasArchive(const char* path, MasArchive** out);
// Closes the file; 0, or -1 when freeing the records failed.
int32_t CloseMasArchive(MasArchive* archive);
// The first entry named exactly `name` (at most 15 characters), or null.
const MasEntry* MasFind(const MasArchive* archive, const char* name);
// Reads `size` bytes of the member from byte `at` of it: false past its end
// or on a short read.
bool masRead(const MasArchive* archive, const MasEntry* entry, int32_t at, void* out, int32_t size);

// `name` upper-cased into out (NUL-terminated); false when it does not fit
// a directory name (empty or over 15 characters).
bool masUpperName(const char* name, char (&out)[kMasNameBytes]);

// The archive table.
void masTableClear();
void masTableAdd(MasArchive* archive);
int32_t masTableCount();
MasArchive* masTableAt(int32_t slot);

struct MasMember {
    std::string name;
    std::vector<uint8_t> bytes;
};
// The archive of these members in this order, names as given; empty when a
// name does not fit 15 characters.
std::vector<uint8_t> masEncode(const std::vector<MasMember>& members);
