// NAMELIST - a block allocator for short strings and the sorted name lists
// built on it (file names from a DOS wildcard, for the pick lists of the
// dialogs; see namelist.cpp).
//
// State: each pool and list is its owner's; nothing is shared between them.
// A pool lives from strPoolInit to strPoolFree, a list from nameListInit to
// nameListFree; everything a pool handed out goes with its strPoolFree.
// Main thread only (nameListFromFiles uses the file layer's one search).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kStringPoolBlock = 250;

struct StringPoolBlock;

// Blocks of kStringPoolBlock bytes, the newest first.
struct StringPool {
    StringPoolBlock* first = nullptr;
};

void strPoolInit(StringPool& pool);
void strPoolFree(StringPool& pool);
// n bytes from the newest block, or from a new block put first when the
// newest has fewer than n left; a request larger than a block gets a block
// of its own size. Null with errFlag raised when memory runs out.
char* strPoolAlloc(StringPool& pool, size_t n);
// A copy of text (with its terminator) in the pool, or null as above.
char* strPoolAdd(const char* text, StringPool& pool);

struct NameNode {
    NameNode* next;
    const char* name;
};

// Names in byte-wise (strcmp) order, a new name after equal ones.
struct NameList {
    NameNode* first = nullptr;
    int32_t count = 0;
    StringPool pool;
};

void nameListInit(NameList& list);
void nameListFree(NameList& list);
// False with errFlag raised when memory runs out (the list is unchanged).
bool nameListAdd(NameList& list, const char* name);
// Empties the list, then adds the name of every file of the current folder
// that matches the DOS wildcard (ignoring case), cut at its first '.'.
// Returns the count.
int32_t nameListFromFiles(NameList& list, const char* wildcard);
