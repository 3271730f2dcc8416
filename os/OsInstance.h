// The single-instance lock: a second start of the game finds it held and leaves quietly.
#pragma once

#include <string>

namespace os {

// Holds an exclusive lock on a lock file named after the instance name, in
// $XDG_RUNTIME_DIR (or /tmp with the user id in the name), for the life of the object.
// The kernel drops the lock when the process ends, however it ends.
class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock; false when another process holds it (or the
    // lock file cannot be opened).
    bool Acquire(const std::string& name);

private:
    int fd_ = -1;
};

}  // namespace os
