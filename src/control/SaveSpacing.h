#pragma once
// Saves of one store that follow each other closely are written as one: a save is written
// at once when none was written within the window, else once at the window's end, with
// whatever the store then holds. A script that sends a hundred commands costs two writes,
// not a hundred write-through saves. Main thread only; times in milliseconds.
#include <cstdint>

class SaveSpacing {
public:
    explicit SaveSpacing(std::uint64_t windowMs) : window(windowMs) {}

    // A change wants saving at nowMs: true when it is to be written now; otherwise it is
    // written when Due() says so.
    bool Request(std::uint64_t nowMs) {
        if (written && nowMs - lastWriteMs < window) {
            pending = true;
            return false;
        }
        Written(nowMs);
        return true;
    }

    // A deferred save is to be written now.
    bool Due(std::uint64_t nowMs) const { return pending && nowMs - lastWriteMs >= window; }

    // The store was written at nowMs (by Request, a due save or a last save at exit).
    void Written(std::uint64_t nowMs) {
        written = true;
        pending = false;
        lastWriteMs = nowMs;
    }

    bool Pending() const { return pending; }

private:
    std::uint64_t window;
    std::uint64_t lastWriteMs = 0;
    bool written = false;
    bool pending = false;
};
