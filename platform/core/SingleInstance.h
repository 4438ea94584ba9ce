// The lock that lets only one copy of the program run at a time.
#pragma once

#include <string>

// An exclusive lock on a file named after "Tavolix_Event". Taking it is one atomic step (no
// gap between "is one running?" and "now one is"), and the kernel drops it when the holding
// process ends, however it ends.
class CSingleInstanceLock {
public:
    enum class State {
        Acquired,  // this process is the running copy
        Refused,   // another process holds the lock
        Failed,    // the lock file could not be used; the caller may run unchecked
    };

    // Tries once, without waiting, in `folder` (default: DefaultFolder()).
    explicit CSingleInstanceLock(const std::string& folder = DefaultFolder());
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    State GetState() const { return m_state; }

    // $XDG_RUNTIME_DIR when set to an absolute path, else a folder of this user's own under
    // the temporary folder (/tmp/tavolix-<uid>), made with mode 700; empty when that folder
    // exists but is not this user's private folder.
    static std::string DefaultFolder();
    static constexpr const char* kLockName = "Tavolix_Event";

private:
    int m_fd = -1;
    State m_state = State::Failed;
};
