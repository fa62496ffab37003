// DATINDEX - the index of a DAT archive.
//
// The archive reader of the file layer and the datpack tool share this one
// description of the index. The reader treats the index as outside input: it
// refuses a count the index cannot hold, a name that is not terminated within
// its field and a member that lies (even partly) outside the archive, so
// nothing later can read past the index, a name or the file. No state; the
// caller owns the DatIndex.
#include "support/datindex.h"

#include <cctype>
#include <cstddef>
#include <cstring>

// Rows follow the packed order, and their widths add up to DAT_ENTRY_SIZE: 1 + 1 + 4 + 4 + 13 + 4
// = 27. The offsets are those of the struct in memory, where padding may separate the fields. The
// last row has width 0 and carries the struct size.
const PackField datIndexEntryDesc[] = {
    {1, offsetof(DatIndexEntry, unused0), 0},
    {1, offsetof(DatIndexEntry, unused1), 0},
    {4, offsetof(DatIndexEntry, size), 0},
    {4, offsetof(DatIndexEntry, unused6), 0},
    {DAT_NAME_SIZE, offsetof(DatIndexEntry, name), 0},
    {4, offsetof(DatIndexEntry, offset), 0},
    {0, sizeof(DatIndexEntry), 0},
};

namespace {

// Distance between entries in memory, padding included, so it is not the 27 bytes an entry takes
// in the file.
constexpr int32_t kStride = int32_t(sizeof(DatIndexEntry));

bool terminated(const char* name) {
    return std::memchr(name, 0, DAT_NAME_SIZE) != nullptr;
}

// The dot is in the list because datNameValid skips the one dot it allows; a second one is caught
// here.
bool forbidden(unsigned char c) {
    return c <= ' ' || c >= 0x7F || std::strchr("\"*+,/:;<=>?[\\]|.", c) != nullptr;
}

// A shorter name ends the loop at its NUL, since that differs from the other's character: "SKY"
// against "SKY.3DO" stops at index 3. So neither string is read past its end.
bool sameName(const char* a, const char* b) {
    for (int32_t i = 0; i < DAT_NAME_SIZE; ++i) {
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
        if (a[i] == 0) return true;
    }
    return false;
}

} // namespace

const char* datIndexStatusText(DatIndexStatus status) {
    switch (status) {
    case DatIndexStatus::Ok:
        return "Index read";
    case DatIndexStatus::NoCount:
        return "Unable to read number of entries";
    case DatIndexStatus::ShortIndex:
        return "Unable to read the index";
    case DatIndexStatus::TooMany:
        return "Damaged index: more than 300 entries";
    case DatIndexStatus::Unterminated:
        return "Damaged index: a name is not terminated";
    case DatIndexStatus::Outside:
        return "Damaged index: a member lies outside the file";
    }
    return "Damaged index";
}

DatIndexStatus datReadIndex(int32_t handle, PackReadFn read, int64_t archiveSize, DatIndex& index) {
    // Cleared first, so every early return leaves an empty index.
    index.count = 0;
    uint8_t countBytes[2];
    if (read(handle, countBytes, 2) != 2) return DatIndexStatus::NoCount;
    const uint16_t count = packGetU16(countBytes);
    if (count > DAT_MAX_ENTRIES) return DatIndexStatus::TooMany;
    // The result is compared in bytes of memory, not of file: it must be kStride for each entry,
    // although only 27 bytes are read for it.
    if (fRPSA(handle, index.entries.data(), kStride, count, datIndexEntryDesc, read) !=
        kStride * count) {
        return DatIndexStatus::ShortIndex;
    }
    for (int32_t i = 0; i < count; ++i) {
        const DatIndexEntry& e = index.entries[size_t(i)];
        if (!terminated(e.name)) return DatIndexStatus::Unterminated;
        // The sum is made in 64 bits: size INT32_MAX at offset 29 would wrap negative in 32 bits
        // and pass. A member may end exactly at archiveSize.
        if (e.offset < 0 || e.size < 0 || int64_t(e.offset) + e.size > archiveSize) {
            return DatIndexStatus::Outside;
        }
    }
    index.count = count;
    return DatIndexStatus::Ok;
}

int32_t datWriteIndex(int32_t handle, PackWriteFn write, const DatIndex& index) {
    // Both checks come before the first write, so a refused index puts nothing in the file.
    if (index.count > DAT_MAX_ENTRIES) return 1;
    for (int32_t i = 0; i < index.count; ++i) {
        if (!terminated(index.entries[size_t(i)].name)) return 1;
    }
    uint8_t countBytes[2];
    packPutU16(countBytes, index.count);
    if (int32_t result = write(handle, countBytes, 2); result != 0) return result;
    return fWPSA(handle, index.entries.data(), kStride, index.count, datIndexEntryDesc, write);
}

// With two members of 10 and 3 bytes, next starts at 2 + 2 x 27 = 56 and the offsets become 56 and
// 66. On false, the entries before the failing one already have their new offsets.
bool datLayout(DatIndex& index) {
    int64_t next = datIndexBytes(index.count);
    for (int32_t i = 0; i < index.count; ++i) {
        DatIndexEntry& e = index.entries[size_t(i)];
        if (e.size < 0 || next + e.size > INT32_MAX) return false;
        e.offset = int32_t(next);
        next += e.size;
    }
    return true;
}

// Splits at the first dot: "A.B.C" gives base 1 and extension 3, passes the length test and fails
// on its second dot. Without a dot base equals length, so every character is checked.
bool datNameValid(const char* name) {
    const char* dot = std::strchr(name, '.');
    const size_t length = std::strlen(name);
    const size_t base = dot ? size_t(dot - name) : length;
    const size_t ext = dot ? length - base - 1 : 0;
    if (base < 1 || base > 8 || (dot && (ext < 1 || ext > 3))) return false;
    for (size_t i = 0; i < length; ++i) {
        if (i != base && forbidden((unsigned char)name[i])) return false;
    }
    return true;
}

bool datSetName(DatIndexEntry& entry, const char* name) {
    if (!datNameValid(name)) return false;
    // Zeroing the field first supplies the NUL, as a valid name has at most 8 + 1 + 3 = 12
    // characters. name must not point into this entry, or it would be erased before the copy.
    std::memset(entry.name, 0, sizeof entry.name);
    for (size_t i = 0; name[i] != 0; ++i)
        entry.name[i] = char(std::toupper((unsigned char)name[i]));
    return true;
}

// The result points into index and is valid only as long as index is.
const DatIndexEntry* datLookup(const DatIndex& index, const char* name) {
    for (int32_t i = 0; i < index.count; ++i) {
        if (sameName(index.entries[size_t(i)].name, name)) return &index.entries[size_t(i)];
    }
    return nullptr;
}
