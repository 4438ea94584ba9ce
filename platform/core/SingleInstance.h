// The lock that lets only one copy of the program run at a time.
#pragma once

#include <string>
#include <vector>

// An exclusive lock on a file named after "Tavolix_Event". Taking it is one atomic step (no
// gap between "is one running?" and "now one is"), and the kernel drops it when the holding
// process ends, however it ends.
class CSingleInstanceLock {
public:
    enum class State {
        Acquired,  // this process is the running copy
        Refused,   // another process holds the lock
        Failed,    // no folder could hold the lock: nothing keeps a second copy out
    };

    // Tries the folders of CandidateFolders() in turn, without waiting, skipping those that are
    // not this user's private folder (CheckPrivateFolder), until one holds or refuses the lock.
    CSingleInstanceLock();
    // Tries once, without waiting, in `folder` as given (the caller vouches for it).
    explicit CSingleInstanceLock(const std::string& folder);
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    State GetState() const { return m_state; }
    // The folder that holds the lock (Acquired) or its holder's (Refused); empty when Failed.
    // Whatever else the running copy offers to later starts lives here too.
    const std::string& GetFolder() const { return m_strFolder; }
    // When Failed: each folder tried and what was wrong with it, one per line.
    const std::string& GetError() const { return m_strError; }

    // Best first: $XDG_RUNTIME_DIR when set, then a folder of this user's own under the
    // temporary folder ($TMPDIR, else /tmp): tavolix-<uid>, made with mode 700 when missing.
    static std::vector<std::string> CandidateFolders();
    // Empty when `folder` is a folder (not a link to one) owned by this user with mode 700;
    // otherwise what is wrong with it. Only such a folder keeps other users' files out.
    static std::string CheckPrivateFolder(const std::string& folder);
    // The first candidate that is a private folder (the fallback made if missing); empty when
    // none is.
    static std::string DefaultFolder();
    static constexpr const char* kLockName = "Tavolix_Event";

private:
    // Opens and locks the file in `folder`; false (with m_strError) when the file is no use.
    bool TryLock(const std::string& folder);

    int m_fd = -1;
    State m_state = State::Failed;
    std::string m_strFolder;
    std::string m_strError;
};
