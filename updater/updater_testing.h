// A drive C: in a temporary folder for the updater's tests, with the Windows
// folder C:\WINDOWS as the system root and helpers to write and read files.
#pragma once

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/registry.h"
#include "updater/patch.h"
#include "updater/products.h"
#include "updater/session.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class UpdaterDrive {
  public:
    UpdaterDrive() {
        static int serial = 0;
        top = std::filesystem::temp_directory_path() /
              ("updater-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(top / "WINDOWS");
        fsReset();
        fsMapDrive(2, top.string());
        fsSetCurrentDrive(2);
        winSetSystemRoot((top / "WINDOWS").string());
        winResetMessageBoxes();
        resetProducts();
        resetRebootFlag();
        resetSelfUpdateFlag();
    }
    ~UpdaterDrive() {
        fsReset();
        winSetSystemRoot("");
        std::error_code ec;
        std::filesystem::remove_all(top, ec);
    }
    // A file on C: by its path below the drive ("CORVAN/GAME/CORVAN.INF").
    void write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((top / path).parent_path());
        std::ofstream(top / path, std::ios::binary) << text;
    }
    std::string read(const std::string& path) const {
        std::ifstream in(top / path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& path) const { return std::filesystem::exists(top / path); }
    // A registry value of HKEY_LOCAL_MACHINE.
    void key(const std::string& subKeyPath, const std::string& name, const std::string& value) const {
        write("WINDOWS/registry/HKEY_LOCAL_MACHINE/" + subKeyPath + "/" + name, value);
    }
    std::filesystem::path top;
};
