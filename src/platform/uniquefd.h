#pragma once

#include <QString>

#include <unistd.h>
#include <utility>

namespace platform {

// An open file descriptor owned by one holder, closed when it goes.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : value(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : value(std::exchange(other.value, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other) {
            reset();
            value = std::exchange(other.value, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return value; }
    bool valid() const { return value >= 0; }
    void reset(int fd = -1)
    {
        if (value >= 0)
            ::close(value);
        value = fd;
    }

private:
    int value = -1;
};

// The name under which the file open at `fd` is opened again by whoever holds the descriptor:
// "/dev/fd/N". It leads to the very file the descriptor holds, whatever has become of the name the
// file was opened by, and so does it for a child that inherits the descriptor under its number.
inline QString descriptorPath(int fd)
{
    return QStringLiteral("/dev/fd/") + QString::number(fd);
}

} // namespace platform
