/*
 * Takes and gives up the single-instance lock: acquire opens or creates the lock file, refusing a
 * symbolic link and keeping the descriptor from child programs, then tries a non-blocking
 * exclusive flock. The open descriptor kept in m_fd is the lock itself, so closing it ends the
 * lock.
 */
#include "platform/instancelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

SingleInstanceLock::Result SingleInstanceLock::acquire(const QString &folder, const QString &name)
{
    // A repeated acquire first drops a lock already held, so one object never keeps two
    // descriptors.
    release();
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return Result::Unavailable;
    const QByteArray path = QFile::encodeName(folder + name + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is read before close, which may change it; only EWOULDBLOCK means another holder.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::AlreadyRunning : Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}

void SingleInstanceLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace platform
