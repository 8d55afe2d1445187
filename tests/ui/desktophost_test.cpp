/*
 * Tests DesktopHost with a MainWindow attached to it, through HostFixture, which builds a Program
 * over placeholder texts, a JobList, the host and the window. The adding tests feed music folders
 * through addCommandLinePaths and wait until both window and host report idle, then compare the
 * list with the rows. The shutdown tests run ShutdownProgram and look at the window, the temp
 * folder and the saved properties. The rest check the settings files written by host commands and
 * the addresses the host gives QDesktopServices, recorded by OpenedUrls.
 */
#include "joblist/joblist.h"
#include "joblist/mpegfixture.h"
#include "settings/language.h"
#include "settings/propertiesfile.h"
#include "shell/program.h"
#include "support/testsupport.h"
#include "ui/desktophost.h"
#include "ui/joblistview.h"
#include "ui/mainwindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testsupport::writeFile;

// The real host behind a main window, over placeholder texts ("T42" for entry 42), with its
// data and temp folders in a temporary folder.
struct HostFixture
{
    QTemporaryDir folder;
    Program program;
    JobList jobList;
    std::unique_ptr<DesktopHost> host;
    std::unique_ptr<MainWindow> window;

    HostFixture()
    {
        // Placeholder texts let tests compare status fields with "T" followed by a TextId.
        for (int i = 0; i < TextTable::EntryCount; ++i)
            program.texts.entries.append(QStringLiteral("T%1").arg(i));
        LoadInfoTable(program.info);
        // Every settings file lives under data/ in the temporary folder, where the tests look for
        // it.
        program.paths = DataPaths::forDataFolder(folder.filePath(QStringLiteral("data/")));
        QDir().mkpath(program.paths.dataFolder);
        program.tempFolder = folder.filePath(QStringLiteral("temp/"));
        const PresetDefaults defaults = PresetDefaults::fromTexts(program.texts, folder.path() + QLatin1Char('/'));
        for (int n = 0; n < BuiltInPresetCount; ++n)
            program.presets.presets.append(BuiltInPreset(n, defaults));
        // Settings start from the first built-in preset; checkNewFiles=1 makes added rows start
        // checked, as the first adding test expects.
        program.settings = program.presets.presets.first().settings;
        program.settings.repairInvalid = 0; // no validator here
        program.settings.checkNewFiles = 1;

        // The host is built first because the window takes it by reference; attach() can only be
        // called once the window exists.
        host = std::make_unique<DesktopHost>(program, jobList);
        MainWindowContext context{program.texts, program.info, program.languageIndex, jobList, host->options(),
                                  program.settings, program.presets, nullptr, {}};
        window = std::make_unique<MainWindow>(context, *host);
        host->attach(window.get());
        window->writeSettingsPanel();
        window->applyProgramOptions();
    }

    ~HostFixture()
    {
        // A still-running adding job is asked to stop and waited for before the window is
        // destroyed, so no job is left working.
        if (host) {
            host->requestAddingAbort();
            host->addingJob().waitUntilIdle();
        }
        window.reset();
    }

    // A folder of `count` MPEG files that the list accepts, and what it should refuse beside them.
    QString musicFolder(const QString &name, int count)
    {
        const QString music = folder.filePath(name) + QLatin1Char('/');
        QDir().mkpath(music);
        // Every song shares one MPEG body; notes.txt has the same bytes under another extension
        // and short.mp3 is a smaller MPEG file, and the tests expect the list to take exactly
        // `count` files.
        const QByteArray song = fixture::mpegFile(5200);
        for (int i = 0; i < count; ++i)
            writeFile(music + QStringLiteral("song%1.mp3").arg(i, 4, 10, QLatin1Char('0')), song);
        writeFile(music + QStringLiteral("notes.txt"), song);
        writeFile(music + QStringLiteral("short.mp3"), fixture::mpegFile(1000));
        return music;
    }

    bool waitUntilIdle()
    {
        // Idle needs both the window's adding flag and the host's job to be clear; qWaitFor
        // processes events for up to 20 s, so queued results reach the window meanwhile.
        return QTest::qWaitFor([this] { return !window->adding() && !host->addingBusy(); }, 20000);
    }
};

TEST(DesktopHostAdding, JobFillsTheListOnItsThreadAndTheWindowReturnsToIdle)
{
    HostFixture f;
    const QString music = f.musicFolder(QStringLiteral("music"), 3);

    f.window->addCommandLinePaths({music}, QStringLiteral("/unused/"));
    EXPECT_TRUE(f.window->adding()) << "the window turns busy when the job starts";
    ASSERT_TRUE(f.waitUntilIdle());

    // Three songs are listed; notes.txt and short.mp3 are left out.
    EXPECT_EQ(f.jobList.count(), 3);
    ASSERT_EQ(f.window->rows().rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const std::int32_t id = f.window->rows().idAt(row);
        ASSERT_TRUE(f.jobList.find(id).has_value()) << "row " << row;
        EXPECT_TRUE(f.window->rows().isChecked(row));
    }
    // The status bar should read the placeholder ready text and the files text with the count 3.
    EXPECT_EQ(f.window->statusField(0)->text(), QStringLiteral("T%1").arg(TextId::StatusBarReady));
    EXPECT_EQ(f.window->statusField(1)->text(), QStringLiteral("T%1: 3").arg(TextId::StatusBarFiles));

    // A second job adds only what is new; unchecked when new files start unchecked.
    f.program.settings.checkNewFiles = 0;
    // Only later.mp3 is new, so the three songs already listed are not added again and the rows go
    // from 3 to 4, the new one last.
    writeFile(music + QStringLiteral("later.mp3"), fixture::mpegFile(6000));
    f.window->addCommandLinePaths({music}, QStringLiteral("/unused/"));
    ASSERT_TRUE(f.waitUntilIdle());
    ASSERT_EQ(f.window->rows().rowCount(), 4);
    EXPECT_FALSE(f.window->rows().isChecked(3));
    EXPECT_EQ(f.jobList.pathOf(f.window->rows().idAt(3)), music + QStringLiteral("later.mp3"));
}

TEST(DesktopHostAdding, EscapeStopsTheJobAndTheNextOneStillRuns)
{
    HostFixture f;
    // 1500 files keep the job running long enough for Escape to arrive before it ends.
    constexpr int Many = 1500;
    const QString music = f.musicFolder(QStringLiteral("many"), Many);
    f.window->show();
    // The window must be active for the Escape key click to reach it.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));

    f.window->addCommandLinePaths({music}, QStringLiteral("/unused/"));
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    ASSERT_TRUE(f.waitUntilIdle());
    const int added = f.jobList.count();
    EXPECT_LT(added, Many) << "the job ran to its end";
    EXPECT_EQ(f.window->rows().rowCount(), added);

    // The abort request does not outlive its job.
    const QString other = f.musicFolder(QStringLiteral("other"), 2);
    // A leftover abort request would stop this job at once; both new files must arrive.
    f.window->addCommandLinePaths({other}, QStringLiteral("/unused/"));
    ASSERT_TRUE(f.waitUntilIdle());
    EXPECT_EQ(f.jobList.count(), added + 2);
    EXPECT_EQ(f.window->rows().rowCount(), added + 2);
}

TEST(DesktopHostShutdown, OrderlyEndFromAnotherThreadSavesAndClosesOnTheWindowsThread)
{
    HostFixture f;
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    // A changed option that the saved properties file must carry back.
    f.host->options().addFilesFolder = QStringLiteral("/music/remembered/");
    QDir().mkpath(f.program.tempFolder);
    // A file in the temp folder, which shutdown is expected to remove with the folder itself.
    writeFile(f.program.tempFolder + QStringLiteral("leftover.mp3"), "x");

    std::atomic<bool> done{false};
    // ShutdownProgram runs on a plain thread while this thread keeps processing events in
    // qWaitFor, so work sent to the window's thread can run there.
    std::thread batchThread([&] {
        ShutdownProgram(f.program);
        done.store(true);
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
    // join comes after the wait even on timeout, so the std::thread is never destroyed while still
    // joinable.
    batchThread.join();
    ASSERT_TRUE(ended);

    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(QFileInfo::exists(f.program.tempFolder));
    QFile file(f.program.paths.propertiesFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool fromFile = false;
    // fromFile tells that the values came from the file rather than from defaults.
    const ProgramOptions saved =
        readProperties(file, SettingsFileHeader::fromInfoTable(f.program.info), QSize(1280, 1024), &fromFile);
    EXPECT_TRUE(fromFile);
    EXPECT_EQ(saved.addFilesFolder, QStringLiteral("/music/remembered/"));
}

TEST(DesktopHostShutdown, HostThatIsGoneLeavesNoStepsBehind)
{
    HostFixture f;
    // With window and host gone, both shutdown flags are expected clear and ShutdownProgram must
    // write no properties file.
    f.window.reset();
    f.host.reset();
    EXPECT_FALSE(f.program.shutdown.saveProperties);
    EXPECT_FALSE(f.program.shutdown.closeMainWindow);
    ShutdownProgram(f.program); // must not reach the host or the window
    EXPECT_FALSE(QFileInfo::exists(f.program.paths.propertiesFile));
}

TEST(DesktopHostSettings, CommandsWriteTheRunsSettingsFiles)
{
    HostFixture f;
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(f.program.info);
    const QString language = f.program.paths.languageFile;

    // Another language is stored and announced; the same one again changes nothing.
    EXPECT_TRUE(f.host->runLanguageCommand(LanguageFirstCommand + 9));
    EXPECT_EQ(f.program.languageIndex, 9);
    EXPECT_EQ(LoadLanguageChoice(language, header, 2), 9);
    EXPECT_FALSE(f.host->runLanguageCommand(LanguageFirstCommand + 9));
    EXPECT_TRUE(f.host->runLanguageCommand(LanguageAutomaticCommand));
    EXPECT_FALSE(QFileInfo::exists(language));

    f.program.presets.startPreset = 3;
    f.host->savePresets();
    const PresetStore loaded = loadPresets(f.program.paths.presetsFile, header,
                                           PresetDefaults::fromTexts(f.program.texts, QString()));
    EXPECT_EQ(loaded.startPreset, 3);

    f.host->saveProperties();
    ASSERT_TRUE(QFileInfo::exists(f.program.paths.propertiesFile));
    f.host->options().mainWidth = 999;
    // defaultLayout() removes the properties file and returns default options, not the width 999
    // just set.
    const ProgramOptions defaults = f.host->defaultLayout();
    EXPECT_FALSE(QFileInfo::exists(f.program.paths.propertiesFile));
    EXPECT_EQ(defaults.mainWidth, ProgramOptions().mainWidth);
}

// Records the addresses the desktop is asked to open, instead of starting programs.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    // Registers this object as handler of https, http and file, so opened addresses land in open()
    // instead of starting programs; the destructor unsets them so later tests reach the real
    // desktop services again.
    OpenedUrls()
    {
        for (const char *scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        for (const char *scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(DesktopHostDesktop, WebPagesFilesAndFoldersReachTheDesktop)
{
    HostFixture f;
    OpenedUrls opened;
    const InfoTable &info = f.program.info;

    // Language 0 is expected to use the German page for page 4 and language 2 the general one.
    f.program.languageIndex = 0; // German pages
    f.host->openWebPage(4);
    f.program.languageIndex = 2;
    f.host->openWebPage(4);
    f.host->openWebPage(5);
    // Page 3 opens nothing, so three addresses are recorded for four calls.
    f.host->openWebPage(3); // no such page
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls[0], QUrl(info.text(InfoId::GermanWebSitePage)));
    EXPECT_EQ(opened.urls[1], QUrl(info.text(InfoId::WebSitePage)));
    // Page 5's address carries the identifier and version as the query values s and v.
    EXPECT_EQ(opened.urls[2].query(),
              QStringLiteral("s=%1&v=%2").arg(info.text(InfoId::Identifier), info.text(InfoId::Version)));

    // A name with a blank and "#" stays one file.
    opened.urls.clear();
    const QString song = QStringLiteral("/music/Some Band/01 #1 Hit.mp3");
    // The address must be built from the local path, so the blank and "#" are not read as address
    // parts.
    f.host->openFile(song);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile(), song);

    // Without a file manager on the bus, the folder opens.
    opened.urls.clear();
    // No bus answers at this address, so no file manager can reply and the folder holding the song
    // is opened instead, with a trailing slash.
    f.host->setBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    f.host->showInFileManager(song);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile(), QStringLiteral("/music/Some Band/"));
    // Removing the named connection frees the name "none" for later use.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace

#include "desktophost_test.moc"
