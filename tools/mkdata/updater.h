// A sample installed product for the updater (docs/updater.md): the folders
// UPDATER/c (drive C: with the Windows folder, its CORVAN.INI and registry,
// and the product in C:\CORVAN\TORVA) and UPDATER/server (the update
// server's tree with the product's update, its information text and
// VERSION.INI).
#pragma once

#include "tools/mkdata/mkdata.h"

int mkdataUpdater(const MkdataPaths& paths, std::FILE* err);
