/*
 * Implements the byte sources declared in the header. readExactly sits on top of each source's
 * readAt. MemorySource copies from its own byte array, and FileSource reads with pread, so no
 * shared file offset is moved. InputFile checks the file with one fstat and hands its descriptor
 * and size to a FileSource.
 */
#include "analysis/bytesource.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ByteSource::readExactly(int64_t offset, void *buffer, int64_t length)
{
    // A length of 0 succeeds, because readAt then returns 0, which equals the length.
    return length >= 0 && readAt(offset, buffer, length) == length;
}

MemorySource::MemorySource(const uint8_t *data, size_t length)
    : m_bytes(reinterpret_cast<const char *>(data), qsizetype(length))
{
}

int64_t MemorySource::readAt(int64_t offset, void *buffer, int64_t length)
{
    if (offset < 0 || length <= 0 || offset >= m_bytes.size())
        return 0;
    // The count is cut at the data's end, e.g. 10 bytes held, offset 8, length 5: 2 bytes are
    // copied.
    const int64_t count = std::min<int64_t>(length, m_bytes.size() - offset);
    std::memcpy(buffer, m_bytes.constData() + offset, size_t(count));
    return count;
}

int64_t FileSource::readAt(int64_t offset, void *buffer, int64_t length)
{
    if (m_fd < 0 || offset < 0 || length <= 0)
        return 0;
    int64_t done = 0;
    auto *out = static_cast<char *>(buffer);
    // pread may return fewer bytes than asked, so the loop asks again from where it stopped. A
    // read interrupted by a signal is retried, and end of file or an error ends it with the bytes
    // read so far.
    while (done < length) {
        const ssize_t got = ::pread(m_fd, out + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

InputFile::~InputFile()
{
    close();
}

bool InputFile::open(const QString &path)
{
    // Closing first releases a descriptor from an earlier open before this one replaces it.
    close();
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps a named pipe from blocking the open; it changes nothing for regular files.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_error = errno;
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        m_error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    // The fields are set only after every check passed, so a failed open leaves the object closed
    // with size 0.
    m_fd = fd;
    m_error = 0;
    m_size = st.st_size;
    m_modified = st.st_mtim.tv_sec;
    return true;
}

void InputFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // m_error is left as it is, so error() still reports the last failed open after close.
    m_fd = -1;
    m_size = 0;
    m_modified = 0;
}
