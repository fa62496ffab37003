// The installed products the updater knows of: their record and the one
// program-wide list, and the ways of filling it from the traces an install
// leaves - the registry key per product, "CORVAN.INI" [CorvanDirs] in the
// Windows folder naming parent folders, and "CORVAN.INF" and
// "LANGUAGE.INF" in each product folder. Paths are DOS paths (platform/fs).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct InstalledProduct {
    std::string installPath; // always ends with a backslash
    std::string title;
    // The server folder name, upper case; after a look-up "/" DIRNAME "/"
    // file name when an update was found, "No updates available" when not.
    std::string dirName;
    std::string localFile; // the downloaded archive; empty until a download
    std::string patchDate;
    std::string patchVersion;
    std::string version;
    int selected = 1;
    int size = 0; // of the update file found on the server
};

inline constexpr char kProductKey[] = "SOFTWARE\\Corvan Works\\Setup";
inline constexpr char kRegistryRoot[] = "HKEY_LOCAL_MACHINE";

// The list, in the order found; records are never removed (the same product
// may be listed twice when two sources find it).
const std::vector<std::unique_ptr<InstalledProduct>>& productList();
bool productFound();
void resetProducts();

void AddProduct(const std::string& title, const std::string& dirName, const std::string& installPath,
                const std::string& patchDate, const std::string& patchVersion, const std::string& version);

// The search page's full search: the folders under each CORVAN.INI
// [CorvanDirs] folder, then every registered product. found is told the
// title of each product found and the list's count (the page's two status
// lines and its pause).
void SearchCorvanDirs(const std::function<void(const std::string& title, int count)>& onFound);

// The "/i:" look-ups: 1 when a product was appended, else 0.
int FindProductByPath(const std::string& corvanInf, const std::string& languageInf);
int FindProductByKey(const std::string& keyPath);

// The [Ident] texts of a product's files, with their defaults and lengths.
std::string productShortTitle(const std::string& corvanInf);
std::string productLanguageTitle(const std::string& languageInf);
std::string productLanguageDirName(const std::string& languageInf);
