/*
 * Tests the child-process layer by starting a helper probe program whose arguments form a script
 * of command words and values, then checking what comes back through the pipes, exit codes,
 * descriptors and priority. Each test follows the same order: StartChildProcess returns an owning
 * handle (or nothing, with a reason code), the test reads its stdoutRead or stderrRead descriptors
 * or polls IsChildRunning, and CloseChildProcess takes the handle by move at the end. Descriptor
 * counts from /proc/self/fd are taken before and after to show that starts, failures and closes
 * leave no descriptor open in this process.
 */
#include "batch/childprocess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace {

QString probe()
{
    // Resolves the helper named child_probe through the test support code, so every test runs the
    // same probe.
    return testsupport::helperPath(QStringLiteral("child_probe"));
}

int openDescriptorCount()
{
    // QDir::System is needed because pipe descriptors appear as links to targets that do not
    // exist, and those would not be listed otherwise; the counts are only compared with one
    // another, so the descriptor the listing itself opens does not matter.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// Polls until the child has ended; false after five seconds.
bool waitForEnd(ChildProcess &child)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 5 ms; after 5000 ms the caller gets false and fails its assertion instead of
    // hanging.
    while (IsChildRunning(child)) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error or end of file (n <= 0) ends the loop
        // with what was gathered so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

QString digits(int count, int from = 1)
{
    QString text;
    for (int i = from; i < from + count; ++i)
        text += QChar(u'A' + (i - 1) % 26);
    return text;
}

struct LineCase
{
    // output is the raw bytes the probe writes to its error stream; lines are what successive
    // ReadChildLine calls must return.
    const char *name;
    QByteArray output;
    QStringList lines;
};

} // namespace

TEST(ChildProcess, ErrorOutputIsSplitIntoLinesOfAtMost75Characters)
{
    const QByteArray eighty = digits(80).toLatin1();
    const QByteArray seventySix = digits(76).toLatin1();
    // The cases pin the line rules: a long line is cut at 75 characters and the 76th character is
    // dropped, so 76 characters then LF give 75 characters and an empty line; CR also ends a line,
    // bytes map one to one to Latin-1, and a missing final line end still yields the tail.
    const LineCase cases[] = {
        {"80 characters lose the 76th", eighty + "\n", {digits(75), digits(4, 77)}},
        {"exactly 75 characters", digits(75).toLatin1() + "\n", {digits(75)}},
        {"76 characters then LF", seventySix + "\n", {digits(75), QString()}},
        {"CR LF gives an empty line", "abc\r\ndef\n", {"abc", "", "def"}},
        {"lone CRs rewrite a status line", "  1/9\r  2/9\r  3/9", {"  1/9", "  2/9", "  3/9"}},
        {"bytes are ISO-8859-1", "caf\xe9 \xff\n", {QString::fromLatin1("caf\xe9 \xff")}},
        {"no line end at all", "tail", {"tail"}},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded with a value other than ChildStarted, so the check below proves the start wrote
        // it.
        int code = 1;
        auto child = StartChildProcess(probe(), QByteArrayList{"err", c.output}, 0, &code);
        ASSERT_TRUE(child);
        EXPECT_EQ(code, ChildStarted);
        QStringList lines;
        // Reads exactly as many lines as expected; the two extra reads below cover what comes
        // after.
        for (qsizetype i = 0; i < c.lines.size(); ++i)
            lines.append(ReadChildLine(child->stderrRead));
        EXPECT_EQ(lines, c.lines);
        // After the output, reads meet end of file at once and give empty lines.
        EXPECT_EQ(ReadChildLine(child->stderrRead), QString());
        EXPECT_EQ(ReadChildLine(child->stderrRead), QString());
        ASSERT_TRUE(waitForEnd(*child));
        EXPECT_EQ(ChildExitCode(*child), 0u);
        EXPECT_EQ(CloseChildProcess(std::move(child)), 0);
    }
}

TEST(ChildProcess, ExitCodesAndSignalsAreReported)
{
    // A death by signal is reported as 128 plus the signal number, for example signal 11 gives
    // 139, apart from plain exit codes up to 255.
    const struct
    {
        QStringList arguments;
        quint32 code;
    } cases[] = {
        {{}, 0},
        {{"exit", "1"}, 1},
        {{"exit", "2"}, 2},
        {{"exit", "255"}, 255},
        {{"signal", "11"}, 128 + 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        auto child = StartChildProcess(probe(), c.arguments, 0);
        ASSERT_TRUE(child);
        // A silent child: the first read meets end of file.
        EXPECT_EQ(ReadChildLine(child->stderrRead), QString());
        ASSERT_TRUE(waitForEnd(*child));
        EXPECT_EQ(IsChildRunning(*child), 0);
        EXPECT_EQ(ChildExitCode(*child), c.code);
        EXPECT_EQ(ChildExitCode(*child), c.code); // asking again keeps the answer
        CloseChildProcess(std::move(child));
    }
}

TEST(ChildProcess, StreamsAreSeparateOrMerged)
{
    // The script switches streams between lines, so the merged run shows the order is kept across
    // both streams.
    const QStringList script = {"out", "one\n", "err", "two\n", "out", "three\n"};

    auto separate = StartChildProcess(probe(), script, 0);
    ASSERT_TRUE(separate);
    EXPECT_EQ(readAll(separate->stdoutRead), QByteArray("one\nthree\n"));
    EXPECT_EQ(readAll(separate->stderrRead), QByteArray("two\n"));
    CloseChildProcess(std::move(separate));

    auto merged = StartChildProcess(probe(), script, ChildMergeStderr);
    ASSERT_TRUE(merged);
    EXPECT_EQ(readAll(merged->stdoutRead), QByteArray("one\ntwo\nthree\n"));
    EXPECT_EQ(readAll(merged->stderrRead), QByteArray()); // silent: end of file at once
    CloseChildProcess(std::move(merged));
}

TEST(ChildProcess, EveryArgumentArrivesAsOneArgumentByteForByte)
{
    QByteArray everyByte;
    // Byte 0 is left out, as an argument is passed as a NUL-terminated string and could not carry
    // it.
    for (int b = 1; b < 256; ++b)
        everyByte.append(char(b));
    const QByteArrayList arguments = {
        "name with blanks.mp3",
        "\"quoted\" name.mp3",
        "it's.mp3",
        "-leading-dash.mp3",
        "--",
        "line\nbreak.mp3",
        "",
        "$(touch pwned) `id` ; rm -rf x | y > z & *",
        "back\\slash\\\"",
        "tab\there",
        "%PATH% ${HOME}",
        QByteArray("\xff\xfe not UTF-8 \xc3"),
        everyByte,
    };
    auto child = StartChildProcess(probe(), QByteArrayList{"args"} + arguments, 0);
    ASSERT_TRUE(child);
    // The probe answers with the argument count and then each argument in hex, one per line, so
    // newlines, empty arguments and odd bytes compare exactly.
    QByteArray expected = QByteArray::number(arguments.size()) + "\n";
    for (const QByteArray &argument : arguments)
        expected += argument.toHex() + "\n";
    EXPECT_EQ(readAll(child->stdoutRead), expected);
    ASSERT_TRUE(waitForEnd(*child));
    EXPECT_EQ(ChildExitCode(*child), 0u);
    CloseChildProcess(std::move(child));

    // Text arguments take the file-name encoding.
    auto text = StartChildProcess(probe(), QStringList{"args", QString::fromUtf8("Ä ö – ♪.mp3")}, 0);
    ASSERT_TRUE(text);
    // The expected bytes are the UTF-8 encoding of the same literal.
    EXPECT_EQ(readAll(text->stdoutRead), "1\n" + QByteArray("Ä ö – ♪.mp3").toHex() + "\n");
    CloseChildProcess(std::move(text));
}

TEST(ChildProcess, FailedStartsReportCreationFailureAndLeakNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("not-executable"), "#!/bin/sh\nexit 0\n"));
    // Four ways to fail: a missing file, a folder, a file without execute permission and an empty
    // program name.
    const QString programs[] = {
        dir.filePath("does not exist"),
        dir.path(),                      // a folder
        dir.filePath("not-executable"), // a file without execute permission
        QString(),
    };
    const int before = openDescriptorCount();
    for (const QString &program : programs) {
        SCOPED_TRACE(program.toStdString());
        // Both the code and errno are seeded, so each check below proves the failed start set
        // them.
        int code = 12345;
        errno = 0;
        auto child = StartChildProcess(program, QStringList{"x"}, 0, &code);
        const int reason = errno;
        EXPECT_FALSE(child);
        EXPECT_EQ(code, ChildCreationFailed);
        EXPECT_NE(reason, 0);
        // Checked after every failed start, so a leak in any one case shows up at once.
        EXPECT_EQ(openDescriptorCount(), before);
    }
}

TEST(ChildProcess, ChildSeesOnlyItsStandardDescriptorsAndParentKeepsNone)
{
    const int before = openDescriptorCount();
    // A descriptor opened without close-on-exec elsewhere in the program must not reach the child.
    QTemporaryDir dir;
    const QByteArray stray = QFile::encodeName(dir.filePath("stray"));
    // Opened without O_CLOEXEC on purpose, so only the start code's own closing can keep it from
    // the child.
    const int strayFd = ::open(stray.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(strayFd, 0);

    for (int flags : {0, ChildMergeStderr}) {
        auto child = StartChildProcess(probe(), QStringList{"fds"}, flags);
        ASSERT_TRUE(child);
        // The probe prints its open descriptor numbers in ascending order; just "0 1 2 " means the
        // stray one and the pipes' other ends did not reach it.
        EXPECT_EQ(readAll(child->stdoutRead), QByteArray("0 1 2 \n"));
        ASSERT_TRUE(waitForEnd(*child));
        CloseChildProcess(std::move(child));
    }
    ::close(strayFd);
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(ChildProcess, HandedDescriptorsReachOnlyTheirChildUnderTheirOwnNumbers)
{
    // Of five close-on-exec descriptors two are handed over: they reach the child under their
    // numbers, the others (before, between and after them) stay closed there, and none of them
    // loses its close-on-exec flag in this program, so that a child started later gets none.
    QTemporaryDir dir;
    std::vector<int> fds;
    for (const char *name : {"a", "b", "c", "d", "e"})
        fds.push_back(::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    for (const int fd : fds)
        ASSERT_GE(fd, 3);
    // Handed in reverse order; the expected text below is sorted ascending, so the child sees them
    // by number, not by handing order.
    const std::vector<int> handed = {fds[3], fds[1]};

    auto child = StartChildProcess(probe(), QStringList{"fds"}, 0, nullptr, std::nullopt, handed);
    ASSERT_TRUE(child);
    const QByteArray expected = QByteArray("0 1 2 ") + QByteArray::number(std::min(fds[1], fds[3])) + ' '
        + QByteArray::number(std::max(fds[1], fds[3])) + " \n";
    EXPECT_EQ(readAll(child->stdoutRead), expected);
    ASSERT_TRUE(waitForEnd(*child));
    CloseChildProcess(std::move(child));

    // Each of the five, handed or not, must keep close-on-exec in this process after the start.
    for (const int fd : fds)
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    auto other = StartChildProcess(probe(), QStringList{"fds"}, 0);
    ASSERT_TRUE(other);
    EXPECT_EQ(readAll(other->stdoutRead), QByteArray("0 1 2 \n"));
    ASSERT_TRUE(waitForEnd(*other));
    CloseChildProcess(std::move(other));

    // A standard descriptor cannot be handed over: it would be taken by the child's own streams.
    int code = 0;
    // Descriptor 1 is one of the standard three, so the start is refused with ChildCreationFailed.
    EXPECT_FALSE(StartChildProcess(probe(), QStringList{"fds"}, 0, &code, std::nullopt, {1}));
    EXPECT_EQ(code, ChildCreationFailed);
    for (const int fd : fds)
        ::close(fd);
}

TEST(ChildProcess, TerminateEndsTheChildWithTheGivenCode)
{
    QElapsedTimer timer;
    timer.start();
    auto child = StartChildProcess(probe(), QStringList{"err", "working\n", "sleep", "20000"}, 0);
    ASSERT_TRUE(child);
    EXPECT_EQ(ReadChildLine(child->stderrRead), QStringLiteral("working"));
    EXPECT_EQ(IsChildRunning(*child), 1);
    // ChildStillActive is what ChildExitCode gives while the child runs.
    EXPECT_EQ(ChildExitCode(*child), ChildStillActive);
    // The terminate call returns true and the given 2 becomes the exit code at once, with no wait
    // for the long sleep.
    EXPECT_TRUE(TerminateChildProcess(*child, 2));
    EXPECT_EQ(IsChildRunning(*child), 0);
    EXPECT_EQ(ChildExitCode(*child), 2u);
    EXPECT_EQ(ReadChildLine(child->stderrRead), QString()); // pipe broken, no block
    // Well under the sleep the probe was given, so neither the terminate nor the read waited for
    // it.
    EXPECT_LT(timer.elapsed(), 10000);
    // A second terminate on an ended child returns false and leaves the first code in place.
    EXPECT_FALSE(TerminateChildProcess(*child, 3)); // already ended: keeps its code
    EXPECT_EQ(ChildExitCode(*child), 2u);
    CloseChildProcess(std::move(child));
}

TEST(ChildProcess, OutputReadinessLetsACallerWaitForASilentChild)
{
    auto child = StartChildProcess(probe(), QStringList{"sleep", "300", "err", "late\n", "sleep", "300"}, 0);
    ASSERT_TRUE(child);
    // Timeouts of 0 and 20 both end before the probe's first sleep is over, so nothing is ready
    // yet.
    EXPECT_FALSE(ChildOutputReady(child->stderrRead, 0));  // silent for now
    EXPECT_FALSE(ChildOutputReady(child->stderrRead, 20));
    EXPECT_TRUE(ChildOutputReady(child->stderrRead, 10000));
    EXPECT_EQ(ReadChildLine(child->stderrRead), QStringLiteral("late"));
    EXPECT_TRUE(ChildOutputReady(child->stderrRead, 10000)); // end of file counts as ready
    EXPECT_EQ(ReadChildLine(child->stderrRead), QString());
    ASSERT_TRUE(waitForEnd(*child));
    CloseChildProcess(std::move(child));
}

TEST(ChildProcess, ClosingARunningChildLeavesNoProcessBehind)
{
    auto child = StartChildProcess(probe(), QStringList{"sleep", "20000"}, 0);
    ASSERT_TRUE(child);
    const pid_t pid = child->processId;
    ASSERT_GT(pid, 0);
    CloseChildProcess(std::move(child));
    errno = 0;
    // kill with signal 0 only checks for the process; ESRCH shows it was ended and reaped by the
    // close.
    EXPECT_EQ(::kill(pid, 0), -1); // neither running nor a zombie
    EXPECT_EQ(errno, ESRCH);
}

TEST(ChildProcess, NiceValueIsAppliedToTheChild)
{
    errno = 0;
    // errno is cleared first because getpriority may return -1 as a valid value.
    const int own = ::getpriority(PRIO_PROCESS, 0);
    const struct
    {
        std::optional<int> nice;
        QList<QByteArray> accepted;
    } cases[] = {
        {std::nullopt, {QByteArray::number(own)}},
        {19, {"19"}},
        {10, {"10"}},
        {0, {"0"}},
        // Raising priority needs a right the user may lack; then the child runs at 0.
        {-5, {"-5", "0"}},
    };
    for (const auto &c : cases) {
        // 1000 marks the case with no nice value in the trace.
        SCOPED_TRACE(c.nice.value_or(1000));
        // The probe waits a moment so that the value is in place when it looks.
        auto child = StartChildProcess(probe(), QStringList{"sleep", "300", "nice"}, 0, nullptr, c.nice);
        ASSERT_TRUE(child);
        const QByteArray shown = readAll(child->stdoutRead).trimmed();
        EXPECT_TRUE(c.accepted.contains(shown)) << shown.constData();
        CloseChildProcess(std::move(child));
    }
}

TEST(ChildProcess, AChildDiesWithAProgramThatIsKilled)
{
    // The forked copy of the test program starts the child and reports its process id through this
    // pipe.
    int pidPipe[2];
    ASSERT_EQ(::pipe(pidPipe), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    // The forked copy never returns to the test framework; it waits in pause until the parent
    // kills it.
    if (program == 0) {
        auto child = StartChildProcess(probe(), QStringList{"sleep", "60000"}, 0);
        const pid_t pid = child ? child->processId : 0;
        (void)!::write(pidPipe[1], &pid, sizeof pid);
        for (;;)
            ::pause();
    }
    ::close(pidPipe[1]);
    pid_t child = 0;
    // Blocks until the forked copy has written the id, so the child exists before the pidfd is
    // opened.
    ASSERT_EQ(::read(pidPipe[0], &child, sizeof child), ssize_t(sizeof child));
    ::close(pidPipe[0]);
    ASSERT_GT(child, 0);
    // Held before the kill, so the id cannot pass to another process meanwhile.
    const int pidFd = int(::syscall(SYS_pidfd_open, child, 0));
    ASSERT_GE(pidFd, 0);
    ::kill(program, SIGKILL);
    int status = 0;
    // Reaps the killed program so that only the child's own end is left to observe.
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    pollfd entry{pidFd, POLLIN, 0};
    // A pidfd turns readable when its process ends; 30000 ms leaves room for the child to notice
    // its program's death.
    EXPECT_EQ(::poll(&entry, 1, 30000), 1) << "the child runs on after its program was killed";
    ::close(pidFd);
}
