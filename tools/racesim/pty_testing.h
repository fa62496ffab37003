// A pseudo-terminal for tests of output that only a terminal gets: write to
// `slave`, read what arrived with drain().
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

struct TestTerminal {
    int master = -1;
    std::FILE* slave = nullptr;

    // False where the system has no pseudo-terminals.
    bool open() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        const char* name = ptsname(master);
        const int fd = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
        if (fd < 0) return false;
        slave = fdopen(fd, "w");
        fcntl(master, F_SETFL, O_NONBLOCK);
        return slave != nullptr;
    }
    // Everything written so far.
    std::string drain() {
        std::fflush(slave);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    ~TestTerminal() {
        if (slave) std::fclose(slave);
        if (master >= 0) close(master);
    }
};
