// The updater's command line: empty runs the wizard for every installed
// product; "/i:" and a folder (quoted when it holds blanks) runs it for
// that one product; any other text is the restart form "xTitle/Class/
// Install path/Restart command". Leading blanks are ignored.
#pragma once

#include <string>

struct MerkPatCommand {
    enum Mode { wizard, singleProduct, restart } mode = wizard;
    std::string title;
    std::string windowClass;
    std::string installPath;
    std::string restartCommand;
    bool quiet = false; // "/i:" followed by "-quiet": no windows, the session runs by itself
};

MerkPatCommand parseMerkPatCommand(const std::string& commandLine);
