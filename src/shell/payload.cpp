#include "shell/payload.h"

#include "platform/fileinfo.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporaries of an unpacking that holds no folder lock (a file system without locks) are left
// alone this long, so that a second program unpacking at the same moment never loses its file.
constexpr qint64 UnlockedStaleSeconds = 600;

// An exclusive lock on the folder that holds a stored program's target, held while the program is
// checked and written. Commands started together on a fresh data folder otherwise unpack at the
// same moment, and one's clean-up or failure would delete the other's file. The lock is on the
// folder itself, so it adds no file; a file system without locks leaves it unheld.
class TargetFolderLock
{
public:
    explicit TargetFolderLock(const QString &target)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~TargetFolderLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    TargetFolderLock(const TargetFolderLock &) = delete;
    TargetFolderLock &operator=(const TargetFolderLock &) = delete;

    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

QByteArray carriedDigest(const PayloadData &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.sha256), qsizetype(sizeof data.sha256));
}

bool isCorrect(const PayloadProgram &payload)
{
    const platform::FileFacts facts = platform::queryFile(payload.targetPath);
    if (!facts.exists || facts.system || facts.size != payload.data.expandedSize)
        return false;
    QByteArray digest;
    qint64 size = 0;
    return fileSha256(payload.targetPath, &digest, &size) && size == payload.data.expandedSize
           && digest == carriedDigest(payload.data);
}

bool writeAll(int fd, const unsigned char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(qMin<qint64>(size, 1 << 20)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Removes what an unpacking that was killed left beside `target`: regular files named as the
// temporary names below are (target + "." + six characters). Under the folder lock no other
// unpacking is under way, so every one goes; without it only those older than any unpacking.
void removeStaleTemporaries(const QString &target, bool locked)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QFileInfoList found = QDir(info.absolutePath()).entryInfoList({prefix + QStringLiteral("??????")},
                                                                        QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &file : found) {
        if (locked || file.lastModified().secsTo(now) > UnlockedStaleSeconds)
            QFile::remove(file.absoluteFilePath());
    }
}

// Writes `size` bytes to a temporary file of its own beside `target` and renames it over the
// target in one step, so a reader sees the old file or the whole new one. Returns 0, or the
// system's reason (errno) for the step that failed.
int replaceFile(const QString &target, const unsigned char *data, qint64 size, bool locked)
{
    removeStaleTemporaries(target, locked);
    QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (!writeAll(fd, data, size) || ::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0)
        error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temp.constData());
    return error;
}

// Expands the stored program and writes it to its target. Returns 0, or why it was not written
// (errno values: EACCES for a read-only copy the user keeps, EBADMSG for damaged stored data,
// ENOMEM, or the file system's reason).
int writePayload(const PayloadProgram &payload, bool locked)
{
    const PayloadData &data = payload.data;
    if (!data.data || data.compressedSize <= 0 || data.expandedSize <= 0
        || data.compressedSize > qint64(0x7FFFFFFF) || data.expandedSize > qint64(0x7FFFFFFF))
        return EBADMSG;
    // A read-only copy is the user's way of saying "leave it": it is not replaced.
    const platform::FileFacts existing = platform::queryFile(payload.targetPath);
    if (existing.exists && existing.readOnly)
        return EACCES;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size_t(data.expandedSize)]);
    if (!buffer)
        return ENOMEM;
    uLongf expanded = uLongf(data.expandedSize);
    if (::uncompress(buffer.get(), &expanded, data.data, uLong(data.compressedSize)) != Z_OK
        || qint64(expanded) != data.expandedSize)
        return EBADMSG;
    const QByteArrayView bytes(buffer.get(), qsizetype(data.expandedSize));
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) != carriedDigest(data))
        return EBADMSG; // the program's own copy is damaged: nothing is written
    return replaceFile(payload.targetPath, buffer.get(), data.expandedSize, locked);
}

// A correct copy whose execute permission was taken away is given it back rather than rewritten.
bool makeRunnable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    if (st.st_mode & S_IXUSR)
        return true;
    return ::chmod(native.constData(), (st.st_mode & 07777) | S_IXUSR) == 0;
}

bool ensurePayload(const PayloadProgram &payload, int &failure)
{
    if (payload.targetPath.isEmpty()) {
        failure = ENOENT;
        return false;
    }
    const TargetFolderLock lock(payload.targetPath);
    if (isCorrect(payload)) {
        if (makeRunnable(payload.targetPath))
            return true;
        failure = errno;
        return false;
    }
    failure = writePayload(payload, lock.held());
    if (isCorrect(payload))
        return true;
    if (failure == 0)
        failure = EIO; // written, yet not the program when read back
    // Without the lock another program may just have put a correct copy in place: only a file
    // that is still wrong goes.
    if (lock.held() || !isCorrect(payload))
        ::unlink(QFile::encodeName(payload.targetPath).constData());
    return false;
}

} // namespace

bool fileSha256(const QString &path, QByteArray *digest, qint64 *size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 total = 0;
    unsigned char chunk[65536];
    bool ok = true;
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        hash.addData(QByteArrayView(chunk, qsizetype(got)));
        total += got;
    }
    ::close(fd);
    if (!ok)
        return false;
    *digest = hash.result();
    *size = total;
    return true;
}

bool EnsurePayload(const PayloadProgram &payload, int *error)
{
    int failure = 0;
    const bool ok = ensurePayload(payload, failure);
    if (error)
        *error = ok ? 0 : failure;
    return ok;
}
