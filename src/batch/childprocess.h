#pragma once

// A console program started with its output streams in pipes: the encoder runs this way once per
// file while the batch worker reads its status lines. Arguments travel as a list straight into
// the program's argv, never through a shell, so a file name may hold any byte. A child dies with
// the program (it gets SIGKILL when the thread that started it ends, however the program ends), so
// start it from the thread that waits for it.

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>
#include <sys/types.h>

// Codes a start reports (0 on success).
enum ChildProcessStartError : int {
    ChildStarted = 0,
    ChildStdoutPipeFailed = -1,
    ChildStderrPipeFailed = -2,
    ChildCreationFailed = -3,
};

// `flags` bit: the child's error output goes into the standard-output pipe as well.
inline constexpr int ChildMergeStderr = 2;

// What ChildExitCode answers while the child still runs.
inline constexpr quint32 ChildStillActive = 259;

struct ChildProcess
{
    int stdoutRead = -1; // read end of the child's standard output
    int stderrRead = -1; // read end of the child's error output (the one the batch reads)
    pid_t processId = 0;

    // Filled once the child has been reaped.
    bool reaped = false;
    quint32 exitCode = 0;

    ChildProcess() = default;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    // Closes the pipes; a child still running is killed and reaped, so none is left behind.
    ~ChildProcess();
};

// Starts `program` with `arguments` (argv[1]...), standard input from /dev/null, standard output
// and error output into two pipes (or both into the standard-output pipe with ChildMergeStderr).
// The child inherits the environment and working folder, and no descriptor besides 0, 1, 2 and
// those listed in `inherited`, which it gets under their own numbers (each above 2), so that it can
// open them as "/dev/fd/N"; they stay close-on-exec in this program and for every other child.
// When `niceValue` is given the child runs at that nice value; a value the system refuses
// (raising priority without the right to) falls back to 0 and, failing that, to what the child
// inherited. On failure returns null, stores the code in `*errorCode` (always stored when given)
// and leaves errno set to the system's reason; no descriptor stays open either way.
std::unique_ptr<ChildProcess> StartChildProcess(const QString &program, const QStringList &arguments,
                                                int flags, int *errorCode = nullptr,
                                                std::optional<int> niceValue = std::nullopt,
                                                const std::vector<int> &inherited = {});
// The same with arguments given as raw bytes (file names that are not valid UTF-8).
std::unique_ptr<ChildProcess> StartChildProcess(const QString &program, const QByteArrayList &arguments,
                                                int flags, int *errorCode = nullptr,
                                                std::optional<int> niceValue = std::nullopt,
                                                const std::vector<int> &inherited = {});

// Reads one line from a pipe's read end, one byte per read: the line ends at CR or LF (consumed,
// not returned), at a failed read or end of file, or after 75 characters, when the 76th byte is
// consumed and dropped. Bytes become characters as ISO-8859-1. Blocks until a byte arrives.
QString ReadChildLine(int readFd);

// Waits up to `timeoutMs` (0: not at all) until the pipe holds a byte or is at its end, so that
// ReadChildLine would not block on its first byte. A caller that must stay responsive while a
// child is silent checks this before reading.
bool ChildOutputReady(int readFd, int timeoutMs);

// 1 while the child has not ended, else 0 (also when the query fails).
int IsChildRunning(ChildProcess &child);

// The exit code of an ended child: its exit status; 128 + the signal number when a signal ended
// it; the code given to TerminateChildProcess when that ended it. ChildStillActive while it
// runs, 0 when the query fails.
quint32 ChildExitCode(ChildProcess &child);

// Ends the child at once (SIGKILL) and reaps it; ChildExitCode then answers `exitCode`.
// Returns false when the child had already ended by itself (its own exit code is kept).
bool TerminateChildProcess(ChildProcess &child, quint32 exitCode);

// Releases the child's pipes and the record; result 0.
int CloseChildProcess(std::unique_ptr<ChildProcess> child);
