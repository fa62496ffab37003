// OUTFILE - a file a tool writes on a host path, whole or not at all (see
// outfile.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct OutFile {
    std::string target;
    std::string temp;
    int fd = -1;
    int error = 0; // errno of the first failed write
};

// True when target is a regular file or not there yet; false, with the
// reason, for a folder, a FIFO or a device. Nothing is opened, so nothing
// can block: a program looks before it does the work whose output goes there.
bool outFileTargetOk(const std::string& target, std::string* why);
// Creates the temporary file beside target. False, with the reason, when it
// cannot be made or target is something other than a regular file.
bool outFileBegin(OutFile& file, const std::string& target, std::string* why);
// Appends bytes; a failure is kept for outFileEnd.
void outFileWrite(OutFile& file, const void* bytes, size_t count);
// Notes a failure of the caller's own writes to file.fd (errno, or EIO).
void outFileFailed(OutFile& file);
// With every write done, puts the file on disc and renames it over target;
// otherwise (or with ok false) removes it. False, with the reason.
bool outFileEnd(OutFile& file, bool ok, std::string* why);

// The three in one: target holds exactly bytes, or is as it was.
bool outFileSave(const std::string& target, std::span<const uint8_t> bytes, std::string* why);
