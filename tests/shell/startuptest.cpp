/*
 * Runs StartProgram end to end against temporary program, application-data and runtime folders.
 * The cases cover an ordinary start, each failing step, a read-only wrong encoder, programs taken
 * from the search path, a second copy handing its paths over, a planted temp folder, uninstall and
 * portable mode. A last test checks the order of ShutdownProgram's steps. StartupTest builds a
 * StartupEnvironment whose loaders and payloads it controls, RecordingUi records every message,
 * and watchEnd counts endProcess calls. Tests that start twice release the first lock before the
 * second start.
 */
#include "platform/privatefolder.h"
#include "settings/settingsheader.h"
#include "shell/program.h"
#include "shell/smallpayload.h"
#include "shell/startup.h"
#include "shell/startupui.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Entry 1 is the name that the expectations use for the per-user folder, the lock and the message
// titles, and entry 3 is the prefix seen in ABC_Temp and in the ABC_ files beside the program.
InfoTable testInfo()
{
    InfoTable table;
    table.entries = {QString(), QStringLiteral("Sonivex Test"), QString(), QStringLiteral("ABC"),
                     QStringLiteral("2.53")};
    return table;
}

// Bytes of a settings header made from testInfo, so that a Properties file beside the program
// looks current to the portable-mode check.
QByteArray currentHeader()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSettingsHeader(buffer, SettingsFileHeader::fromInfoTable(testInfo()));
    return bytes;
}

// Records each message as kind|title|text, in order, instead of showing it, so a single list
// comparison checks both what was shown and that nothing else was.
class RecordingUi : public StartupUi
{
public:
    QStringList calls;
    void showFatalError(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("fatal|") + title + QLatin1Char('|') + text;
    }
    void showNotice(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("notice|") + title + QLatin1Char('|') + text;
    }
};

// A program folder, an application-data folder and a runtime folder in a temporary place, with
// small payloads and table loaders that can be told to fail.
class StartupTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString programFolder = root.filePath(QStringLiteral("prog/"));
    QString appData = root.filePath(QStringLiteral("share/"));
    QString runtime = root.filePath(QStringLiteral("run/"));
    // The per-user data folder the start is expected to choose: the application-data folder plus
    // the name from entry 1, ending in '/' so expectations can append file names.
    QString perUser = appData + QStringLiteral("Sonivex Test/");
    SmallPayload encoder{"encoder"};
    SmallPayload validator{"validator"};
    // Set by the text-table loader to the language it was asked for; it stays -1 until then.
    int textTableLanguage = -1;
    int endCount = 0;
    // A start changes the current folder to the program folder, so TearDown restores this one for
    // the tests that follow.
    QString savedCurrent = QDir::currentPath();

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(programFolder));
        ASSERT_TRUE(QDir().mkpath(runtime));
    }
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    StartupEnvironment environment(const QStringList &arguments = {})
    {
        StartupEnvironment env;
        env.arguments = arguments;
        env.programFolder = programFolder;
        env.applicationDataFolder = appData;
        env.desktopFolder = root.filePath(QStringLiteral("Desktop/"));
        const QString runtimeFolder = runtime;
        // Returns the fixture's runtime folder for whatever name is asked, in place of the
        // system's runtime folder.
        env.runtimeFolder = [runtimeFolder](const QString &) { return runtimeFolder; };
        env.fallbackTitle = QStringLiteral("sonivex-test");
        env.loadInfoTable = [](InfoTable &table) { table = testInfo(); return true; };
        // Records the requested language and returns a full text table, so tests can see which
        // language the start chose.
        env.loadTextTable = [this](int language, TextTable &table) {
            textTableLanguage = language;
            table.entries = QStringList(TextTable::EntryCount, QStringLiteral("text"));
            return true;
        };
        // The environment's PayloadData points into the SmallPayload members, which live as long
        // as the fixture.
        env.encoder = encoder.data;
        env.validator = validator.data;
        return env;
    }

    void watchEnd(Program &program)
    {
        // Replaces the real process end with a counter, so the test keeps running after a start
        // that ends.
        program.shutdown.endProcess = [this] { ++endCount; };
    }
};

TEST_F(StartupTest, OrdinaryStartSettlesFoldersAndPayloads)
{
    Program program;
    watchEnd(program);
    RecordingUi ui;
    // -Preset=4 becomes the command-line preset, and the plain argument becomes a pending path.
    StartupEnvironment env = environment({QStringLiteral("-Preset=4"), QStringLiteral("song.mp3")});
    env.chooseLanguage = [](Program &) { return 5; };
    ASSERT_EQ(StartProgram(program, env, ui), StartResult::Running);

    EXPECT_TRUE(ui.calls.isEmpty());
    EXPECT_EQ(endCount, 0);
    EXPECT_FALSE(program.options.portable);
    EXPECT_EQ(program.options.commandLinePreset, 4);
    EXPECT_EQ(program.options.PendingPaths, QStringList{QStringLiteral("song.mp3")});
    EXPECT_EQ(program.languageIndex, 5);
    EXPECT_EQ(textTableLanguage, 5);
    EXPECT_EQ(program.texts.entries.size(), TextTable::EntryCount);
    EXPECT_EQ(program.programFolder, programFolder);
    EXPECT_EQ(program.desktopFolder, root.filePath(QStringLiteral("Desktop/")));
    EXPECT_EQ(program.paths.dataFolder, perUser);
    EXPECT_EQ(program.paths.propertiesFile, perUser + QStringLiteral("Properties"));
    EXPECT_EQ(program.tempFolder, runtime + QStringLiteral("ABC_Temp/"));
    EXPECT_FALSE(QFileInfo::exists(program.tempFolder)); // made only when something needs it
    // With carried payloads, both programs are expanded into the per-user folder under their .exe
    // names and must match the scripts byte for byte.
    EXPECT_EQ(readFile(perUser + QStringLiteral("Encoder.exe")), encoder.program);
    EXPECT_EQ(readFile(perUser + QStringLiteral("Validator.exe")), validator.program);
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), programFolder);
    EXPECT_TRUE(program.instanceLock.held());
    EXPECT_TRUE(QFileInfo::exists(runtime + QStringLiteral("Sonivex Test.lock")));

    // Without a language chooser the program speaks English.
    Program second;
    RecordingUi ui2;
    // Without this release, the second start would find a running copy and hand over instead of
    // running.
    program.instanceLock.release();
    ASSERT_EQ(StartProgram(second, environment(), ui2), StartResult::Running);
    // With env.chooseLanguage unset, the text table is asked for language 2.
    EXPECT_EQ(textTableLanguage, 2);
}

TEST_F(StartupTest, FailuresEndWithTheirMessage)
{
    // Each case breaks one step through breakIt, names the fatal title and message expected, and
    // says whether Encoder.exe exists afterwards.
    const struct
    {
        const char *name;
        std::function<void(StartupEnvironment &)> breakIt;
        QString title;
        QString message;
        bool encoderWritten;
    } cases[] = {
        {"information table", [](StartupEnvironment &env) { env.loadInfoTable = [](InfoTable &) { return false; }; },
         "sonivex-test", StartupMessages::InfoTableFailed, false},
        {"text table", [](StartupEnvironment &env) { env.loadTextTable = [](int, TextTable &) { return false; }; },
         "Sonivex Test", StartupMessages::TextTableFailed, false},
        {"pictures", [](StartupEnvironment &env) { env.loadPictures = [](Program &) { return false; }; },
         "Sonivex Test", StartupMessages::PicturesFailed, false},
        {"encoder", [](StartupEnvironment &env) { env.encoder.sha256[0] ^= 1; },
         "Sonivex Test", StartupMessages::EncoderFailed, false},
        {"validator", [](StartupEnvironment &env) { env.validator.compressedSize = 5; },
         "Sonivex Test", StartupMessages::ValidatorFailed, true},
        {"presets", [](StartupEnvironment &env) { env.applyPresets = [](Program &) { return false; }; },
         "Sonivex Test", StartupMessages::PresetFailed, true},
    };
    const QString tempFolder = runtime + QStringLiteral("ABC_Temp/");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a per-user folder, so the Encoder.exe check sees only what this
        // start wrote.
        QDir(perUser).removeRecursively();
        // A file placed in the temp folder before the start shows whether a failed start removes
        // that folder.
        ASSERT_TRUE(writeFile(tempFolder + QStringLiteral("leftover.mp3"), "x"));
        Program program;
        watchEnd(program);
        bool propertiesSaved = false;
        // A failed start must not save properties; this flag and the absent Properties file check
        // that.
        program.shutdown.saveProperties = [&] { propertiesSaved = true; };
        RecordingUi ui;
        StartupEnvironment env = environment();
        c.breakIt(env);
        EXPECT_EQ(StartProgram(program, env, ui), StartResult::Ended);
        EXPECT_EQ(ui.calls, QStringList{QStringLiteral("fatal|") + c.title + QLatin1Char('|') + c.message});
        EXPECT_EQ(endCount, 1);
        endCount = 0;
        EXPECT_FALSE(propertiesSaved);
        EXPECT_FALSE(QFileInfo::exists(perUser + QStringLiteral("Properties")));
        EXPECT_EQ(QFileInfo::exists(perUser + QStringLiteral("Encoder.exe")), c.encoderWritten);
        // The temp folder goes once its path is known (from the folders step on).
        EXPECT_EQ(QFileInfo::exists(tempFolder), program.tempFolder.isEmpty());
    }
}

TEST_F(StartupTest, ReadOnlyWrongEncoderEndsTheStartAndIsDeleted)
{
    // An Encoder.exe with wrong content and only owner read permission: the start fails with the
    // system's reason and deletes the file, so the next start can write it again.
    ASSERT_TRUE(writeFile(perUser + QStringLiteral("Encoder.exe"), encoder.program + "changed"));
    ASSERT_TRUE(QFile::setPermissions(perUser + QStringLiteral("Encoder.exe"), QFile::ReadOwner));
    Program program;
    watchEnd(program);
    RecordingUi ui;
    EXPECT_EQ(StartProgram(program, environment(), ui), StartResult::Ended);
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("fatal|Sonivex Test|Fatal error!\r\n\r\nThe encoder couldn't be loaded. "
                                                   "(Encoder.exe: Permission denied)")});
    EXPECT_FALSE(QFileInfo::exists(perUser + QStringLiteral("Encoder.exe")));
    // The encoder step fails first, so Validator.exe is never written.
    EXPECT_FALSE(QFileInfo::exists(perUser + QStringLiteral("Validator.exe")));

    // The next start writes it again.
    Program next;
    RecordingUi ui2;
    program.instanceLock.release();
    EXPECT_EQ(StartProgram(next, environment(), ui2), StartResult::Running);
    EXPECT_EQ(readFile(perUser + QStringLiteral("Encoder.exe")), encoder.program);
}

TEST_F(StartupTest, SystemProgramsAreFoundOnThePathAndNoneIsWritten)
{
    const QString bin = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // At first only the encoder is on the search path; it needs owner execute permission to count
    // as runnable.
    ASSERT_TRUE(writeFile(bin + QStringLiteral("/lame"), "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/lame"), QFile::ReadOwner | QFile::ExeOwner));

    // Without the validator the start ends with the system's reason.
    Program failed;
    watchEnd(failed);
    RecordingUi ui;
    StartupEnvironment env = environment();
    // With ToolSource::System, programs are looked up in searchPath instead of being written from
    // the payloads.
    env.tools = ToolSource::System;
    env.searchPath = bin;
    EXPECT_EQ(StartProgram(failed, env, ui), StartResult::Ended);
    // The message carries the program name and the system's error text from the lookup.
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("fatal|Sonivex Test|Fatal error!\r\n\r\nThe validator couldn't be "
                                                   "loaded. (mp3val: No such file or directory)")});
    failed.instanceLock.release();

    ASSERT_TRUE(writeFile(bin + QStringLiteral("/mp3val"), "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/mp3val"), QFile::ReadOwner | QFile::ExeOwner));
    Program program;
    watchEnd(program);
    RecordingUi ui2;
    ASSERT_EQ(StartProgram(program, env, ui2), StartResult::Running);
    EXPECT_TRUE(ui2.calls.isEmpty());
    EXPECT_EQ(program.paths.encoderPath, bin + QStringLiteral("/lame"));
    EXPECT_EQ(program.paths.validatorPath, bin + QStringLiteral("/mp3val"));
    EXPECT_EQ(program.paths.dataFolder, perUser);
    EXPECT_EQ(QDir(perUser).entryList(QDir::Files), QStringList());
}

TEST_F(StartupTest, SecondCopyEndsSilentlyAndTouchesNothing)
{
    // A Presets file that must survive, showing that a second copy leaves the settings alone.
    ASSERT_TRUE(writeFile(perUser + QStringLiteral("Presets"), "mine"));
    // A lock on the same runtime folder and name stands for the running copy.
    platform::SingleInstanceLock first;
    ASSERT_EQ(first.acquire(runtime, QStringLiteral("Sonivex Test")), platform::SingleInstanceLock::Result::Acquired);

    Program program;
    watchEnd(program);
    RecordingUi ui;
    // -Uninstall is among the arguments, yet the second copy only hands its paths over and removes
    // nothing.
    StartupEnvironment env = environment({QStringLiteral("-Uninstall"), QStringLiteral("/a.mp3"), QStringLiteral("b/c.mp3")});
    env.workingFolder = QStringLiteral("/home/u/Music/");
    QStringList handed;
    QString handedTo;
    // Returning true acknowledges the paths, so the start ends with no message.
    env.handToRunningCopy = [&](const QString &socket, const QStringList &paths, int) {
        handedTo = socket;
        handed = paths;
        return true;
    };
    EXPECT_EQ(StartProgram(program, env, ui), StartResult::Ended);
    EXPECT_TRUE(ui.calls.isEmpty());
    // The paths go to the running copy, relative ones from the folder the start was made in.
    EXPECT_EQ(handedTo, runtime + QStringLiteral("Sonivex Test.socket"));
    EXPECT_EQ(handed, (QStringList{QStringLiteral("/a.mp3"), QStringLiteral("/home/u/Music/b/c.mp3")}));
    EXPECT_EQ(endCount, 1);
    EXPECT_EQ(readFile(perUser + QStringLiteral("Presets")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(perUser + QStringLiteral("Encoder.exe")));
}

// The running copy holds the lock but did not acknowledge the paths (it does not answer, or it
// closed the connection): they are lost, so the start says so and ends with status 1.
TEST_F(StartupTest, SecondCopyWhosePathsAreNotTakenSaysSoAndFails)
{
    platform::SingleInstanceLock first;
    ASSERT_EQ(first.acquire(runtime, QStringLiteral("Sonivex Test")), platform::SingleInstanceLock::Result::Acquired);
    // A list of paths and an empty list are each handed over exactly once; even with nothing to
    // hand over, a refusal ends with HandOverFailed.
    for (const QStringList &arguments : {QStringList{QStringLiteral("/a.mp3")}, QStringList()}) {
        Program program;
        watchEnd(program);
        RecordingUi ui;
        StartupEnvironment env = environment(arguments);
        int handOvers = 0;
        env.handToRunningCopy = [&](const QString &, const QStringList &, int) {
            ++handOvers;
            return false;
        };
        endCount = 0;
        EXPECT_EQ(StartProgram(program, env, ui), StartResult::HandOverFailed);
        EXPECT_EQ(handOvers, 1);
        EXPECT_EQ(ui.calls, QStringList{QStringLiteral("fatal|Sonivex Test|") + StartupMessages::HandOverFailed});
        EXPECT_EQ(endCount, 1);
        EXPECT_EQ(program.shutdown.exitCode, 1);
        EXPECT_FALSE(program.instanceLock.held());
    }
}

// Without a runtime folder of the system, a folder that another user made where the temp path
// once led (/tmp/ABC-<uid>) does not stop the start: the runtime folder is a private one in the
// user's cache folder.
TEST_F(StartupTest, FolderPlantedInTheTempPathDoesNotStopTheStart)
{
    // qputenv and qunsetenv change these variables for the whole process, so their earlier values
    // are saved and put back.
    const QByteArray saved[] = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("XDG_CACHE_HOME"), qgetenv("TMPDIR")};
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    // A folder at the old temp-path location, open to everyone, standing for one that another user
    // made.
    const QString planted = tmp + QStringLiteral("/ABC-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkpath(planted));
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    (void)!::chown(QFile::encodeName(planted).constData(), 65534, 65534); // where the test may
    // With no system runtime folder, a cache folder inside root and TMPDIR pointing at tmp,
    // userRuntimeFolder must fall back.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    qputenv("TMPDIR", QFile::encodeName(tmp));

    Program program;
    watchEnd(program);
    RecordingUi ui;
    StartupEnvironment env = environment();
    env.runtimeFolder = platform::userRuntimeFolder;
    const StartResult result = StartProgram(program, env, ui);
    // The variables are restored before any assertion, because a failing ASSERT returns at once
    // and would leave them changed.
    const char *names[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "TMPDIR"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }

    ASSERT_EQ(result, StartResult::Running);
    EXPECT_TRUE(ui.calls.isEmpty());
    // The fallback is the cache folder plus ABC/runtime-<host name>/, and the lock, the socket and
    // the temp folder all live there.
    const QString fallback = root.filePath(QStringLiteral("cache/ABC/runtime-")) + QSysInfo::machineHostName() + '/';
    EXPECT_TRUE(program.instanceLock.held());
    EXPECT_TRUE(QFileInfo::exists(fallback + QStringLiteral("Sonivex Test.lock")));
    EXPECT_EQ(program.instanceSocket, fallback + QStringLiteral("Sonivex Test.socket"));
    EXPECT_EQ(program.tempFolder, fallback + QStringLiteral("ABC_Temp/"));
    EXPECT_EQ(QDir(planted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(StartupTest, UninstallRemovesSettingsShowsItsNoticeAndEnds)
{
    // Settings files in both places a start may keep them: the per-user folder and, under the ABC_
    // prefix, beside the program.
    for (const char *name : {"Language", "Presets", "Properties", "Encoder.exe", "Validator.exe"}) {
        ASSERT_TRUE(writeFile(perUser + QLatin1String(name), "x"));
        ASSERT_TRUE(writeFile(programFolder + QStringLiteral("ABC_") + QLatin1String(name), "x"));
    }
    ASSERT_TRUE(writeFile(runtime + QStringLiteral("ABC_Temp/repair.mp3"), "x"));
    Program program;
    watchEnd(program);
    RecordingUi ui;
    // Both -uninstall and -PORTABLE are recognised here although they differ in case, so switches
    // are matched regardless of case.
    EXPECT_EQ(StartProgram(program, environment({QStringLiteral("-uninstall")}), ui), StartResult::Ended);
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("notice|Sonivex Test|Removed all setting files of Sonivex Test!")});
    EXPECT_EQ(endCount, 1);
    EXPECT_FALSE(QFileInfo::exists(perUser));
    EXPECT_EQ(QDir(programFolder).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(runtime + QStringLiteral("ABC_Temp")));
}

TEST_F(StartupTest, PortableMode)
{
    // A Properties file that has the prefix line but not the current header bytes, so it must not
    // turn on portable mode.
    const QByteArray older = QByteArray("ABC\n") + QByteArray::fromHex("cdcc1c40") + QByteArray("\x01\x00", 2);
    const struct
    {
        const char *name;
        QStringList arguments;
        QByteArray propertiesBeside; // empty: none
        bool portable;
    } cases[] = {
        {"switch", {QStringLiteral("-PORTABLE")}, QByteArray(), true},
        {"current settings beside the program", {}, currentHeader(), true},
        {"older settings beside the program", {}, older, false},
        {"neither", {}, QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are emptied so that one case's writes do not decide the next case.
        QDir(perUser).removeRecursively();
        QDir(programFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(programFolder));
        if (!c.propertiesBeside.isEmpty()) {
            ASSERT_TRUE(writeFile(programFolder + QStringLiteral("ABC_Properties"), c.propertiesBeside));
        }
        Program program;
        RecordingUi ui;
        ASSERT_EQ(StartProgram(program, environment(c.arguments), ui), StartResult::Running);
        EXPECT_EQ(program.options.portable, c.portable);
        // In portable mode the data folder is the program folder plus the ABC_ prefix, so settings
        // and programs are written beside the program.
        EXPECT_EQ(program.paths.dataFolder, c.portable ? programFolder + QStringLiteral("ABC_") : perUser);
        EXPECT_EQ(QFileInfo::exists(programFolder + QStringLiteral("ABC_Encoder.exe")), c.portable);
        // A per-user installation is neither read nor changed in portable mode.
        EXPECT_EQ(QFileInfo::exists(perUser), !c.portable);
    }
}

TEST(Shutdown, OrderlyEnd)
{
    QTemporaryDir root;
    // Each case lists the shutdown hooks expected to run, in order: save only with a main window
    // and saving enabled, close only with a main window, and end always.
    const struct
    {
        const char *name;
        bool mainWindow;
        bool disableSaving;
        QStringList steps;
    } cases[] = {
        {"with main window", true, false, {"save", "close", "end"}},
        {"saving disabled", true, true, {"close", "end"}},
        {"before the main window", false, false, {"end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        QStringList steps;
        program.options.disableSavingProperties = c.disableSaving;
        // A temp folder holding a file, to check that it is removed before endProcess runs.
        program.tempFolder = root.filePath(QStringLiteral("Temp/"));
        ASSERT_TRUE(writeFile(program.tempFolder + QStringLiteral("a"), "x"));
        program.shutdown.saveProperties = [&] { steps << "save"; };
        if (c.mainWindow)
            program.shutdown.closeMainWindow = [&] { steps << "close"; };
        program.shutdown.endProcess = [&] {
            EXPECT_FALSE(QFileInfo::exists(program.tempFolder)); // gone before the end
            steps << "end";
        };
        ShutdownProgram(program);
        ShutdownProgram(program); // a second request does nothing more
        EXPECT_EQ(steps, c.steps);
    }
}

} // namespace
