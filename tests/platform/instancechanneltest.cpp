/*
 * Tests the single-instance handover over a local socket, the output-folder mark and the choice of
 * a default output folder. Path lists are checked by round-trip through encode and decode, and
 * against cut, foreign and oversized messages. An InstanceServer listens on a temporary socket
 * while handPathsToRunningCopy runs on a second thread, because the server only answers while this
 * thread's event loop is pumped. The raw POSIX helpers connectTo, sendAll and answerOf act as
 * arbitrary local clients. With them the tests hold connections idle, starve the process of
 * descriptors, or fake a running copy that never sends the receipt.
 */
#include "platform/instancechannel.h"
#include "platform/outputmark.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::decodeHandover;
using platform::encodeHandover;

TEST(InstanceChannel, MessagesCarryPathsAsAList)
{
    const QStringList paths = {QStringLiteral("/music/a b.mp3"), QStringLiteral("/music/line\nbreak"),
                               QStringLiteral("/music/Größe/日本.mp3")};
    // Spaces, an embedded newline and non-ASCII text all survive the round-trip. An empty list
    // decodes to an empty list, not to nullopt.
    EXPECT_EQ(decodeHandover(encodeHandover(paths)), paths);
    EXPECT_EQ(decodeHandover(encodeHandover({})), QStringList());

    const QByteArray whole = encodeHandover(paths);
    struct Case
    {
        const char *name;
        QByteArray message;
        bool malformed;
    };
    // Every case must fail to decode. handoverIsMalformed is true only for the wrong header and
    // the oversized message. The cut messages, the empty one and the one with an empty path entry
    // all report false.
    const Case cases[] = {
        {"cut before the end mark", whole.left(whole.size() - 1), false},
        {"cut inside the header", whole.left(5), false},
        {"empty", QByteArray(), false},
        {"wrong header", QByteArrayLiteral("other-program 1\n/x\0\0"), true},
        {"an empty path before the end", QByteArrayLiteral("sonivex-paths 1\n/a\0\0/b\0\0"), false},
        {"beyond the size limit", QByteArrayLiteral("sonivex-paths 1\n") + QByteArray(9 * 1024 * 1024, 'x'), true},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeHandover(c.message).has_value());
        EXPECT_EQ(platform::handoverIsMalformed(c.message), c.malformed);
    }
}

TEST(InstanceChannel, SocketPathNeedsARuntimeFolderAndAPlainName)
{
    // The folder is joined as given, so its trailing slash comes before the name, and ".socket" is
    // appended. An empty folder or a name holding "/" yields an empty QString.
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000/", "Sonivex"), "/run/user/1000/Sonivex.socket");
    EXPECT_EQ(platform::instanceSocketPath("", "Sonivex"), QString());
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000/", "a/b"), QString());
}

// The second start's side runs on a thread of its own, as it runs in a process of its own; the
// running copy's side answers from this thread's event loop.
TEST(InstanceChannel, RunningCopyReceivesTheSecondStartsPaths)
{
    QTemporaryDir folder;
    // The folder gets a trailing slash, in the same form as the runtime folder in the previous
    // test.
    const QString socket = platform::instanceSocketPath(folder.path() + QLatin1Char('/'), QStringLiteral("Sonivex"));
    // A socket file left by a copy that died is replaced.
    ASSERT_TRUE(QFile(socket).open(QIODevice::WriteOnly));
    platform::InstanceServer server;
    // listen has to succeed even though a regular file already sits at the socket path.
    ASSERT_TRUE(server.listen(socket));
    QList<QStringList> received;
    QObject::connect(&server, &platform::InstanceServer::pathsReceived,
                     [&received](const QStringList &got) { received.append(got); });

    const QStringList paths = {QStringLiteral("/music/Pop/"), QStringLiteral("/music/a.mp3")};
    // A non-empty list is sent first, then an empty one. Both have to be delivered and
    // acknowledged.
    for (const QStringList &sent : {paths, QStringList()}) {
        std::atomic<int> handed{-1};
        // handed stays -1 until the blocking call returns, then becomes 1 or 0. The call's own 20
        // s limit is shorter than the 60 s pumping cap below.
        std::thread second([&] { handed = platform::handPathsToRunningCopy(socket, sent, 20000) ? 1 : 0; });
        QElapsedTimer waited;
        waited.start();
        // Events are pumped in 50 ms slices so the server can accept, read and reply. The 60 s cap
        // turns a hang into a failure instead of an endless loop.
        while (handed.load() < 0 && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // If pumping stopped at the cap, join still waits for the thread's own 20 s timeout to run
        // out.
        second.join();
        EXPECT_EQ(handed.load(), 1);
    }
    // One pathsReceived per handover, in sending order, including the empty list.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0), paths);
    EXPECT_EQ(received.at(1), QStringList());

    // A garbled message is dropped without a receipt or a report.
    QLocalSocket stranger;
    stranger.connectToServer(socket);
    ASSERT_TRUE(stranger.waitForConnected(5000));
    // This text lacks the handover header, so the server treats it as garbage.
    stranger.write("GET / HTTP/1.0\r\n\r\n");
    stranger.flush();
    QElapsedTimer waited;
    waited.start();
    // The client waits until the server closes its side.
    while (stranger.state() == QLocalSocket::ConnectedState && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(stranger.state(), QLocalSocket::UnconnectedState);
    // The server must not send even a partial receipt back.
    EXPECT_EQ(stranger.readAll(), QByteArray());
    EXPECT_EQ(received.size(), 2);
}

// A raw connection to `socketPath`, as any local program can make it; -1 when none can be had.
int connectTo(const QString &socketPath)
{
    // SOCK_CLOEXEC keeps the descriptor out of any child process this test run might start.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    // The copy includes the terminating NUL that QByteArray keeps after its data.
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()) + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE in
    // the test process. The result is true only when one send call takes every byte.
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// What the running copy answered on `fd` by the time it closed the connection, while this
// thread's event loop serves it; nullopt when it was still open after a minute.
std::optional<QByteArray> answerOf(int fd)
{
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // poll waits up to 20 ms. This alternates with the 20 ms event pumping, so the server
        // keeps running while this thread waits for data.
        pollfd ready {fd, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        char buffer[256];
        // MSG_DONTWAIT keeps a readiness report without data from blocking. EAGAIN or EINTR simply
        // loops again.
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Zero means the peer closed, and the bytes collected so far are the answer. Any other
        // error also ends the wait with what was collected.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return answer;
        if (got > 0)
            answer.append(buffer, got);
    }
    return std::nullopt;
}

bool processEventsUntil(const std::function<bool()> &condition)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is checked once more after the loop, so the result reflects the final state
    // even when the timeout and the condition coincide.
    while (!condition() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

bool handOverWhileServing(const QString &socket, const QStringList &paths)
{
    std::atomic<int> handed{-1};
    // The 60 s handover timeout equals the pumping cap. If pumping gives up, join waits for the
    // call to time out by itself.
    std::thread second([&] { handed = platform::handPathsToRunningCopy(socket, paths, 60000) ? 1 : 0; });
    processEventsUntil([&] { return handed.load() >= 0; });
    second.join();
    return handed.load() == 1;
}

TEST(InstanceChannel, SocketIsOnlyTheUsers)
{
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("S.socket"));
    platform::InstanceServer server;
    ASSERT_TRUE(server.listen(socket));
    struct stat st {};
    // lstat inspects the socket node itself. The mode must be exactly 0600, without group or other
    // bits.
    ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
}

// Accepting fails while the process has no descriptor left. The listening socket stays, the
// connection waits in its queue meanwhile, and it is acknowledged once descriptors are back.
TEST(InstanceChannel, ListeningSurvivesRunningOutOfDescriptors)
{
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("S.socket"));
    platform::InstanceServer server;
    ASSERT_TRUE(server.listen(socket));
    QList<QStringList> received;
    QObject::connect(&server, &platform::InstanceServer::pathsReceived,
                     [&received](const QStringList &got) { received.append(got); });

    // The connection is made and the whole message sent before descriptors run out. The connection
    // then waits in the listen queue until the server can accept it.
    const int waiting = connectTo(socket);
    ASSERT_GE(waiting, 0);
    ASSERT_TRUE(sendAll(waiting, platform::encodeHandover({QStringLiteral("/music/a.mp3")})));

    // Every descriptor the (lowered) limit leaves is taken.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free number. The new limit of spare + 64 therefore leaves at most 64
    // more numbers to take.
    const int spare = ::dup(0);
    ASSERT_GE(spare, 0);
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(spare) + 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> filler{spare};
    // dup is repeated until it fails, which takes every number still free below the lowered limit.
    for (int fd; (fd = ::dup(0)) >= 0;)
        filler.push_back(fd);
    // errno is read right after the failing dup, before any other call can overwrite it. EMFILE
    // confirms the limit was the cause.
    const bool exhausted = errno == EMFILE;
    // At least three failed accepts show the server keeps retrying instead of giving up on the
    // listener.
    const bool accepting = processEventsUntil([&] { return server.failedAccepts() >= 3; });
    // Descriptors and the original limit are restored before any ASSERT, because a failing ASSERT
    // returns at once and would leave the process starved.
    for (int fd : filler)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(exhausted);
    EXPECT_TRUE(accepting) << "the server tries again while descriptors are short";
    EXPECT_TRUE(server.isListening());
    EXPECT_TRUE(received.isEmpty());

    // Once descriptors are back, the queued connection is accepted and answered with the receipt
    // "taken\n".
    EXPECT_EQ(answerOf(waiting), std::optional<QByteArray>("taken\n"));
    ::close(waiting);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), QStringList{QStringLiteral("/music/a.mp3")});
    // And later second starts are still heard.
    EXPECT_TRUE(handOverWhileServing(socket, {QStringLiteral("/music/b.mp3")}));
    EXPECT_EQ(received.size(), 2);
}

// Connections that send nothing cannot pile up: a new one ends the oldest beyond the limit, and
// none outlives its lifetime; a real second start is acknowledged all the same.
TEST(InstanceChannel, IdleConnectionsAreBoundedInNumberAndTime)
{
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("S.socket"));
    // With a one-hour lifetime, only the count limit of 4 can close connections in the first half
    // of the test.
    platform::InstanceServer::Limits limits;
    limits.maxConnections = 4;
    limits.connectionLifetimeMs = 60 * 60 * 1000;
    auto server = std::make_unique<platform::InstanceServer>(limits);
    ASSERT_TRUE(server->listen(socket));
    int received = 0;
    QObject::connect(server.get(), &platform::InstanceServer::pathsReceived, [&received] { ++received; });

    std::vector<int> idle;
    // Ten silent connections are opened, six more than the limit.
    for (int i = 0; i < 10; ++i) {
        const int fd = connectTo(socket);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    // The six oldest are closed as the newer ones are taken.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(answerOf(idle[size_t(i)]), std::optional<QByteArray>(QByteArray())) << i;
    // The limit holds however many idle connections were attempted.
    EXPECT_LE(server->openConnections(), 4);
    // The real handover is one more connection. It still gets its receipt, because the oldest idle
    // ones are ended to make room.
    EXPECT_TRUE(handOverWhileServing(socket, {QStringLiteral("/music/a.mp3")}));
    EXPECT_EQ(received, 1);
    EXPECT_LE(server->openConnections(), 4);
    for (int fd : idle)
        ::close(fd);

    // A connection that stays silent is closed once its time is up.
    limits.maxConnections = 8;
    limits.connectionLifetimeMs = 200;
    // Replacing the unique_ptr destroys the first server, and the new one has to listen again on
    // the same path.
    server = std::make_unique<platform::InstanceServer>(limits);
    ASSERT_TRUE(server->listen(socket));
    const int silent = connectTo(socket);
    ASSERT_GE(silent, 0);
    // The header and part of a path arrive without the end mark. The message stays incomplete
    // until the 200 ms lifetime closes the connection, with no receipt.
    ASSERT_TRUE(sendAll(silent, QByteArrayLiteral("sonivex-paths 1\n/music/unfinis")));
    EXPECT_EQ(answerOf(silent), std::optional<QByteArray>(QByteArray()));
    ::close(silent);
    // After this side closes too, the server's count of open connections has to fall to zero.
    EXPECT_TRUE(processEventsUntil([&] { return server->openConnections() == 0; }));
}

// A copy that holds the lock but does not acknowledge: the second start must not take its silence
// for success.
TEST(InstanceChannel, HandoverWithoutReceiptFails)
{
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("S.socket"));
    const struct
    {
        const char *name;
        bool accepts;
        QByteArray answer; // sent after the message has arrived, then the connection is closed
    } cases[] = {
        {"closed without an answer", true, QByteArray()},
        {"a different answer", true, QByteArrayLiteral("refused\n")},
        {"half a receipt", true, QByteArrayLiteral("tak")},
        {"never accepted", false, QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // bind fails if the path exists, so the previous case's socket file is removed first.
        QFile::remove(socket);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socket);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()) + 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        // In the "never accepted" case the client's connect still succeeds through this backlog,
        // but no one ever reads or answers.
        ASSERT_EQ(::listen(listener, 4), 0);
        // Stands in for a running copy: it accepts, reads the message, sends the case's answer and
        // closes.
        std::thread running([&] {
            if (!c.accepts)
                return;
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            QByteArray message;
            char buffer[256];
            ssize_t got;
            // Reads until the data ends with two NUL bytes, the end mark the test messages above
            // finish with, or until the peer closes.
            while (!message.endsWith(QByteArray(2, '\0')) && (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                message.append(buffer, got);
            sendAll(fd, c.answer);
            ::close(fd);
        });
        // Every case must report failure. Cases that close get 60 s because the close ends the
        // wait. The never-accepting case has only the 1.5 s timeout to end it.
        EXPECT_FALSE(platform::handPathsToRunningCopy(socket, {QStringLiteral("/a.mp3")}, c.accepts ? 60000 : 1500));
        // In the never-accepting case the thread returned at once. Otherwise it finishes after
        // closing its connection.
        running.join();
        ::close(listener);
    }
}

TEST(InstanceChannel, NoRunningCopyMeansNoHandover)
{
    QTemporaryDir folder;
    // A socket path with no file behind it and an empty path both fail.
    EXPECT_FALSE(platform::handPathsToRunningCopy(folder.filePath("none.socket"), {"/a"}, 300));
    EXPECT_FALSE(platform::handPathsToRunningCopy(QString(), {"/a"}, 300));
}

TEST(OutputMark, MarksFoldersWithAnAttributeOrAHiddenFile)
{
    QTemporaryDir folder;
    const QString marked = folder.filePath("output");
    const QString plain = folder.filePath("music");
    ASSERT_TRUE(QDir().mkpath(marked) && QDir().mkpath(plain));
    EXPECT_FALSE(platform::isMarkedOutputFolder(marked));
    ASSERT_TRUE(platform::markOutputFolder(marked));
    EXPECT_TRUE(platform::isMarkedOutputFolder(marked));
    // A trailing slash on the path does not change the answer.
    EXPECT_TRUE(platform::isMarkedOutputFolder(marked + QLatin1Char('/')));
    EXPECT_FALSE(platform::isMarkedOutputFolder(plain));
    // Either mark alone counts: the hidden file is the mark where attributes are not kept.
    ::removexattr(QFile::encodeName(marked).constData(), platform::OutputMarkAttribute);
    QFile::remove(marked + QLatin1Char('/') + QLatin1String(platform::OutputMarkFileName));
    // With both the attribute and the hidden file gone, the folder no longer counts as marked.
    EXPECT_FALSE(platform::isMarkedOutputFolder(marked));
    // Only the hidden file is created here, no attribute, and that alone marks the folder.
    ASSERT_TRUE(QFile(plain + QLatin1Char('/') + QLatin1String(platform::OutputMarkFileName)).open(QIODevice::WriteOnly));
    EXPECT_TRUE(platform::isMarkedOutputFolder(plain));
    // A folder that does not exist cannot be marked.
    EXPECT_FALSE(platform::markOutputFolder(folder.filePath("missing")));
}

TEST(Folders, DefaultOutputBaseIsTheFirstExistingFolder)
{
    QTemporaryDir folder;
    const QString music = folder.filePath("Music");
    const QString home = folder.path();
    ASSERT_TRUE(QDir().mkpath(music));
    const QString desktop = folder.filePath("Desktop"); // does not exist
    // Candidates are tried in order, and a missing one is skipped. The folder found is returned
    // with a trailing slash.
    EXPECT_EQ(platform::firstExistingFolder({desktop, music, home}), music + QLatin1Char('/'));
    // An empty path and a relative path are skipped, even though the relative one is listed before
    // home.
    EXPECT_EQ(platform::firstExistingFolder({QString(), "relative", home}), home + QLatin1Char('/'));
    // When no candidate exists, the result is an empty QString.
    EXPECT_EQ(platform::firstExistingFolder({desktop}), QString());
    ASSERT_TRUE(QDir().mkpath(desktop));
    // Once Desktop exists it wins, because it comes first in the list.
    EXPECT_EQ(platform::firstExistingFolder({desktop, music, home}), desktop + QLatin1Char('/'));
}

} // namespace
