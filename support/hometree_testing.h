// A home tree in a temporary folder for tests of the file layers: drive C
// (and, when asked, drive D) mapped to fresh folders, every file module
// reset, files written and read back by host path.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/fs/dosfs.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"

class HomeTree : public ::testing::Test {
  protected:
    static constexpr int kDriveC = 2;
    static constexpr int kDriveD = 3;

    void SetUp() override {
        char pattern[] = "/tmp/torva-home-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        top = pattern;
        std::filesystem::create_directories(top / "c");
        std::filesystem::create_directories(top / "d");
        resetModules();
        fsMapDrive(kDriveC, (top / "c").string());
        fsSetCurrentDrive(kDriveC);
    }

    void TearDown() override {
        resetModules();
        std::filesystem::remove_all(top);
    }

    static void resetModules() {
        fileReset();
        libReset();
        osReset();
        fsReset();
        errClear();
    }

    void mapDataDisc() { fsMapDrive(kDriveD, (top / "d").string()); }

    // Host path of a file below drive C ("c/...") or D ("d/...").
    std::filesystem::path host(const std::string& rel) const { return top / rel; }

    void put(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(host(rel).parent_path());
        std::ofstream(host(rel), std::ios::binary) << bytes;
    }

    std::string get(const std::string& rel) const {
        std::ifstream in(host(rel), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // count bytes whose value tells their offset apart.
    static std::string pattern(size_t count, int seed = 0) {
        std::string s(count, 0);
        for (size_t i = 0; i < count; ++i)
            s[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
        return s;
    }

    std::filesystem::path top;
};
