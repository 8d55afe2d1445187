// The running window program and its second starts: paths handed over a real local socket join
// the job list through the adding job (after a batch), paths from the command line are taken
// from the current folder, and a path that adds nothing is named in the status bar.
#include "joblist/joblist.h"
#include "joblist/mpegfixture.h"
#include "platform/instancechannel.h"
#include "shell/program.h"
#include "support/testsupport.h"
#include "ui/desktophost.h"
#include "ui/mainwindow.h"
#include "ui/secondstart.h"

#include <QDir>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int WaitMs = 60000;

struct RunningProgram
{
    QTemporaryDir folder;
    Program program;
    JobList jobList;
    std::unique_ptr<DesktopHost> host;
    std::unique_ptr<MainWindow> window;

    RunningProgram()
    {
        for (int i = 0; i < TextTable::EntryCount; ++i)
            program.texts.entries.append(QStringLiteral("T%1").arg(i));
        program.texts.entries[TextId::NothingAddedFrom] = QStringLiteral("nothing from %1");
        program.texts.entries[TextId::OutputFilesLeftOut] = QStringLiteral("%1 left out");
        LoadInfoTable(program.info);
        program.paths = DataPaths::forDataFolder(folder.filePath(QStringLiteral("data/")));
        QDir().mkpath(program.paths.dataFolder);
        program.tempFolder = folder.filePath(QStringLiteral("temp/"));
        const PresetDefaults defaults = PresetDefaults::fromTexts(program.texts, folder.path() + QLatin1Char('/'));
        for (int n = 0; n < BuiltInPresetCount; ++n)
            program.presets.presets.append(BuiltInPreset(n, defaults));
        program.settings = program.presets.presets.first().settings;
        program.settings.repairInvalid = 0;
        host = std::make_unique<DesktopHost>(program, jobList);
        MainWindowContext context{program.texts, program.info, program.languageIndex, jobList, host->options(),
                                  program.settings, program.presets, nullptr, {}};
        window = std::make_unique<MainWindow>(context, *host);
        host->attach(window.get());
        window->writeSettingsPanel();
        window->applyProgramOptions();
        window->show();
    }

    ~RunningProgram()
    {
        host->requestAddingAbort();
        host->addingJob().waitUntilIdle();
        window.reset();
    }

    QString songs(const QString &name, int count)
    {
        const QString music = folder.filePath(name) + QLatin1Char('/');
        for (int i = 0; i < count; ++i)
            testsupport::writeFile(music + QStringLiteral("song%1.mp3").arg(i), fixture::mpegFile(5200));
        return music;
    }

    bool addingDone() { return QTest::qWaitFor([this] { return !host->addingBusy() && !window->adding(); }, WaitMs); }
};

// Runs the second start's side on a thread of its own while this thread's event loop serves the
// running copy's socket.
bool secondStart(const QString &socket, const QStringList &paths)
{
    std::atomic<int> handed{-1};
    std::thread second([&] { handed = platform::handPathsToRunningCopy(socket, paths, WaitMs) ? 1 : 0; });
    (void)QTest::qWaitFor([&] { return handed.load() >= 0; }, WaitMs);
    second.join();
    return handed.load() == 1;
}

TEST(SecondStart, PathsJoinTheListAndWaitForARunningBatch)
{
    RunningProgram run;
    const QString socket = platform::instanceSocketPath(run.folder.path() + QLatin1Char('/'), QStringLiteral("S"));
    platform::InstanceServer server;
    ASSERT_TRUE(server.listen(socket));
    bool batchRunning = true;
    int batchWindowRaised = 0;
    SecondStart receiver(*run.window, [&] { return batchRunning; }, [&] { ++batchWindowRaised; });
    QObject::connect(&server, &platform::InstanceServer::pathsReceived, &receiver, &SecondStart::receive);

    const QString pop = run.songs(QStringLiteral("Pop"), 2);
    // While a batch runs the paths wait; its window comes forward; nothing else starts.
    ASSERT_TRUE(secondStart(socket, {pop}));
    EXPECT_EQ(receiver.waiting(), QStringList{pop});
    EXPECT_EQ(batchWindowRaised, 1);
    EXPECT_FALSE(run.host->addingBusy());
    EXPECT_EQ(run.jobList.count(), 0);

    batchRunning = false;
    receiver.batchEnded();
    ASSERT_TRUE(run.addingDone());
    EXPECT_EQ(run.jobList.count(), 2);
    EXPECT_TRUE(receiver.waiting().isEmpty());

    // Without a batch they are added at once; a start without paths only brings the window up.
    const QString rock = run.songs(QStringLiteral("Rock"), 3);
    ASSERT_TRUE(secondStart(socket, {rock + QStringLiteral("song0.mp3"), rock + QStringLiteral("song2.mp3")}));
    ASSERT_TRUE(run.addingDone());
    EXPECT_EQ(run.jobList.count(), 4);
    ASSERT_TRUE(secondStart(socket, {}));
    EXPECT_EQ(run.jobList.count(), 4);
    EXPECT_EQ(batchWindowRaised, 1);
    EXPECT_TRUE(run.window->isVisible());
}

TEST(SecondStart, RelativePathsComeFromTheCurrentFolderAndEmptyOnesAreNamed)
{
    RunningProgram run;
    const QString pop = run.songs(QStringLiteral("Pop"), 2);
    QDir().mkpath(run.folder.filePath(QStringLiteral("Empty")));
    // As `cd <folder> && sonivex Pop Empty Missing.mp3` passes them.
    run.window->addCommandLinePaths({QStringLiteral("Pop"), QStringLiteral("Empty"), QStringLiteral("Missing.mp3")},
                                    run.folder.path() + QLatin1Char('/'));
    ASSERT_TRUE(run.addingDone());
    EXPECT_EQ(run.jobList.count(), 2);
    const QString note = run.window->statusBar()->currentMessage();
    EXPECT_EQ(note, QStringLiteral("nothing from %1, %2")
                        .arg(run.folder.filePath(QStringLiteral("Empty")), run.folder.filePath(QStringLiteral("Missing.mp3"))));

    // Of many such paths the first hundred are named, and "…" stands for the rest.
    QStringList missing;
    for (int i = 0; i < 150; ++i)
        missing << run.folder.filePath(QStringLiteral("gone%1.mp3").arg(i));
    run.window->addNamedPaths(missing);
    ASSERT_TRUE(run.addingDone());
    EXPECT_EQ(run.window->statusBar()->currentMessage(),
              QStringLiteral("nothing from %1, …").arg(missing.mid(0, 100).join(QStringLiteral(", "))));

    // A path whose files are already listed added nothing new but is in the list: no note.
    run.window->statusBar()->clearMessage();
    run.window->addNamedPaths({pop});
    ASSERT_TRUE(run.addingDone());
    EXPECT_EQ(run.window->statusBar()->currentMessage(), QString());
}

TEST(SecondStart, FilesOfTheProgramsOutputFoldersAreCountedAndTheFoldersNamedInTheStatusBar)
{
    RunningProgram run;
    const QString pop = run.songs(QStringLiteral("Pop"), 2);
    run.songs(QStringLiteral("Pop/output"), 3);
    ASSERT_TRUE(QFile(pop + QStringLiteral("output/.sonivex-output")).open(QIODevice::WriteOnly));
    run.window->addNamedPaths({pop});
    ASSERT_TRUE(run.addingDone());
    EXPECT_EQ(run.jobList.count(), 2);
    // The folder is named: a mark copied along with a folder must not hide it in silence.
    EXPECT_EQ(run.window->statusBar()->currentMessage(), QStringLiteral("3 left out (%1output)").arg(pop));
}

} // namespace
