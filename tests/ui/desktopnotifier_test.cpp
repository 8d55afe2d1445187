/*
 * Tests DesktopNotifier against a PrivateBus: NotificationsStandIn exports a Notify slot on its
 * own connection under the org.freedesktop.Notifications name and records each call, so the sent
 * notice can be checked field by field. A second test gives the notifier a connection that reaches
 * no bus and expects notify to fail. A third checks the body text MakeBatchNotice builds from
 * summary rows with placeholder texts.
 */
#include "support/privatebus.h"
#include "ui/desktopnotifier.h"

#include <QObject>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's notification service and records what it was asked to show.
class NotificationsStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call; the replaces argument is not kept.
    struct Shown
    {
        QString app, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replaces);
        shown.append({app, icon, summary, body, actions, hints, timeout});
        // The returned id is the count of calls so far, so ids start at 1 and never repeat within
        // one object.
        return uint(shown.size());
    }
};

TEST(DesktopNotifier, NoticeReachesTheNotificationService)
{
    testsupport::PrivateBus bus;
    // Stops here, not later, when dbus-daemon is missing or did not start.
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection service = bus.connect();
    NotificationsStandIn standIn;
    // The object is exported before the name is claimed, so a call sent once the name exists finds
    // the object.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &standIn,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    // The notifier gets a second connection to the same bus, as a separate client.
    DesktopNotifier notifier(bus.connect());
    ASSERT_TRUE(notifier.notify({QStringLiteral("Sonivex"), QStringLiteral("Summary\nFiles processed: 13\nTotal size")}));
    // standIn is served on this thread, so its Notify runs only while this macro processes events,
    // for up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(standIn.shown.size(), 1, 20000);
    const NotificationsStandIn::Shown &got = standIn.shown.first();
    EXPECT_EQ(got.app, QStringLiteral("Sonivex"));
    EXPECT_EQ(got.summary, QStringLiteral("Sonivex"));
    EXPECT_EQ(got.body, QStringLiteral("Summary\nFiles processed: 13\nTotal size"));
    EXPECT_EQ(got.icon, QStringLiteral("sonivex"));
    EXPECT_EQ(got.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("sonivex"));
    EXPECT_TRUE(got.actions.isEmpty());
    // Under the freedesktop notification spec, a timeout of -1 leaves the display time to the
    // server.
    EXPECT_EQ(got.timeout, -1);
}

TEST(DesktopNotifier, WithoutABusNothingIsSent)
{
    // Nothing listens at this path, so the connection is not connected and notify must return
    // false.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("no-notification-bus"));
    DesktopNotifier notifier(none);
    EXPECT_FALSE(notifier.notify({QStringLiteral("Sonivex"), QStringLiteral("x")}));
    QDBusConnection::disconnectFromBus(QStringLiteral("no-notification-bus"));
}

TEST(DesktopNotifier, NoticeNamesFilesFailuresAndSizes)
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries.append(QStringLiteral("T%1").arg(i));
    FileEntry source;
    source.id = 1;
    // A 4 MiB source encoded to 1 MiB saves 1 - 1/4 = 75%, shown as -75.00%; the failed row has no
    // source entry and size -1.
    source.size = 4 * 1048576;
    QList<SummaryRow> rows;
    rows.append({FileResult{1, QStringLiteral("/out/a.mp3"), 1048576, FileStatus::Done, QString()}, source});
    rows.append({FileResult{2, QStringLiteral("/out/b.mp3"), -1, FileStatus::EncodingFailed, QString()}, std::nullopt});
    const BatchNotice notice = MakeBatchNotice(QStringLiteral("Sonivex"), rows, 3, texts);
    EXPECT_EQ(notice.summary, QStringLiteral("Sonivex"));
    EXPECT_EQ(notice.body,
              QStringLiteral("T%1\nT%2: 2  (4.00 MB)  T%3: 1  T%4: 1\nT%5: 4.00 MB -> 1.00 MB  (-75.00%)")
                  .arg(TextId::SummaryFrame)
                  .arg(TextId::FilesProcessed)
                  .arg(TextId::FilesSkipped)
                  .arg(TextId::FilesFailed)
                  .arg(TextId::TotalSize));
}

} // namespace

#include "desktopnotifier_test.moc"
