// COM shapes: the interface ids and the dropped-file list a data object
// hands out. The list is a copy of the paths, freed with its medium.
#include "platform/com/com.h"

#include <algorithm>
#include <cstring>

// The standard ids of the interfaces, so a host and an extension agree.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellExtInit = {0x000214E8, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellPropSheetExt = {0x000214E9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct DropList {
    std::vector<std::string> files;
};

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (!medium) return;
    if (medium->release) medium->release(medium->hGlobal);
    *medium = STGMEDIUM{};
}

uint32_t DragQueryFileA(HDROP drop, uint32_t index, char* buffer, uint32_t size) {
    if (!drop) return 0;
    if (index == kDragQueryCount) return static_cast<uint32_t>(drop->files.size());
    if (index >= drop->files.size()) return 0;
    const std::string& path = drop->files[index];
    if (buffer && size > 0) {
        const size_t n = std::min<size_t>(path.size(), size - 1);
        std::memcpy(buffer, path.data(), n);
        buffer[n] = 0;
    }
    return static_cast<uint32_t>(path.size());
}

STGMEDIUM comDropMedium(const std::vector<std::string>& files) {
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = new DropList{files};
    medium.release = [](void* hGlobal) { delete static_cast<DropList*>(hGlobal); };
    return medium;
}
