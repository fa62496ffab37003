// The pool hands out bytes from its newest block and starts a new block when
// a request does not fit; blocks are never revisited, so a pool suits many
// small strings freed together. A name list's nodes and names both come from
// its pool: a node takes its link and the name's pointer, aligned within the
// bytes it asked for.
#include "presentation/namelist.h"

#include "support/err.h"
#include "support/file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

struct StringPoolBlock {
    StringPoolBlock* next;
    size_t used;
    size_t size;
    std::unique_ptr<char[]> bytes;
};

void strPoolInit(StringPool& pool) { pool.first = nullptr; }

void strPoolFree(StringPool& pool) {
    while (StringPoolBlock* b = pool.first) {
        pool.first = b->next;
        delete b;
    }
}

char* strPoolAlloc(StringPool& pool, size_t n) {
    StringPoolBlock* b = pool.first;
    if (!b || b->size - b->used < n) {
        const size_t size = std::max<size_t>(n, kStringPoolBlock);
        auto* fresh = new (std::nothrow) StringPoolBlock{pool.first, 0, size, nullptr};
        if (fresh) fresh->bytes.reset(new (std::nothrow) char[size]);
        if (!fresh || !fresh->bytes) {
            delete fresh;
            errFlag = 1;
            return nullptr;
        }
        pool.first = b = fresh;
    }
    char* out = b->bytes.get() + b->used;
    b->used += n;
    return out;
}

char* strPoolAdd(const char* text, StringPool& pool) {
    const size_t n = std::strlen(text) + 1;
    char* copy = strPoolAlloc(pool, n);
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void nameListInit(NameList& list) {
    list.first = nullptr;
    list.count = 0;
    strPoolInit(list.pool);
}

void nameListFree(NameList& list) {
    strPoolFree(list.pool);
    list.first = nullptr;
    list.count = 0;
}

bool nameListAdd(NameList& list, const char* name) {
    void* raw = strPoolAlloc(list.pool, sizeof(NameNode) + alignof(NameNode) - 1);
    char* copy = raw ? strPoolAdd(name, list.pool) : nullptr;
    if (!copy) return false;
    size_t space = sizeof(NameNode) + alignof(NameNode) - 1;
    void* at = std::align(alignof(NameNode), sizeof(NameNode), raw, space);
    NameNode** link = &list.first;
    while (*link && std::strcmp((*link)->name, name) <= 0) link = &(*link)->next;
    *link = new (at) NameNode{*link, copy};
    ++list.count;
    return true;
}

int32_t nameListFromFiles(NameList& list, const char* wildcard) {
    nameListFree(list);
    for (const char* found = fileFindFirst(wildcard); found; found = fileFindNext()) {
        const std::string name(found, std::strcspn(found, "."));
        if (!nameListAdd(list, name.c_str())) break;
    }
    return list.count;
}
