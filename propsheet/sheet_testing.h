// Test fixtures of the property sheets: saved files built byte by byte in
// a private temporary folder, and the little-endian writers they use.
#pragma once

#include "propsheet/readers.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline void putI32(uint8_t* at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}
inline void putI16(uint8_t* at, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    at[0] = static_cast<uint8_t>(u);
    at[1] = static_cast<uint8_t>(u >> 8);
}
inline void putText(uint8_t* at, const char* text) {
    std::memcpy(at, text, std::strlen(text) + 1);
}

// A session block with a game type, a phase, a car count and 40 entry
// texts "Driver N".
inline SheetBlock makeBlock(int32_t gameType, int32_t phase, int32_t cars) {
    SheetBlock b{};
    putI32(b.data() + 0, gameType);
    putI32(b.data() + 4, phase);
    putI32(b.data() + 12, cars);
    putI32(b.data() + 16, cars);
    putText(b.data() + 1390, "Lakeview Raceway");
    for (int n = 0; n < 40; ++n)
        putText(b.data() + 1647 + 257 * n, ("Driver " + std::to_string(n)).c_str());
    return b;
}
// Row r of the standings table.
inline uint8_t* standingsRow(SheetBlock& b, int r) {
    return b.data() + 104 + 6 + 23 * r;
}
inline uint8_t* seasonRecord(SheetBlock& b, int r) {
    return b.data() + 1030 + 9 * r;
}
// The saved-game file of a block: the header with the version, the block.
inline std::vector<uint8_t> savedGameBytes(const SheetBlock& b, int32_t version = 100) {
    std::vector<uint8_t> bytes(16 + b.size());
    putI32(bytes.data() + 4, version);
    std::memcpy(bytes.data() + 16, b.data(), b.size());
    return bytes;
}

// A temporary folder of the test's own, removed with it.
class SheetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sheetex-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path dir_;
};
