#include "support/privatebus.h"
#include "ui/filemanager.h"

#include <QDBusConnectionInterface>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's file manager and records what it was asked to show.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per ShowItems call, holding the URI list exactly as it arrived.
    QList<QStringList> shown;
    QStringList startupIds;

public slots:
    // The slot's name and argument types must match the D-Bus method, because ExportAllSlots
    // exports it under that name.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
    }
};

struct FileManagerBus : ::testing::Test
{
    testsupport::PrivateBus bus;
    QStringList openedFolders;
    // Passed as the context object of every ShowInFileManager call; it lives as long as the
    // fixture.
    QObject context;

    // The lambda captures this, so it must not outlive the fixture.
    std::function<void(const QString &)> recordFolder()
    {
        return [this](const QString &folder) { openedFolders.append(folder); };
    }
};

TEST_F(FileManagerBus, FileManagerIsAskedToSelectTheFile)
{
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection service = bus.connect();
    FileManagerStandIn standIn;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    // Blanks and "#" must reach the file manager encoded, or it looks for another file.
    ShowInFileManager(QStringLiteral("/music/Some Band/01 #1 Hit.mp3"), bus.connect(),
                      &context, recordFolder());
    // Processes events until the call arrives, for at most 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(standIn.shown.size(), 1, 5000);
    // "Some Band" becomes "Some%20Band" and "#1" becomes "%231".
    EXPECT_EQ(standIn.shown.first(), QStringList{QStringLiteral("file:///music/Some%20Band/01%20%231%20Hit.mp3")});
    EXPECT_EQ(standIn.startupIds.first(), QString());
    QTest::qWait(100); // a successful answer opens no folder as well
    EXPECT_TRUE(openedFolders.isEmpty());
}

// Nothing registers the file manager name here, so the call gets an error answer and the folder
// opens instead.
TEST_F(FileManagerBus, FolderOpensWhenNoFileManagerAnswers)
{
    ASSERT_FALSE(bus.address().isEmpty());
    ShowInFileManager(QStringLiteral("/music/Some Band/song.mp3"), bus.connect(),
                      &context, recordFolder());
    QTRY_COMPARE_WITH_TIMEOUT(openedFolders.size(), 1, 5000);
    // The folder is the path up to and including its last slash.
    EXPECT_EQ(openedFolders.first(), QStringLiteral("/music/Some Band/"));
}

TEST(FileManager, WithoutABusTheFolderOpensAtOnceAndAnEmptyPathDoesNothing)
{
    QObject context;
    QStringList opened;
    // The socket path does not exist, so this gives a connection that is not connected.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("no-bus"));
    const auto record = [&opened](const QString &folder) { opened.append(folder); };
    ShowInFileManager(QStringLiteral("/music/a.mp3"), none, &context, record);
    ShowInFileManager(QString(), none, &context, record);
    // No events are processed, so the folder opened during the call itself; the empty path added
    // nothing.
    EXPECT_EQ(opened, QStringList{QStringLiteral("/music/")});
    // Frees the "no-bus" name so another test can use it again.
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

} // namespace

#include "filemanager_test.moc"
