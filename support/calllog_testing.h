// A thread-safe log of calls for recording fakes: note("name", args...)
// appends "name arg arg" (integer arguments), calls() returns the log.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class CallLog {
public:
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

protected:
    template <typename... Args>
    void note(const char* name, Args... args) {
        std::string text = name;
        ((text += ' ', text += std::to_string(args)), ...);
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(text));
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};
