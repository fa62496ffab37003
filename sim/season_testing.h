// Season files for tests of the readers: the season being played written
// into a file of the home folder the way a saved game holds it (the season
// area at its place, zeros before it).
#pragma once

#include "sim/season.h"
#include "support/file.h"
#include "support/lib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline void writeSeasonFile(const char* name) {
    ASSERT_EQ(fileChdir(libHomeDir()), 0);
    const FileHandle h = fileCreate(name);
    ASSERT_GE(h, 0);
    const std::vector<char> before(size_t(kSeasonHeaderAt), '\0');
    ASSERT_EQ(fileWrite(h, before.data(), int32_t(before.size())), 0);
    ASSERT_EQ(seasonWriteArea(h), 0);
    ASSERT_EQ(fileClose(h), 0);
}
