// Update archives: the files of one update (its patch script, its payload
// files, a program to run) in one file, and the unpacking the updater asks
// of the command interpreter it finds in COMSPEC. The format is our own:
//
//   8 bytes  "MRKPATCH"
//   u32      count (at most kMaxPatchEntries)
//   count x  { u16 name length (1-259), name (a relative path, '\' between
//              parts), u32 size, size bytes }
//
// little-endian, nothing after the last entry. A name is never absolute,
// never holds a drive, "." or ".." part, an empty part or a NUL: unpacking
// cannot write outside the folder it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kMaxPatchEntries = 4096;

struct PatchEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> writePatchArchive(const std::vector<PatchEntry>& entries);
// False, with the reason, for anything but a whole, valid archive.
bool readPatchArchive(const std::vector<uint8_t>& bytes, std::vector<PatchEntry>& entries, std::string& why);
bool patchNameAllowed(const std::string& name);

// The command interpreter's part: "/C ARCHIVE -o -d FOLDER" with host paths.
// Unpacks every entry into the folder (sub-folders made as needed), each
// written under a temporary name and renamed into place. The exit status:
// 0 done, 1 a refused command line, archive or name, 2 a file not written.
int patchUnpackCommand(const std::vector<std::string>& args, std::string& why);
