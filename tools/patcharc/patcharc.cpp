/*
 * Builds update archives in memory, parses them back under strict checks, and unpacks them to
 * disk. The writer puts down whatever it is given, while the reader applies the name rule and the
 * count limit and hands out entries only when the whole archive has parsed. The unpack command
 * relies on that: it parses everything first and touches the target folder only afterwards, so a
 * malformed archive leaves no files behind.
 */
#include "tools/patcharc/patcharc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[8] = {'M', 'R', 'K', 'P', 'A', 'T', 'C', 'H'};
constexpr size_t kMaxName = 259;
constexpr uint64_t kMaxArchive = 1ull << 31;

// Low byte first: 0x1234 becomes 34 12. Higher bits of v are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A cursor over the archive. The reads do no checking, so each must follow a take that covers it.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    // Compares with what is left instead of adding n to at, which could overflow. It holds as long
    // as at never passes the end.
    bool take(size_t n) { return n <= bytes.size() - at; }
    uint32_t u16() {
        const uint32_t v = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        return v;
    }
    uint32_t u32() {
        // Read in its own statement, so the low half is sure to be consumed before the high half.
        const uint32_t v = u16();
        return v | u16() << 16;
    }
};

} // namespace

// Splits at either kind of slash and looks at each part. "A\..\X" fails at its second part, and
// "A\" fails because the part after the last slash is empty.
bool patchNameAllowed(const std::string& name) {
    if (name.empty() || name.size() > kMaxName || name[0] == '\\' || name[0] == '/') return false;
    if (name.find(':') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Names are not checked here, so callers that want a readable archive test them with
// patchNameAllowed first. One entry "A" holding one byte takes 12 + 2 + 1 + 4 + 1 = 20 bytes.
std::vector<uint8_t> writePatchArchive(const std::vector<PatchEntry>& entries) {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put32(out, static_cast<uint32_t>(entries.size()));
    for (const PatchEntry& e : entries) {
        put16(out, static_cast<uint32_t>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        put32(out, static_cast<uint32_t>(e.bytes.size()));
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    return out;
}

bool readPatchArchive(const std::vector<uint8_t>& bytes, std::vector<PatchEntry>& entries, std::string& why) {
    entries.clear();
    Reader r{bytes};
    // Twelve bytes cover the magic and the count, so the count can be read below without another
    // check.
    if (!r.take(12) || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin())) {
        why = "not an update archive";
        return false;
    }
    r.at = 8;
    const uint32_t count = r.u32();
    if (count > kMaxPatchEntries) {
        why = "too many entries";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Each break for missing bytes leaves fewer entries than count, which the check after the
        // loop reports as a cut-short archive.
        if (!r.take(2)) break;
        const size_t length = r.u16();
        if (!r.take(length)) break;
        PatchEntry e;
        e.name.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(r.at + length));
        r.at += length;
        if (!patchNameAllowed(e.name)) {
            why = "entry " + std::to_string(i + 1) + " has a name that may not be unpacked";
            entries.clear();
            return false;
        }
        if (!r.take(4)) break;
        const uint32_t size = r.u32();
        if (!r.take(size)) break;
        e.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(r.at + size));
        r.at += size;
        entries.push_back(std::move(e));
    }
    // Both conditions matter: the first finds truncation, the second finds data after a complete
    // set of entries.
    if (entries.size() != count || r.at != bytes.size()) {
        why = entries.size() != count ? "the archive is cut short" : "bytes after the last entry";
        entries.clear();
        return false;
    }
    return true;
}

int patchUnpackCommand(const std::vector<std::string>& args, std::string& why) {
    if (args.size() != 5 || args[0] != "/C" || args[2] != "-o" || args[3] != "-d") {
        why = "usage: /C ARCHIVE -o -d FOLDER";
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path archive = args[1], folder = args[4];
    std::error_code error;
    if (!fs::is_regular_file(archive, error) || !fs::is_directory(folder, error)) {
        why = fs::is_directory(archive, error) ? archive.string() + " is a folder, not an archive"
                                               : "no archive " + archive.string() + " or folder " + folder.string();
        return 1;
    }
    // When the size cannot be read, file_size returns the largest value of its type, so that case
    // is refused here too.
    if (fs::file_size(archive, error) > kMaxArchive) {
        why = archive.string() + " is too large";
        return 1;
    }
    std::ifstream in(archive, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<PatchEntry> entries;
    if (!readPatchArchive(bytes, entries, why)) {
        why = archive.string() + ": " + why;
        return 1;
    }
    for (const PatchEntry& e : entries) {
        std::string relative = e.name;
        // Archive names may use backslashes, which a POSIX host would take as part of a file name
        // instead of a folder separator.
        for (char& c : relative)
            if (c == '\\') c = '/';
        const fs::path target = folder / relative;
        // The error is not looked at here: if the folder is missing, opening the temporary file
        // fails and written becomes false.
        fs::create_directories(target.parent_path(), error);
        // Beside the target, so the rename stays within one folder. An existing target is
        // replaced, so the later of two entries with the same name wins.
        const fs::path temporary = target.string() + "." + std::to_string(::getpid()) + ".part";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(e.bytes.data()), static_cast<std::streamsize>(e.bytes.size()));
        // Closed before the state is tested, so a failed final flush counts as a failed write.
        out.close();
        bool written = static_cast<bool>(out);
        if (written) {
            fs::rename(temporary, target, error);
            written = !error;
        }
        if (!written) {
            // Only the unfinished temporary is removed; entries already renamed into place stay.
            fs::remove(temporary, error);
            why = "cannot write " + target.string();
            return 2;
        }
    }
    return 0;
}
