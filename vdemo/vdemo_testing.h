// A fresh emulated PC, board and engine for each test: the virtual clock,
// which moves only when the test says so.
#pragma once

#include "platform/dos/pc.h"
#include "platform/vlib/vlib.h"
#include "vdemo/engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class VdemoTest : public ::testing::Test {
protected:
    void SetUp() override { powerOn({}); }
    void TearDown() override {
        engineReset();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    // A private folder for the test's files.
    const std::string& folder() {
        if (folder_.empty()) {
            std::string name = (std::filesystem::temp_directory_path() / "vdemo-XXXXXX").string();
            if (mkdtemp(name.data())) folder_ = name;
        }
        return folder_;
    }
    // The bytes as a file of that folder; its path.
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    void powerOn(PcMachine machine, VlibBoard board = {}) {
        machine.clock = PcClock::Virtual;
        engineReset();
        pcReset(machine);
        vlibReset(board);
    }

private:
    std::string folder_;
};
