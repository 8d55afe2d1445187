#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Random-access reading of a file's bytes. The readers of this folder take a ByteSource so that
// the caller decides how the file is opened (once, already stat-ed) and tests and fuzzers can
// feed bytes from memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Length of the data in bytes, as known when the source was set up.
    virtual int64_t size() const = 0;

    // Reads up to `length` bytes at `offset` into `buffer`; returns the count read, which is 0 at
    // the end of the data, for a bad offset and on a read error.
    virtual int64_t readAt(int64_t offset, void *buffer, int64_t length) = 0;

    // Reads exactly `length` bytes at `offset`; false when fewer could be read.
    bool readExactly(int64_t offset, void *buffer, int64_t length);
};

// Bytes held in memory (tests, fuzzing).
class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    MemorySource(const uint8_t *data, size_t length);

    int64_t size() const override { return m_bytes.size(); }
    int64_t readAt(int64_t offset, void *buffer, int64_t length) override;

private:
    QByteArray m_bytes;
};

// Reads through a file descriptor that the caller opened; does not close it. `size` is the
// length the caller found with fstat, so no further stat is made.
class FileSource final : public ByteSource
{
public:
    FileSource(int fd, int64_t size) : m_fd(fd), m_size(size) {}

    int64_t size() const override { return m_size; }
    int64_t readAt(int64_t offset, void *buffer, int64_t length) override;

private:
    int m_fd;
    int64_t m_size;
};

// A regular file opened read-only once, with the facts of its single fstat. Closes on
// destruction. Anything but a regular file (folder, pipe, device) is refused without blocking.
class InputFile
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens `path`; false with error() set to an errno value when it cannot be opened, EISDIR
    // for a folder and EINVAL for any other file that is not a regular file.
    bool open(const QString &path);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    int64_t size() const { return m_size; }
    int64_t modifiedSeconds() const { return m_modified; } // seconds since the epoch, UTC

    // A source over the open file (valid while this object stays open).
    FileSource source() const { return FileSource(m_fd, m_size); }

private:
    int m_fd = -1;
    int m_error = 0;
    int64_t m_size = 0;
    int64_t m_modified = 0;
};
