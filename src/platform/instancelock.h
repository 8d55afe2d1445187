#pragma once

#include <QString>

namespace platform {

// Holds an exclusive lock on a file named after the program in the per-user runtime folder, so a
// second copy of the program can tell that one already runs. The lock belongs to the open file:
// it ends with the process (also after a crash) and is not inherited by child programs.
class SingleInstanceLock
{
public:
    enum class Result {
        Acquired,       // this is the only copy
        AlreadyRunning, // another process holds the lock
        Unavailable,    // the lock file could not be opened (the guard then cannot work)
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // Tries to take the lock on `folder` + `name` + ".lock" without waiting. `folder` ends with "/".
    // A symbolic link at that path is not followed.
    Result acquire(const QString &folder, const QString &name);

    // Gives the lock up (also done by the destructor).
    void release();

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
