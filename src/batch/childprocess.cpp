#include "batch/childprocess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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
                                                int flags, int *errorCode, std::optional<int> niceValue,
                                                const std::vector<int> &inherited)
{
    QByteArrayList raw;
    raw.reserve(arguments.size());
    for (const QString &argument : arguments)
        raw.append(QFile::encodeName(argument));
    return StartChildProcess(program, raw, flags, errorCode, niceValue, inherited);
}

std::unique_ptr<ChildProcess> StartChildProcess(const QString &program, const QByteArrayList &arguments,
                                                int flags, int *errorCode, std::optional<int> niceValue,
                                                const std::vector<int> &inherited)
{
    auto child = std::make_unique<ChildProcess>();
    int stdoutWrite = -1;
    int stderrWrite = -1;
    int code = ChildStarted;
    int systemError = 0;

    if (std::any_of(inherited.cbegin(), inherited.cend(), [](int fd) { return fd <= 2; })) {
        code = ChildCreationFailed;
        systemError = EBADF;
    } else if (!makePipe(child->stdoutRead, stdoutWrite)) {
        code = ChildStdoutPipeFailed;
        systemError = errno;
    } else if (!makePipe(child->stderrRead, stderrWrite)) {
        code = ChildStderrPipeFailed;
        systemError = errno;
    } else {
        // Everything the child needs is made before the fork: between fork and exec only plain
        // system calls may run, as another thread may hold a lock the child would wait on forever.
        const QByteArray path = QFile::encodeName(program);
        std::vector<char *> argv;
        argv.reserve(size_t(arguments.size()) + 2);
        argv.push_back(const_cast<char *>(path.constData()));
        for (const QByteArray &argument : arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);
        const int errTarget = (flags & ChildMergeStderr) ? stdoutWrite : stderrWrite;
        const bool setNice = niceValue.has_value();
        const int nice = setNice ? std::clamp(*niceValue, -20, 19) : 0;
        const pid_t parent = ::getpid();

        int report[2] = {-1, -1}; // the child writes its errno here when exec fails
        if (::pipe2(report, O_CLOEXEC) != 0) {
            code = ChildCreationFailed;
            systemError = errno;
        } else {
            // The descriptors that stay open in the child, in order: the inherited ones and the
            // report pipe (closed by exec).
            std::vector<int> kept = inherited;
            kept.push_back(report[1]);
            std::sort(kept.begin(), kept.end());
            // No signal handler of ours may run in the child before exec replaces it.
            sigset_t all, previous;
            sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &previous);
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The child dies with the program: a killed program leaves no encoder writing on
                // beside the music. The signal comes when the thread that forked ends, so callers
                // start children from a thread that outlives them.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent)
                    ::_exit(127);
                // A group of its own: Ctrl+C in a terminal reaches the program, which ends the
                // child in order, instead of killing the child behind the program's back.
                ::setpgid(0, 0);
                for (const int signalNumber : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGQUIT})
                    ::signal(signalNumber, SIG_DFL);
                if (setNice && ::setpriority(PRIO_PROCESS, 0, nice) != 0 && nice < 0)
                    ::setpriority(PRIO_PROCESS, 0, 0);
                int failed = 0;
                const int nullFd = ::open("/dev/null", O_RDONLY);
                if (nullFd < 0 || ::dup2(nullFd, 0) < 0 || ::dup2(stdoutWrite, 1) < 0 || ::dup2(errTarget, 2) < 0)
                    failed = errno;
                for (const int fd : inherited) {
                    if (!failed && ::fcntl(fd, F_SETFD, 0) != 0)
                        failed = errno;
                }
                if (!failed) {
                    // Only 0, 1, 2, the inherited descriptors and the report pipe stay open.
                    unsigned from = 3;
                    for (const int fd : kept) {
                        if (unsigned(fd) > from)
                            ::syscall(SYS_close_range, from, unsigned(fd) - 1, 0u);
                        from = std::max(from, unsigned(fd) + 1);
                    }
                    ::syscall(SYS_close_range, from, ~0u, 0u);
                    sigset_t none;
                    sigemptyset(&none);
                    ::sigprocmask(SIG_SETMASK, &none, nullptr);
                    ::execve(path.constData(), argv.data(), environ);
                    failed = errno;
                }
                while (::write(report[1], &failed, sizeof failed) < 0 && errno == EINTR) {
                }
                ::_exit(127);
            }
            const int forkError = errno;
            ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            ::close(report[1]);
            if (pid < 0) {
                code = ChildCreationFailed;
                systemError = forkError;
            } else {
                int childError = 0;
                ssize_t got;
                do {
                    got = ::read(report[0], &childError, sizeof childError);
                } while (got < 0 && errno == EINTR);
                if (got == ssize_t(sizeof childError)) {
                    int status = 0;
                    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                    }
                    code = ChildCreationFailed;
                    systemError = childError != 0 ? childError : ENOEXEC;
                } else {
                    child->processId = pid;
                }
            }
            ::close(report[0]);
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
