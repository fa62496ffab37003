// Installed-product discovery. The list is module state, cleared by
// resetProducts (start-up and tests). Reads go through the private-profile
// and registry stand-ins (platform/win), whose lengths cut each text as the
// product files' readers always have.
#include "updater/products.h"

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

#include <cctype>
#include <sys/stat.h>

namespace {

// Records are held by pointer, so a record keeps its address while the vector grows; resetProducts
// is what ends its life.
std::vector<std::unique_ptr<InstalledProduct>> products;
// Set by the look-ups and the search, not by AddProduct, so a record added directly leaves it
// false.
bool found = false;

// True only for a regular file: the DOS path is first resolved to a host path, and a folder of
// that name does not count.
bool fileExists(const std::string& dosPath) {
    std::string host;
    struct stat st {};
    return fsResolve(dosPath, false, host) && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The length is the most characters kept: with 8, "12/31/1999" is read as "12/31/19".
std::string ident(const std::string& file, const char* key, const char* fallback, size_t length) {
    return winGetPrivateProfileString("Ident", key, fallback, length, file);
}

// Expects both files to exist; its callers check that first. Title and folder name come from the
// language file, the versions and the date from CORVAN.INF.
void addFromFiles(const std::string& corvanInf, const std::string& languageInf) {
    found = true;
    // Keeps everything up to and including the last backslash: "C:\P\CORVAN.INF" gives "C:\P\". A
    // path without a backslash gives an empty install path.
    const size_t cut = corvanInf.rfind('\\');
    AddProduct(productLanguageTitle(languageInf), productLanguageDirName(languageInf),
               corvanInf.substr(0, cut == std::string::npos ? 0 : cut + 1), ident(corvanInf, "PatchDate", "Unknown", 8),
               ident(corvanInf, "PatchVersion", "0.0.0.0", 11), ident(corvanInf, "Version", "0.0.0.0", 11));
}

// A registered product: the look-up of "/i:" always joins "\\CORVAN.INF",
// the search joins it as the folder's end needs.
int addFromRegistry(const std::string& keyPath, bool alwaysBackslash) {
    const auto title = winRegQueryString(kRegistryRoot, keyPath, "Full Name", 259);
    const auto directory = winRegQueryString(kRegistryRoot, keyPath, "Directory", 259);
    // Both values are required; a key lacking either one adds nothing.
    if (!title || !directory) return 0;
    const bool ends = !directory->empty() && directory->back() == '\\';
    // For "C:\CORVAN\A\" the search opens "C:\CORVAN\A\CORVAN.INF", while the "/i:" look-up puts a
    // second backslash before the name.
    const std::string corvanInf = *directory + (ends && !alwaysBackslash ? "CORVAN.INF" : "\\CORVAN.INF");
    if (!fileExists(corvanInf)) return 0;
    const size_t cut = directory->rfind('\\');
    // The last part of the directory serves as the server folder: "C:\GAMES\Y" gives "Y", and a
    // directory ending in a backslash gives an empty name.
    const std::string dirName = cut == std::string::npos ? *directory : directory->substr(cut + 1);
    found = true;
    AddProduct(*title, dirName, *directory + "\\", ident(corvanInf, "PatchDate", "Unknown", 8),
               ident(corvanInf, "PatchVersion", "0.0.0.0", 11), ident(corvanInf, "Version", "0.0.0.0", 11));
    return 1;
}

} // namespace

const std::vector<std::unique_ptr<InstalledProduct>>& productList() { return products; }
bool productFound() { return found; }

// Destroys the records, so references taken from the list before this call must not be used after
// it.
void resetProducts() {
    products.clear();
    found = false;
}

void AddProduct(const std::string& title, const std::string& dirName, const std::string& installPath,
                const std::string& patchDate, const std::string& patchVersion, const std::string& version) {
    auto product = std::make_unique<InstalledProduct>();
    product->title = title;
    product->dirName = dirName;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold for accented letters.
    for (char& c : product->dirName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    product->installPath = installPath;
    product->patchDate = patchDate;
    product->patchVersion = patchVersion;
    product->version = version;
    products.push_back(std::move(product));
}

std::string productShortTitle(const std::string& corvanInf) { return ident(corvanInf, "ShortTitle", "Unknown", 259); }
std::string productLanguageTitle(const std::string& languageInf) {
    return ident(languageInf, "Title", "Unknown Product", 259);
}
// Returned in the case the file uses; AddProduct converts to upper case for the list, and a caller
// filling a record itself has to do the same.
std::string productLanguageDirName(const std::string& languageInf) {
    return ident(languageInf, "DirName", "Unknown", 11);
}

int FindProductByPath(const std::string& corvanInf, const std::string& languageInf) {
    if (!fileExists(corvanInf) || !fileExists(languageInf)) return 0;
    addFromFiles(corvanInf, languageInf);
    return 1;
}

void SearchCorvanDirs(const std::function<void(const std::string& title, int count)>& onFound) {
    // Reports the last record of the list, so it may be called only right after a product was
    // added.
    auto tell = [&] { onFound(products.back()->title, static_cast<int>(products.size())); };
    // The folder is the key, not the value: the line "C:\CORVAN=1" names C:\CORVAN.
    for (const std::string& folder : winGetPrivateProfileKeys("CorvanDirs", 2600, "CORVAN.INI")) {
        FsFindData entry;
        const int search = fsFindFirst(folder + "\\*.*", entry);
        for (bool more = search != 0; more; more = fsFindNext(search, entry)) {
            // Plain folders only: "." and ".." count, a read-only one does not.
            if (!entry.isDirectory || entry.readOnly) continue;
            // The entry "." gives "C:\CORVAN\.\CORVAN.INF", which is how a product lying directly
            // in the listed folder is found.
            const std::string inf = folder + "\\" + entry.name + "\\CORVAN.INF";
            const std::string language = folder + "\\" + entry.name + "\\LANGUAGE.INF";
            if (!fileExists(inf) || !fileExists(language)) continue;
            addFromFiles(inf, language);
            tell();
        }
        fsFindClose(search);
    }
    // Opens the key or makes it when missing. On failure the user is told and the search ends, but
    // the products found in the folders stay listed.
    const WinRegCreate opened = winRegCreateKey(kRegistryRoot, kProductKey);
    if (opened == WinRegCreate::failed) {
        winMessageBox({false, false, "Create key failed!", "MERKPat", WinButtons::ok, WinIcon::none});
        return;
    }
    // A key made just now has no subkeys, so there is nothing to enumerate.
    if (opened == WinRegCreate::created) return;
    std::string name;
    // The index must advance for skipped names too, or a name that is too long would be read again
    // without end.
    for (size_t index = 0;; ++index) {
        const WinRegEnum next = winRegEnumKey(kRegistryRoot, kProductKey, index, 60, name);
        if (next == WinRegEnum::noMoreItems) break;
        if (next == WinRegEnum::nameTooLong) continue; // skipped; the names after it are still read
        if (addFromRegistry(std::string(kProductKey) + "\\" + name, false)) tell();
    }
}


// Takes the product's whole key path below the root, unlike the search, which builds that path
// from each enumerated name.
int FindProductByKey(const std::string& keyPath) { return addFromRegistry(keyPath, true); }
