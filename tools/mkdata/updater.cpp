// The updater's sample. The installed product is at version 1.0.0.0 with no
// patch level yet, so the updater asks VERSION.INI, learns 1.0.0.1 and finds
// 1001A001.EXE: an archive whose script copies a newer TORVA.DAT (its
// version block says 1.0.0.2) over the installed one, adds DOCS\NEWS.TXT and
// raises the patch level to 1.0.0.2, for which the server has nothing more.
#include "tools/mkdata/updater.h"

#include "platform/win/version.h"
#include "support/outfile.h"
#include "tools/patcharc/patcharc.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A data file with a version block, aligned as a program's would be.
std::vector<uint8_t> payload(const std::string& text, uint32_t most, uint32_t least) {
    std::vector<uint8_t> bytes = bytesOf(text);
    while (bytes.size() % 4) bytes.push_back(0);
    const std::vector<uint8_t> block = winFileVersionBlock({most, least});
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

} // namespace

int mkdataUpdater(const MkdataPaths& paths, std::FILE* err) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(paths.home) / "UPDATER";
    const fs::path key = top / "c/WINDOWS/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Corvan Works/Setup/Torva";
    const fs::path product = top / "c/CORVAN/TORVA";
    const fs::path server = top / "server/private/update/TORVA";
    std::error_code ec;
    for (const fs::path& folder : {key, product, server}) fs::create_directories(folder, ec);

    const std::string script = "[Files]\r\nFile1=TORVA.DAT *DESTDIR\\\r\nFile2=NEWS.TXT\t*DESTDIR\\DOCS\\\r\n"
                               "[Info]\r\nPatchVersion=1.0.0.2\r\n";
    const std::vector<PatchEntry> update = {
        {"MERKPat.inf", bytesOf(script)},
        {"TORVA.DAT", payload("Torva race data, second edition\n", 0x00010000, 0x00000002)},
        {"NEWS.TXT", bytesOf("What is new: the second edition of the race data.\r\n")},
    };
    const struct {
        fs::path path;
        std::vector<uint8_t> bytes;
    } files[] = {
        {top / "c/WINDOWS/CORVAN.INI", bytesOf("[CorvanDirs]\r\nC:\\CORVAN=1\r\n")},
        {key / "Full Name", bytesOf("Torva")},
        {key / "Directory", bytesOf("C:\\CORVAN\\TORVA")},
        {product / "CORVAN.INF", bytesOf("[Ident]\r\nVersion=1.0.0.0\r\nPatchVersion=0.0.0.0\r\nPatchDate=Unknown\r\n"
                                         "ShortTitle=Torva\r\nReadme=readme.txt\r\nWebPage=none\r\n"
                                         "[Setup]\r\nInstallShield=0\r\nWin95Logo=1\r\n")},
        {product / "LANGUAGE.INF", bytesOf("[Ident]\r\nTitle=Torva\r\nDirName=TORVA\r\n")},
        {product / "TORVA.DAT", payload("Torva race data\n", 0x00010000, 0x00000000)},
        {server / "VERSION.INI", bytesOf("[VerRef]\r\n1.0.0.0=1.0.0.1\r\n")},
        {server / "1001A001.EXE", writePatchArchive(update)},
        {server / "1001A001.TXT", bytesOf("This update brings the second edition of the race data.\r\n")},
    };
    for (const auto& file : files) {
        std::string why;
        if (ec || !outFileSave(file.path.string(), file.bytes, &why)) {
            std::fprintf(err, "mkdata: %s: %s\n", file.path.string().c_str(), ec ? ec.message().c_str() : why.c_str());
            return 1;
        }
    }
    return 0;
}
