/*
 * Checks TaskbarProgress, which keeps a value, maximum and state and reports them as launcher
 * entry Update signals on a D-Bus session bus. One test uses a connection that was never opened
 * and reads back the stored values. The others start a private dbus-daemon and listen on a second
 * connection for Update at the bar's object path. They compare the exact sequence of messages,
 * including those sent when a ProgressReporter sees the batch end or is destroyed. Tests that need
 * the daemon are skipped when it is not installed.
 */
#include "batch/progressreporter.h"
#include "batch/taskbarprogress.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Records each Update as "<uri> visible|hidden <progress>", or as "malformed" unless it carries
// exactly two arguments, the URI and a property map.
class UpdateRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList updates;

public slots:
    void onUpdate(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() != 2) {
            updates << "malformed";
            return;
        }
        // The map arrives as a D-Bus argument and has to be demarshalled with qdbus_cast.
        const QVariantMap properties = qdbus_cast<QVariantMap>(arguments.at(1).value<QDBusArgument>());
        updates << QStringLiteral("%1 %2 %3")
                       .arg(arguments.at(0).toString(),
                            properties.value("progress-visible").toBool() ? "visible" : "hidden",
                            QString::number(properties.value("progress").toDouble()));
    }
};

// A session bus of the test's own, so nothing reaches the user's desktop.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        // --print-address=1 writes the bus address to standard output as one line; --nofork keeps
        // the daemon as this child process so the destructor can kill it.
        process.start(daemon, {"--session", "--nofork", "--print-address=1"});
        if (!process.waitForStarted(5000))
            return;
        QElapsedTimer timer;
        timer.start();
        // If no full line comes within 10 s, whatever was read, possibly nothing, becomes the
        // address, and the tests skip on an empty one.
        while (!process.canReadLine() && timer.elapsed() < 10000)
            process.waitForReadyRead(100);
        address = QString::fromUtf8(process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Named connections are dropped before the daemon goes, so the next test can open them
        // again under the same names.
        QDBusConnection::disconnectFromBus("taskbar-sender");
        QDBusConnection::disconnectFromBus("taskbar-listener");
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QString address;

private:
    QProcess process;
};

} // namespace

TEST(TaskbarProgress, KeepsValueMaximumAndStateWithoutABus)
{
    TaskbarProgress bar(5, 100, TaskbarProgress::Normal, "application://x.desktop",
                        QDBusConnection(QStringLiteral("not connected")));
    // KeepMaximum leaves the earlier maximum in place, so a value of 10 after 150 keeps the
    // maximum at 150.
    const struct
    {
        int value, maximum;
        int expectedValue, expectedMaximum;
    } steps[] = {
        {40, TaskbarProgress::KeepMaximum, 40, 100},
        {150, 100, 150, 150}, // the maximum grows to the value
        {10, TaskbarProgress::KeepMaximum, 10, 150},
        {-3, 50, 0, 50},      // no negative values
    };
    for (const auto &s : steps) {
        bar.setValue(s.value, s.maximum);
        EXPECT_EQ(bar.value(), s.expectedValue);
        EXPECT_EQ(bar.maximum(), s.expectedMaximum);
    }
    bar.setState(TaskbarProgress::Paused);
    // ReapplyState keeps the current state rather than replacing it.
    bar.setState(TaskbarProgress::ReapplyState);
    EXPECT_EQ(bar.state(), TaskbarProgress::Paused);
    bar.release(true);
    // After release the state reads NoProgress.
    EXPECT_EQ(bar.state(), TaskbarProgress::NoProgress);
}

TEST(TaskbarProgress, SendsLauncherEntryUpdatesOnTheSessionBus)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection sender = QDBusConnection::connectToBus(bus.address, "taskbar-sender");
    QDBusConnection listener = QDBusConnection::connectToBus(bus.address, "taskbar-listener");
    ASSERT_TRUE(sender.isConnected());
    ASSERT_TRUE(listener.isConnected());

    const QString uri = "application://sonivex.desktop";
    UpdateRecorder recorder;
    {
        // The listener learns the object path from a bar that sends nothing (never shown).
        TaskbarProgress probe(0, 100, TaskbarProgress::NoProgress, uri, sender);
        // Update is matched from any sender at the probe's object path; the test relies on the
        // probe and the tested bar, sharing one URI, also sharing that path.
        ASSERT_TRUE(listener.connect(QString(), probe.objectPath(), "com.canonical.Unity.LauncherEntry", "Update",
                                     &recorder, SLOT(onUpdate(QDBusMessage))));
    }

    TaskbarProgress bar(0, 100, TaskbarProgress::Normal, uri, sender);
    bar.setValue(40);
    bar.setValue(40);                          // looks the same: nothing sent
    bar.setState(TaskbarProgress::Paused);     // looks the same on a launcher entry
    bar.setState(TaskbarProgress::ReapplyState); // sent again on purpose
    bar.setValue(300, 200);
    bar.release(true);

    // Construction in the Normal state sends 0. Then 40/100 gives 0.4, the repeat and Paused send
    // nothing, and ReapplyState resends 0.4. 300 over a new maximum of 200 raises the maximum and
    // gives 1, and release hides the entry.
    const QStringList expected = {uri + " visible 0", uri + " visible 0.4", uri + " visible 0.4",
                                  uri + " visible 1", uri + " hidden 1"};
    QElapsedTimer timer;
    timer.start();
    while (recorder.updates.size() < expected.size() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200); // anything more would show now
    EXPECT_EQ(recorder.updates, expected);
}

TEST(TaskbarProgress, AReporterTakesTheBarOffWhenTheBatchEndsOrItGoes)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection sender = QDBusConnection::connectToBus(bus.address, "taskbar-sender");
    QDBusConnection listener = QDBusConnection::connectToBus(bus.address, "taskbar-listener");
    ASSERT_TRUE(sender.isConnected() && listener.isConnected());
    const QString uri = "application://sonivex.desktop";
    UpdateRecorder recorder;
    // The temporary bar exists only to learn the object path and is destroyed at the end of the
    // statement.
    ASSERT_TRUE(listener.connect(QString(), TaskbarProgress(0, 100, 0, uri, sender).objectPath(),
                                 "com.canonical.Unity.LauncherEntry", "Update", &recorder,
                                 SLOT(onUpdate(QDBusMessage))));
    class NoDisplay : public ProgressDisplay
    {
        void setTitle(const QString &) override {}
        void setTimeLeft(const QString &) override {}
        void setFileName(const QString &) override {}
        void setFolder(const QString &) override {}
        void setFilesLeft(const QString &) override {}
        void setFileBar(int) override {}
        void setOverallBar(int) override {}
    } display;
    ProgressSnapshot running;
    running.running = true;
    running.totalFiles = 1;
    running.overallProgress = 50.0;
    ProgressSnapshot ended = running;
    ended.running = false;

    // Construction shows 0, the refresh sends the overall 50% as 0.5, and the end hides the entry.
    // The same three messages are expected whether the batch ends first or the reporter is
    // destroyed while still running.
    const QStringList expected = {uri + " visible 0", uri + " visible 0.5", uri + " hidden 0.5"};
    for (bool batchEnds : {true, false}) {
        SCOPED_TRACE(batchEnds ? "batch ends" : "reporter goes first");
        recorder.updates.clear();
        {
            ProgressReporter reporter(display, std::make_unique<TaskbarProgress>(0, 100, TaskbarProgress::Normal, uri, sender),
                                      "Sonivex", "Paused");
            reporter.refresh(running, 1000);
            if (batchEnds) {
                EXPECT_FALSE(reporter.refresh(ended, 1100));
            }
        }
        QElapsedTimer timer;
        timer.start();
        while (recorder.updates.size() < expected.size() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        EXPECT_EQ(recorder.updates, expected);
    }
}

#include "taskbarprogress_test.moc"
