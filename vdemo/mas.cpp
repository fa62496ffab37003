// The MAS archive (see mas.h).
#include "vdemo/mas.h"

#include "vdemo/bytes.h"
#include "vdemo/engine.h"

#include <cctype>
#include <cstring>

// OpenMasArchive allocates the record as a literal 128 bytes, so a MasArchive grown past that
// would be written beyond its block; this stops the build first.
static_assert(sizeof(MasArchive) <= 128, "the archive record is 128 bytes");

namespace {

struct Table {
    // A null slot below count belongs to an archive that has since been closed.
    MasArchive* slots[kMasSlots] = {};
    int32_t count = 0;
};

Table table;

// Shared failure exit once the file is open. The directory goes before the record because the
// record holds the only pointer to it, and the fixed -1 lets a check return this call directly.
// The caller's *out is still null here.
int32_t refuse(MasArchive* record, const char* path, const char* why) {
    SetLastError(3, "Bad MAS file %s: %s\n", path, why);
    if (record->file) std::fclose(record->file);
    EngineFree(record->directory);
    EngineFree(record);
    return -1;
}

} // namespace

int32_t OpenMasArchive(const char* path, MasArchive** out) {
    *out = nullptr;
    auto* record = static_cast<MasArchive*>(EngineAlloc(128));
    if (!record) {
        SetLastError(3, "Unable to allocate for MAS structure\n");
        return -1;
    }
    record->file = std::fopen(path, "rb");
    if (!record->file) {
        EngineFree(record);
        SetLastError(3, "Error opening MAS file %s\n", path);
        return -2;
    }
    uint8_t head[kMasHeaderBytes];
    if (std::fread(head, 1, sizeof head, record->file) != sizeof head) return refuse(record, path, "no header");
    const int32_t count = leGet32(head);
    record->reserved = leGet32(head + 4);
    if (std::fseek(record->file, 0, SEEK_END) != 0) return refuse(record, path, "cannot seek");
    const long fileSize = std::ftell(record->file);
    // Dividing the room left, rather than multiplying the count, keeps a huge count from
    // overflowing. A 78-byte file has (78 - 8) / 32 = 2 whole entries, so a count of 3 is refused.
    // A failed ftell gives -1 and is caught here too.
    if (count < 0 || fileSize < kMasHeaderBytes || count > (fileSize - kMasHeaderBytes) / kMasEntryBytes)
        return refuse(record, path, "the entry count does not fit the file");
    // Measuring the size left the position at the end, and the directory is read in sequence from
    // here.
    std::fseek(record->file, kMasHeaderBytes, SEEK_SET);
    record->entryCount = count;
    record->dataStart = kMasHeaderBytes + kMasEntryBytes * count;
    if (count > 0) {
        record->directory = static_cast<MasEntry*>(EngineAlloc(count * int32_t(sizeof(MasEntry))));
        if (!record->directory) {
            SetLastError(3, "Unable to allocate for MAS header\n");
            std::fclose(record->file);
            EngineFree(record);
            return -1;
        }
    }
    // Entries are decoded field by field from raw bytes, so the file layout does not depend on
    // MasEntry's; the last 8 bytes of each are dropped.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t raw[kMasEntryBytes];
        if (std::fread(raw, 1, sizeof raw, record->file) != sizeof raw) return refuse(record, path, "short directory");
        MasEntry& entry = record->directory[i];
        std::memcpy(entry.name, raw, kMasNameBytes);
        entry.offset = leGet32(raw + 16);
        entry.size = leGet32(raw + 20);
        if (!std::memchr(entry.name, 0, kMasNameBytes)) return refuse(record, path, "a name without its end");
        // The sum is 64-bit so that two large fields cannot wrap to a small one. With data at 72,
        // offset 4 and size 3 end at 79, which a 78-byte file refuses.
        if (entry.offset < 0 || entry.size < 0 ||
            int64_t(record->dataStart) + entry.offset + entry.size > int64_t(fileSize))
            return refuse(record, path, "a member past the end of the file");
    }
    *out = record;
    return record->dataStart;
}

// Table slots are emptied before the record is freed, so masTableAt cannot return a dead pointer.
// They are not closed up, which keeps the other archives' slot numbers. Entries obtained from
// MasFind die with the directory.
int32_t CloseMasArchive(MasArchive* archive) {
    if (!archive) return -1;
    if (archive->file) std::fclose(archive->file);
    archive->file = nullptr;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.slots[i] == archive) table.slots[i] = nullptr;
    const int32_t a = EngineFree(archive->directory);
    const int32_t b = EngineFree(archive);
    return a == 0 && b == 0 ? 0 : -1;
}

// Case matters here; callers with free-form names go through masUpperName first. The result points
// into the archive's directory.
const MasEntry* MasFind(const MasArchive* archive, const char* name) {
    if (!archive) return nullptr;
    for (int32_t i = 0; i < archive->entryCount; ++i)
        if (std::strncmp(archive->directory[i].name, name, kMasNameBytes) == 0) return &archive->directory[i];
    return nullptr;
}

// Each read seeks for itself, so members can be read in any order. The range is tested against the
// member, not the file: at 1 with size 7 fails for a 7-byte member.
bool masRead(const MasArchive* archive, const MasEntry* entry, int32_t at, void* out, int32_t size) {
    if (at < 0 || size < 0 || int64_t(at) + size > entry->size) return false;
    if (std::fseek(archive->file, long(archive->dataStart) + entry->offset + at, SEEK_SET) != 0) return false;
    return std::fread(out, 1, size_t(size), archive->file) == size_t(size);
}

bool masUpperName(const char* name, char (&out)[kMasNameBytes]) {
    const size_t length = std::strlen(name);
    if (length == 0 || length >= kMasNameBytes) return false;
    // The loop runs to length inclusive to copy the NUL. The unsigned char cast matters because
    // toupper is undefined for negative values other than EOF.
    for (size_t i = 0; i <= length; ++i) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    return true;
}

// Forgets the archives without closing them.
void masTableClear() {
    table = Table{};
}

void masTableAdd(MasArchive* archive) {
    if (table.count < kMasSlots) table.slots[table.count++] = archive;
}

// Counts slots handed out, including those emptied by a close, so a walk up to it must expect null
// from masTableAt.
int32_t masTableCount() {
    return table.count;
}

MasArchive* masTableAt(int32_t slot) {
    return slot >= 0 && slot < table.count ? table.slots[slot] : nullptr;
}

// An empty result can only mean a refused name, since even an archive without members has its 8
// header bytes. Both loops must keep the same member order, as the offsets are a running sum of
// sizes: members of 4 and 2 bytes get offsets 0 and 4.
std::vector<uint8_t> masEncode(const std::vector<MasMember>& members) {
    std::vector<uint8_t> out;
    lePut32(out, static_cast<int32_t>(members.size()));
    lePut32(out, 0);
    int32_t offset = 0;
    for (const MasMember& member : members) {
        if (member.name.empty() || member.name.size() >= size_t(kMasNameBytes)) return {};
        char name[kMasNameBytes] = {};
        std::memcpy(name, member.name.data(), member.name.size());
        out.insert(out.end(), name, name + kMasNameBytes);
        lePut32(out, offset);
        lePut32(out, static_cast<int32_t>(member.bytes.size()));
        out.insert(out.end(), 8, 0);
        offset += static_cast<int32_t>(member.bytes.size());
    }
    for (const MasMember& member : members) out.insert(out.end(), member.bytes.begin(), member.bytes.end());
    return out;
}
