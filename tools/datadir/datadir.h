// DATADIR - opens the home tree of a data folder named on a tool's command
// line (see datadir.cpp).
#pragma once

#include <string>

// A data folder DIR is HOME/GROUP/NAME (TRACKS/OVAL, CARS/CARS95). Maps HOME
// as drive C, makes it current and starts the support library on it; NAME
// in *name. False with the path concerned in *where and the reason in *why.
bool dataFolderOpen(const std::string& dir, std::string* name, std::string* where, std::string* why);
