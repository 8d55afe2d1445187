#include "batch/childprocess.h"

#include <QFile>

#include <algorithm>
#include <thread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A close-on-exec pipe whose ends are both above 2, so that handing them to the child as its
// standard handles can never collide with the numbers they must become.
bool makePipe(int &readEnd, int &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        if (fds[i] > 2)
            continue;
        const int moved = ::fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
        const int saved = errno;
        ::close(fds[i]);
        fds[i] = moved;
        if (moved < 0) {
            ::close(fds[1 - i]);
            errno = saved;
            return false;
        }
    }
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

quint32 decodeStatus(int status)
{
    if (WIFEXITED(status))
        return quint32(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return quint32(128 + WTERMSIG(status));
    return 0;
}

// Reaps the child if it has ended; `block` waits for it. Returns true once reaped.
bool reap(ChildProcess &child, bool block)
{
    if (child.reaped)
        return true;
    if (child.processId <= 0)
        return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(child.processId, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == child.processId) {
        child.reaped = true;
        child.exitCode = decodeStatus(status);
        return true;
    }
    if (r < 0) {
        // Nothing to wait for any more (ECHILD): the child is gone, its code unknown.
        child.reaped = true;
        child.exitCode = 0;
        return true;
    }
    return false;
}

void applyNice(pid_t pid, int niceValue)
{
    niceValue = std::clamp(niceValue, -20, 19);
    if (::setpriority(PRIO_PROCESS, id_t(pid), niceValue) != 0 && niceValue < 0)
        ::setpriority(PRIO_PROCESS, id_t(pid), 0);
}

} // namespace

ChildProcess::~ChildProcess()
{
    closeFd(stdoutRead);
    closeFd(stderrRead);
    if (!reaped && processId > 0) {
        if (!reap(*this, false)) {
            ::kill(processId, SIGKILL);
            reap(*this, true);
        }
    }
}

std::unique_ptr<ChildProcess> StartChildProcess(const QString &program, const QStringList &arguments,
                                                int flags, int *errorCode, std::optional<int> niceValue)
{
    QByteArrayList raw;
    raw.reserve(arguments.size());
    for (const QString &argument : arguments)
        raw.append(QFile::encodeName(argument));
    return StartChildProcess(program, raw, flags, errorCode, niceValue);
}

std::unique_ptr<ChildProcess> StartChildProcess(const QString &program, const QByteArrayList &arguments,
                                                int flags, int *errorCode, std::optional<int> niceValue)
{
    auto child = std::make_unique<ChildProcess>();
    int stdoutWrite = -1;
    int stderrWrite = -1;
    int code = ChildStarted;
    int systemError = 0;

    if (!makePipe(child->stdoutRead, stdoutWrite)) {
        code = ChildStdoutPipeFailed;
        systemError = errno;
    } else if (!makePipe(child->stderrRead, stderrWrite)) {
        code = ChildStderrPipeFailed;
        systemError = errno;
    } else {
        const QByteArray path = QFile::encodeName(program);
        std::vector<char *> argv;
        argv.reserve(size_t(arguments.size()) + 2);
        argv.push_back(const_cast<char *>(path.constData()));
        for (const QByteArray &argument : arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        int rc = posix_spawn_file_actions_init(&actions);
        if (rc == 0) {
            rc = posix_spawnattr_init(&attributes);
            if (rc != 0)
                posix_spawn_file_actions_destroy(&actions);
        }
        if (rc == 0) {
            // dup2 clears close-on-exec on the copies; closefrom drops anything another
            // thread opened without close-on-exec, so the child gets 0, 1 and 2 only.
            const int errTarget = (flags & ChildMergeStderr) ? stdoutWrite : stderrWrite;
            if (rc == 0)
                rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            if (rc == 0)
                rc = posix_spawn_file_actions_adddup2(&actions, stdoutWrite, 1);
            if (rc == 0)
                rc = posix_spawn_file_actions_adddup2(&actions, errTarget, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
            if (rc == 0)
                rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
            // Default signal handling in the child, whatever the parent ignores.
            sigset_t defaults;
            sigemptyset(&defaults);
            sigaddset(&defaults, SIGPIPE);
            sigaddset(&defaults, SIGINT);
            sigaddset(&defaults, SIGTERM);
            sigaddset(&defaults, SIGCHLD);
            sigset_t none;
            sigemptyset(&none);
            if (rc == 0)
                rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
            if (rc == 0)
                rc = posix_spawnattr_setsigmask(&attributes, &none);
            if (rc == 0)
                rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
            pid_t pid = 0;
            if (rc == 0) {
                auto spawn = [&] { rc = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ); };
                if (niceValue && std::clamp(*niceValue, -20, 19) > ::getpriority(PRIO_PROCESS, 0)) {
                    // A nice value belongs to a thread and passes to what it starts: a
                    // short-lived thread that lowers its own priority starts the child with the
                    // chosen priority from its first instruction on.
                    std::thread starter([&] {
                        ::setpriority(PRIO_PROCESS, id_t(::gettid()), std::clamp(*niceValue, -20, 19));
                        spawn();
                    });
                    starter.join();
                } else {
                    spawn();
                }
            }
            posix_spawnattr_destroy(&attributes);
            posix_spawn_file_actions_destroy(&actions);
            if (rc == 0)
                child->processId = pid;
        }
        if (rc != 0) {
            code = ChildCreationFailed;
            systemError = rc;
        }
    }

    // The parent's copies of the write ends go at once, so reads see end of file once the child
    // (and whatever it started) has closed its own.
    closeFd(stdoutWrite);
    closeFd(stderrWrite);
    if (errorCode)
        *errorCode = code;
    if (code != ChildStarted) {
        child.reset();
        errno = systemError;
        return nullptr;
    }
    if (niceValue)
        applyNice(child->processId, *niceValue);
    return child;
}

QString ReadChildLine(int readFd)
{
    QString line;
    int count = 0;
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(readFd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            break;
        if (byte == '\r' || byte == '\n')
            break;
        if (++count > 75)
            break;
        line.append(QChar(byte));
    }
    return line;
}

bool ChildOutputReady(int readFd, int timeoutMs)
{
    pollfd entry{readFd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&entry, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

int IsChildRunning(ChildProcess &child)
{
    return reap(child, false) ? 0 : 1;
}

quint32 ChildExitCode(ChildProcess &child)
{
    if (child.processId <= 0)
        return 0;
    return reap(child, false) ? child.exitCode : ChildStillActive;
}

bool TerminateChildProcess(ChildProcess &child, quint32 exitCode)
{
    if (child.processId <= 0 || reap(child, false))
        return false;
    ::kill(child.processId, SIGKILL);
    reap(child, true);
    child.exitCode = exitCode;
    return true;
}

int CloseChildProcess(std::unique_ptr<ChildProcess> child)
{
    child.reset();
    return 0;
}
