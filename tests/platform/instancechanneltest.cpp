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
#include <sys/xattr.h>
#include <thread>

namespace {

using platform::decodeHandover;
using platform::encodeHandover;

TEST(InstanceChannel, MessagesCarryPathsAsAList)
{
    const QStringList paths = {QStringLiteral("/music/a b.mp3"), QStringLiteral("/music/line\nbreak"),
                               QStringLiteral("/music/Größe/日本.mp3")};
    EXPECT_EQ(decodeHandover(encodeHandover(paths)), paths);
    EXPECT_EQ(decodeHandover(encodeHandover({})), QStringList());

    const QByteArray whole = encodeHandover(paths);
    struct Case
    {
        const char *name;
        QByteArray message;
        bool malformed;
    };
    const Case cases[] = {
        {"cut before the end mark", whole.left(whole.size() - 1), false},
        {"cut inside the header", whole.left(5), false},
        {"empty", QByteArray(), false},
        {"wrong header", QByteArrayLiteral("other-program 1\n/x\0\0"), true},
        {"an empty path before the end", QByteArrayLiteral("sonivex-paths 1\n/a\0\0/b\0\0"), false},
        {"beyond the size limit", QByteArrayLiteral("sonivex-paths 1\n") + QByteArray(9 * 1024 * 1024, 'x'), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeHandover(c.message).has_value());
        EXPECT_EQ(platform::handoverIsMalformed(c.message), c.malformed);
    }
}

TEST(InstanceChannel, SocketPathNeedsARuntimeFolderAndAPlainName)
{
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000/", "Sonivex"), "/run/user/1000/Sonivex.socket");
    EXPECT_EQ(platform::instanceSocketPath("", "Sonivex"), QString());
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000/", "a/b"), QString());
}

// The second start's side runs on a thread of its own, as it runs in a process of its own; the
// running copy's side answers from this thread's event loop.
TEST(InstanceChannel, RunningCopyReceivesTheSecondStartsPaths)
{
    QTemporaryDir folder;
    const QString socket = platform::instanceSocketPath(folder.path() + QLatin1Char('/'), QStringLiteral("Sonivex"));
    // A socket file left by a copy that died is replaced.
    ASSERT_TRUE(QFile(socket).open(QIODevice::WriteOnly));
    platform::InstanceServer server;
    ASSERT_TRUE(server.listen(socket));
    QList<QStringList> received;
    QObject::connect(&server, &platform::InstanceServer::pathsReceived,
                     [&received](const QStringList &got) { received.append(got); });

    const QStringList paths = {QStringLiteral("/music/Pop/"), QStringLiteral("/music/a.mp3")};
    for (const QStringList &sent : {paths, QStringList()}) {
        std::atomic<int> handed{-1};
        std::thread second([&] { handed = platform::handPathsToRunningCopy(socket, sent, 20000) ? 1 : 0; });
        QElapsedTimer waited;
        waited.start();
        while (handed.load() < 0 && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        second.join();
        EXPECT_EQ(handed.load(), 1);
    }
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0), paths);
    EXPECT_EQ(received.at(1), QStringList());

    // A garbled message is dropped without a receipt or a report.
    QLocalSocket stranger;
    stranger.connectToServer(socket);
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("GET / HTTP/1.0\r\n\r\n");
    stranger.flush();
    QElapsedTimer waited;
    waited.start();
    while (stranger.state() == QLocalSocket::ConnectedState && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(stranger.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(stranger.readAll(), QByteArray());
    EXPECT_EQ(received.size(), 2);
}

TEST(InstanceChannel, NoRunningCopyMeansNoHandover)
{
    QTemporaryDir folder;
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
    EXPECT_TRUE(platform::isMarkedOutputFolder(marked + QLatin1Char('/')));
    EXPECT_FALSE(platform::isMarkedOutputFolder(plain));
    // Either mark alone counts: the hidden file is the mark where attributes are not kept.
    ::removexattr(QFile::encodeName(marked).constData(), platform::OutputMarkAttribute);
    QFile::remove(marked + QLatin1Char('/') + QLatin1String(platform::OutputMarkFileName));
    EXPECT_FALSE(platform::isMarkedOutputFolder(marked));
    ASSERT_TRUE(QFile(plain + QLatin1Char('/') + QLatin1String(platform::OutputMarkFileName)).open(QIODevice::WriteOnly));
    EXPECT_TRUE(platform::isMarkedOutputFolder(plain));
    EXPECT_FALSE(platform::markOutputFolder(folder.filePath("missing")));
}

TEST(Folders, DefaultOutputBaseIsTheFirstExistingFolder)
{
    QTemporaryDir folder;
    const QString music = folder.filePath("Music");
    const QString home = folder.path();
    ASSERT_TRUE(QDir().mkpath(music));
    const QString desktop = folder.filePath("Desktop"); // does not exist
    EXPECT_EQ(platform::firstExistingFolder({desktop, music, home}), music + QLatin1Char('/'));
    EXPECT_EQ(platform::firstExistingFolder({QString(), "relative", home}), home + QLatin1Char('/'));
    EXPECT_EQ(platform::firstExistingFolder({desktop}), QString());
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(platform::firstExistingFolder({desktop, music, home}), desktop + QLatin1Char('/'));
}

} // namespace
