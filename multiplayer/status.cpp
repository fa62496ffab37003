// STATUS - the status box's requests (see status.h).
#include "multiplayer/status.h"

#include <mutex>

namespace {

struct Requests {
    std::mutex mutex;
    // Kept apart from wanted, because a request to close equals a default StatusChange and could
    // not otherwise be told from no request.
    bool changed = false;
    StatusChange wanted;
};

Requests& requests() {
    static Requests r;
    return r;
}

void ask(bool open, std::string text) {
    Requests& r = requests();
    std::scoped_lock lock(r.mutex);
    r.wanted = {open, std::move(text)};
    r.changed = true;
}

} // namespace

void mpStatusShow(const char* text) { ask(true, std::string(text).substr(0, kStatusTextMax)); }

void mpStatusHide() { ask(false, {}); }

bool mpStatusTake(StatusChange& change) {
    Requests& r = requests();
    std::scoped_lock lock(r.mutex);
    // With nothing new asked, change keeps what the caller had in it.
    if (!r.changed) return false;
    change = r.wanted;
    r.changed = false;
    return true;
}
