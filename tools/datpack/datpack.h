// datpack - builds, lists and unpacks DAT archives on host paths (see
// datpack.cpp). Each command returns the program's exit status and reports
// failures on err.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct DatMember {
    std::string name; // an 8.3 name; stored upper-cased
    std::vector<uint8_t> bytes;
};

// Writes an archive of the members, in the order given, to path.
int datpackWrite(const std::string& path, const std::vector<DatMember>& members, std::FILE* err);

// Packs the files into a new archive at outPath, members named by the files'
// base names upper-cased (each must be an 8.3 name), in the order given.
int datpackCreate(const std::string& outPath, const std::vector<std::string>& files,
                  std::FILE* err);
// One line per member: name, size and offset.
int datpackList(const std::string& archivePath, std::FILE* out, std::FILE* err);
// The exact bytes of the member called name (ignoring case).
int datpackExtract(const std::string& archivePath, const std::string& name, std::FILE* out,
                   std::FILE* err);
