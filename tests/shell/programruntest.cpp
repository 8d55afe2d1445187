// Whole-program runs of the sonivex program, each in its own home, data and runtime folders, on
// the offscreen platform. The program is ended the way a desktop session ends it (SIGTERM).
#include "platform/instancechannel.h"
#include "platform/instancelock.h"
#include "settings/propertiesfile.h"
#include "platform/texttable.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

class ProgramRunTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString runtime = root.filePath(QStringLiteral("run/"));
    QString dataFolder;
    QString displayName;

    void SetUp() override
    {
        InfoTable info;
        ASSERT_EQ(LoadInfoTable(info), 1);
        displayName = info.text(InfoId::DisplayName);
        dataFolder = root.filePath(QStringLiteral("data/")) + displayName + QLatin1Char('/');
        for (const char *folder : {"home", "data", "config", "cache", "tmp", "run"})
            ASSERT_TRUE(QDir().mkpath(root.filePath(QLatin1String(folder))));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &workingFolder = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        if (!workingFolder.isEmpty())
            process->setWorkingDirectory(workingFolder);
        process->start(testsupport::binaryPath(QStringLiteral("sonivex")), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    static bool waitFor(const std::function<bool()> &condition, int ms = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // The program still runs (a window or message is up) until the session asks it to end.
    static void endLikeTheSession(QProcess &process)
    {
        QThread::msleep(300);
        ASSERT_EQ(process.state(), QProcess::Running) << "the program ended on its own";
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    QString encoder() const { return dataFolder + QStringLiteral("Encoder.exe"); }
    QString validator() const { return dataFolder + QStringLiteral("Validator.exe"); }
};

TEST_F(ProgramRunTest, PayloadsAreWrittenRunAndRepaired)
{
    auto first = start({});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(validator()); }));
    endLikeTheSession(*first);

    QByteArray out;
    EXPECT_EQ(testsupport::runProgram(encoder(), {QStringLiteral("--version")}, &out), 0);
    EXPECT_TRUE(out.contains("LAME")) << out.constData();
    EXPECT_EQ(testsupport::runProgram(validator(), {}, &out) >= 0, true);
    EXPECT_TRUE(out.contains("MP3val")) << out.constData();

    // One changed byte is repaired at the next start.
    const QByteArray original = readFile(encoder());
    QByteArray damaged = original;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x20);
    ASSERT_TRUE(writeFile(encoder(), damaged));
    auto second = start({});
    EXPECT_TRUE(waitFor([&] { return readFile(encoder()) == original; }));
    endLikeTheSession(*second);
    EXPECT_EQ(testsupport::runProgram(encoder(), {QStringLiteral("--version")}, &out), 0);
}

TEST_F(ProgramRunTest, SecondCopyEndsAtOnceWithoutShowingAnything)
{
    auto first = start({});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(validator()); }));

    // Even "-Uninstall" does nothing while the first copy runs.
    auto second = start({QStringLiteral("-Uninstall"), QStringLiteral("/music/a.mp3")});
    ASSERT_TRUE(second->waitForFinished(20000)) << "the second copy waited for something";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(encoder()));

    endLikeTheSession(*first);
}

// Two real starts: the second hands its paths, made absolute from the folder it was started in,
// to the first over the per-user socket, and ends; the first keeps running.
TEST_F(ProgramRunTest, SecondStartHandsItsPathsToTheRunningCopy)
{
    const QString socket = platform::instanceSocketPath(runtime, displayName);
    auto first = start({});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(socket); })) << "the running copy listens";

    const QString music = root.filePath(QStringLiteral("music"));
    ASSERT_TRUE(QDir().mkpath(music + QStringLiteral("/Pop")));
    auto second = start({QStringLiteral("Pop"), QStringLiteral("-Preset=1")}, music);
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    endLikeTheSession(*first);
}

// The same handover seen from the running side: this test holds the lock and the socket, as a
// running copy does, and receives exactly what a real second start sends.
TEST_F(ProgramRunTest, SecondStartSendsFullPathsFromItsCurrentFolder)
{
    platform::SingleInstanceLock lock;
    ASSERT_EQ(lock.acquire(runtime, displayName), platform::SingleInstanceLock::Result::Acquired);
    platform::InstanceServer server;
    ASSERT_TRUE(server.listen(platform::instanceSocketPath(runtime, displayName)));
    QList<QStringList> received;
    QObject::connect(&server, &platform::InstanceServer::pathsReceived,
                     [&received](const QStringList &paths) { received.append(paths); });

    const QString music = root.filePath(QStringLiteral("music"));
    ASSERT_TRUE(QDir().mkpath(music));
    auto second = start({QStringLiteral("Pop"), QStringLiteral("sub/a.mp3"), QStringLiteral("/abs/b.mp3"),
                         QStringLiteral("-DisableSavingProperties")},
                        music);
    QElapsedTimer timer;
    timer.start();
    while (second->state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        second->waitForFinished(50);
    }
    ASSERT_EQ(second->state(), QProcess::NotRunning);
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), (QStringList{music + QStringLiteral("/Pop"), music + QStringLiteral("/sub/a.mp3"),
                                             QStringLiteral("/abs/b.mp3")}));
    EXPECT_FALSE(QFileInfo::exists(encoder())) << "a second start goes no further";
}

TEST_F(ProgramRunTest, ReadOnlyWrongEncoderEndsTheStart)
{
    ASSERT_TRUE(writeFile(encoder(), "a wrong encoder"));
    ASSERT_TRUE(QFile::setPermissions(encoder(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    auto run = start({});
    // The failed copy is deleted, then the fatal message waits for the user.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(encoder()); }));
    endLikeTheSession(*run);
    EXPECT_FALSE(QFileInfo::exists(validator()));
    EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("Properties")));
}

TEST_F(ProgramRunTest, UninstallRemovesThePerUserFolder)
{
    auto first = start({});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(validator()); }));
    endLikeTheSession(*first);
    ASSERT_TRUE(writeFile(dataFolder + QStringLiteral("Presets"), "x"));

    auto uninstall = start({QStringLiteral("-Uninstall")});
    // The folder goes, then the notice waits for the user.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(dataFolder); }));
    endLikeTheSession(*uninstall);
}

// A run with a file on its command line: the main window comes up with the stored layout, adds
// the file, and the session's end writes the layout back and removes the temp folder.
TEST_F(ProgramRunTest, MainWindowKeepsItsLayoutAcrossARun)
{
    InfoTable info;
    ASSERT_EQ(LoadInfoTable(info), 1);
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(info);
    const QString properties = dataFolder + QStringLiteral("Properties");
    ProgramOptions stored = DefaultProgramOptions(QSize(1280, 1024));
    stored.mainX = 40;
    stored.mainY = 30;
    stored.mainWidth = 900;
    stored.mainHeight = 640;
    stored.columnVisible[5] = 1; // album, hidden by default
    stored.columnWidth[5] = 133;
    stored.addFilesFolder = QStringLiteral("/music/");
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    ASSERT_TRUE(writeFile(properties, propertiesBytes(stored, header)));

    const QString song = root.filePath(QStringLiteral("song.mp3"));
    QByteArray frame(104, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x10);
    ASSERT_TRUE(writeFile(song, frame.repeated(60)));

    auto run = start({song});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(validator()); }));
    QThread::msleep(700); // the window is up and the adding job has run
    endLikeTheSession(*run);

    QFile file(properties);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool fromFile = false;
    const ProgramOptions saved = readProperties(file, header, QSize(1280, 1024), &fromFile);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(saved.mainWidth, 900);
    EXPECT_EQ(saved.mainHeight, 640);
    EXPECT_EQ(saved.columnVisible[5], 1);
    EXPECT_EQ(saved.columnWidth[5], 133);
    EXPECT_EQ(saved.addFilesFolder, QStringLiteral("/music/"));
    EXPECT_FALSE(QFileInfo::exists(runtime + info.text(InfoId::Identifier) + QStringLiteral("_Temp")));
    EXPECT_TRUE(QFileInfo::exists(song)) << "adding must leave the file alone";

    // With saving disabled the session's end leaves the file as it is.
    ASSERT_TRUE(QFile::remove(properties));
    // The program is up (and ends on the session's request) once it listens for second starts.
    const QString socket = platform::instanceSocketPath(runtime, displayName);
    QFile::remove(socket);
    auto unsaved = start({QStringLiteral("-DisableSavingProperties"), song});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(socket); }));
    QThread::msleep(300);
    endLikeTheSession(*unsaved);
    EXPECT_FALSE(QFileInfo::exists(properties));
}

} // namespace
