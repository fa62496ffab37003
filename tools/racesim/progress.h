// PROGRESS - a session's progress as one line on a terminal: the session,
// laps (or ticks) done of the whole and a bar (see progress.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The line for done of total: "race  lap 3 of 20  [#####...............]".
std::string progressText(const char* session, const char* unit, int32_t done, int32_t total);

// Draws progressText on a stream only when that stream is a terminal; on a
// file or a pipe nothing at all is written. Redraws only when the text
// changes; clear() erases the line so the next output starts on a clean one.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* out);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { clear(); }

    bool active() const { return out_ != nullptr; }
    void show(const char* session, const char* unit, int32_t done, int32_t total);
    void clear();

private:
    std::FILE* out_;
    std::string shown_;
};
