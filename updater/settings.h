// The update server's settings: host, port, user and password, read from
// "server.ini" in the updater's settings folder ($XDG_CONFIG_HOME/merkpat,
// else ~/.config/merkpat). The file holds a password, so it is taken only
// when it is a regular file of this user that no one else may read or write.
//
//   [Server]
//   Host=updates.example.net
//   Port=21
//   User=update
//   Password=...
#pragma once

#include "platform/inet/ftp.h"

#include <string>

std::string serverSettingsPath();
// False with the reason (naming the file) when the file is missing, open to
// others, or names no host.
bool loadServerSettings(FtpServer& server, std::string& why);
