/*
 * Checks DesktopHost::showInFileManager against the answers a file manager can give. A
 * FileManagerStandIn hosted by StandInService on a private bus records every ShowItems call, and
 * it either answers normally or replies with an error. The host's folder opener is replaced by a
 * lambda that records folders. waitFor and settle pump the event loop so replies can arrive. The
 * tests check that a folder opens only after an error reply, and never after the host is gone.
 */
#include "joblist/joblist.h"
#include "shell/program.h"
#include "ui/desktophost.h"

#include "support/privatebus.h"

#include <QCoreApplication>
#include <QDBusContext>
#include <QDBusError>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::PrivateBus;
using testsupport::StandInService;

namespace {

// A file manager that records each ShowItems call, then answers it or fails it as a file manager
// does that cannot show the item.
class FileManagerStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // When fail is true, every ShowItems call is answered with a D-Bus error instead of an empty
    // reply.
    explicit FileManagerStandIn(bool fail) : m_fail(fail) {}

    // Returns a copy taken under the same mutex that ShowItems takes when it records a call.
    QList<QStringList> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        {
            QMutexLocker lock(&m_mutex);
            // Each record is the URI list with the startup id added at the end, so one item gives
            // a record of two strings.
            m_calls << (QStringList(uris) << startupId);
        }
        // sendErrorReply, from QDBusContext, makes the reply to this call an error instead of the
        // normal empty answer.
        if (m_fail)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show the item"));
    }

private:
    const bool m_fail;
    mutable QMutex m_mutex;
    QList<QStringList> m_calls;
};

const QString FileManagerName = QStringLiteral("org.freedesktop.FileManager1");
const QString FileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// Pumps events until done() is true or 10 s pass. The last check is returned, so a timeout gives
// false.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets late answers arrive, so that anything still to happen shows.
void settle()
{
    // A fixed 300 ms of event processing, with no condition to end it early.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// Through the desktop host, which the main and results windows call: the file manager's answer
// decides whether the folder opens instead.
TEST(FileManagerReplies, TheFolderOpensOnlyWhenTheFileManagerFails)
{
    PrivateBus bus;
    // Without a dbus-daemon the private bus has no address, so the test is skipped rather than
    // failed.
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // The first path mixes a blank, "%" and non-ASCII characters to test the URI round trip; the
    // root case expects the folder "/".
    const struct
    {
        const char *name;
        bool fileManagerFails;
        QString path;
    } cases[] = {
        {"answers", false, "/music/a b/100% Ünïcødé 노래.mp3"},
        {"fails", true, "/music/a b/song.mp3"},
        {"fails for a file at the root", true, "/song.mp3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Ownership moves into the service, so the raw pointer is taken first.
        auto owned = std::make_unique<FileManagerStandIn>(c.fileManagerFails);
        FileManagerStandIn *fileManager = owned.get();
        StandInService service(bus, FileManagerName, FileManagerPath, std::move(owned));
        ASSERT_TRUE(service.isReady());

        Program program;
        JobList jobs;
        DesktopHost host(program, jobs);
        host.setBus(bus.connect());
        QStringList opened;
        host.setFolderOpener([&opened](const QString &folder) { opened << folder; });
        host.showInFileManager(c.path);

        // When the file manager fails, the test also waits for the folder opener, which runs only
        // after the error reply.
        ASSERT_TRUE(waitFor([&] { return !fileManager->calls().isEmpty(); }));
        if (c.fileManagerFails) {
            ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
        }
        // Lets a late duplicate call or a late open show up before the counts are checked.
        settle();
        const QList<QStringList> calls = fileManager->calls();
        ASSERT_EQ(calls.size(), 1);
        ASSERT_EQ(calls[0].size(), 2); // one item and the startup id
        // StrictMode makes the URI invalid when the sender left characters unencoded.
        const QUrl uri(calls[0][0], QUrl::StrictMode);
        EXPECT_TRUE(uri.isValid() && uri.scheme() == "file") << calls[0][0].toStdString();
        EXPECT_EQ(uri.toLocalFile(), c.path);
        // For "/music/a b/song.mp3" the last '/' is at index 10, so left(11) gives "/music/a b/";
        // for "/song.mp3" it gives "/".
        const QStringList expectedOpened =
            c.fileManagerFails ? QStringList{c.path.left(c.path.lastIndexOf('/') + 1)} : QStringList{};
        EXPECT_EQ(opened, expectedOpened);
    }
}

// The host is destroyed before the error reply arrives, and the reply must not reach the destroyed
// host's folder opener.
TEST(FileManagerReplies, AFailureAfterTheCallerIsGoneOpensNothing)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    auto owned = std::make_unique<FileManagerStandIn>(true);
    FileManagerStandIn *fileManager = owned.get();
    StandInService service(bus, FileManagerName, FileManagerPath, std::move(owned));
    ASSERT_TRUE(service.isReady());
    QStringList opened;
    {
        Program program;
        JobList jobs;
        DesktopHost host(program, jobs);
        host.setBus(bus.connect());
        host.setFolderOpener([&opened](const QString &folder) { opened << folder; });
        host.showInFileManager("/music/song.mp3");
    } // the host goes (the program ends) before the failure arrives
    ASSERT_TRUE(waitFor([&] { return !fileManager->calls().isEmpty(); }));
    settle();
    EXPECT_TRUE(opened.isEmpty());
}

#include "filemanagerreplies_test.moc"
