/*
 * Tests how the encoder and validator programs are settled. FindSystemProgram searches a
 * colon-separated path the way a shell does, skipping relative and empty entries and reporting
 * ENOENT or EACCES. SettleTools either looks both programs up on that path (System) or expands the
 * carried payloads into the data folder (Carried), then fills DataPaths and returns which program
 * failed along with the system's reason. Every test works in a temporary folder, and one skips
 * itself unless it may mount a small tmpfs.
 */
#include "shell/datafolder.h"
#include "shell/smallpayload.h"
#include "shell/tools.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Writes a small shell program; `runnable` decides its execute permission.
void writeProgram(const QString &path, bool runnable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(writeFile(path, "#!/bin/sh\necho system\n"));
    // Owner read and write are always set, and execute only when runnable; that choice decides
    // whether a lookup reports EACCES.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (runnable)
        permissions |= QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
}

TEST(SystemProgram, FoundAsTheShellWouldFindItButNeverFromARelativeFolder)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    writeProgram(b + QStringLiteral("/lame"), true);
    writeProgram(a + QStringLiteral("/mp3val"), false);
    writeProgram(b + QStringLiteral("/mp3val"), false);
    // A folder named lame in a, which the first case must pass over.
    ASSERT_TRUE(QDir().mkpath(a + QStringLiteral("/lame"))); // a folder of that name is no program
    // A relative folder that holds the program, as the current folder does here.
    const QString savedCurrent = QDir::currentPath();
    // The current folder holds rel/only, so a lookup that used a relative entry would find it
    // there.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    writeProgram(dir.filePath(QStringLiteral("rel/only")), true);

    const struct
    {
        const char *name;
        QString program;
        QString searchPath;
        QString found; // empty: not found
        int error;
    } cases[] = {
        {"second folder, past a folder of the name", QStringLiteral("lame"), a + ":" + b, b + "/lame", 0},
        {"trailing slash", QStringLiteral("lame"), b + "/", b + "/lame", 0},
        {"only files that may not run", QStringLiteral("mp3val"), a + ":" + b, QString(), EACCES},
        {"missing", QStringLiteral("sox-nothing"), a + ":" + b, QString(), ENOENT},
        {"relative and empty entries", QStringLiteral("only"), QStringLiteral("rel::./rel"), QString(), ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        // The error is checked only when nothing is found, so its value after a success is not
        // tested.
        EXPECT_EQ(FindSystemProgram(c.program, c.searchPath, &error), c.found);
        if (c.found.isEmpty()) {
            EXPECT_EQ(error, c.error);
        }
    }
    QDir::setCurrent(savedCurrent);
    // No PATH at all: the standard folders, where the system's shell lives.
    int error = 0;
    EXPECT_EQ(FindSystemProgram(QStringLiteral("sh"), QString(), &error).endsWith(QStringLiteral("bin/sh")), true);
}

class SettleToolsTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString data = root.filePath(QStringLiteral("data/"));
    QString bin = root.filePath(QStringLiteral("bin"));
    SmallPayload encoder{"encoder"};
    SmallPayload validator{"validator"};

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(data)); }
    // Lists every entry, hidden ones included, so any stray file written by SettleTools shows up.
    QStringList dataEntries() const { return QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

TEST_F(SettleToolsTest, SystemProgramsAreUsedWhereTheyAreAndNothingIsWritten)
{
    writeProgram(bin + QStringLiteral("/lame"), true);
    writeProgram(bin + QStringLiteral("/mp3val"), true);
    // What a build that carried the programs left, beside the user's settings.
    ASSERT_TRUE(writeFile(data + QStringLiteral("Encoder.exe"), "old encoder"));
    ASSERT_TRUE(writeFile(data + QStringLiteral("Validator.exe"), "old validator"));
    ASSERT_TRUE(writeFile(data + QStringLiteral("Presets"), "mine"));

    DataPaths paths = DataPaths::forDataFolder(data);
    // /nonexistent comes first, so the lookup must continue to the next entry.
    const ToolsOutcome outcome = SettleTools(ToolSource::System, encoder.data, validator.data,
                                             QStringLiteral("/nonexistent:") + bin, paths);
    EXPECT_EQ(outcome.failed, ToolsOutcome::None);
    EXPECT_EQ(paths.encoderPath, bin + QStringLiteral("/lame"));
    EXPECT_EQ(paths.validatorPath, bin + QStringLiteral("/mp3val"));
    EXPECT_EQ(paths.presetsFile, data + QStringLiteral("Presets"));
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("Presets")});
    EXPECT_EQ(readFile(data + QStringLiteral("Presets")), QByteArray("mine"));
}

TEST_F(SettleToolsTest, MissingSystemProgramIsNamedWithTheSystemsReason)
{
    const struct
    {
        const char *name;
        bool encoder;       // lame present and runnable
        bool validator;     // mp3val present (runnable when `validatorRuns`)
        bool validatorRuns;
        ToolsOutcome::Failure failed;
        const char *detail;
    } cases[] = {
        {"no encoder", false, true, true, ToolsOutcome::Encoder, "lame: No such file or directory"},
        {"no validator", true, false, false, ToolsOutcome::Validator, "mp3val: No such file or directory"},
        {"validator may not run", true, true, false, ToolsOutcome::Validator, "mp3val: Permission denied"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bin).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.encoder)
            writeProgram(bin + QStringLiteral("/lame"), true);
        if (c.validator)
            writeProgram(bin + QStringLiteral("/mp3val"), c.validatorRuns);
        // An old Encoder.exe in the data folder; the check below shows that a failed System settle
        // leaves it in place.
        ASSERT_TRUE(writeFile(data + QStringLiteral("Encoder.exe"), "old encoder"));

        DataPaths paths = DataPaths::forDataFolder(data);
        const ToolsOutcome outcome = SettleTools(ToolSource::System, encoder.data, validator.data, bin, paths);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_EQ(outcome.detail, QString::fromLatin1(c.detail));
        // A failed start changes nothing in the data folder.
        EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("Encoder.exe")});
    }
}

TEST_F(SettleToolsTest, CarriedProgramsAreWrittenIntoTheDataFolderAndTheSystemsAreIgnored)
{
    writeProgram(bin + QStringLiteral("/lame"), true);
    writeProgram(bin + QStringLiteral("/mp3val"), true);
    DataPaths paths = DataPaths::forDataFolder(data);
    // With Carried, the programs in bin are ignored and both payloads are written as Encoder.exe
    // and Validator.exe.
    EXPECT_EQ(SettleTools(ToolSource::Carried, encoder.data, validator.data, bin, paths).failed, ToolsOutcome::None);
    EXPECT_EQ(paths.encoderPath, data + QStringLiteral("Encoder.exe"));
    EXPECT_EQ(readFile(paths.encoderPath), encoder.program);
    EXPECT_EQ(readFile(paths.validatorPath), validator.program);

    // A stored validator that cannot be expanded fails as the validator, with no system reason.
    PayloadData broken = validator.data;
    // Cutting the compressed size to 5 bytes breaks the validator's expansion while the encoder's
    // payload stays good.
    broken.compressedSize = 5;
    // Removed so that no earlier copy of the validator is left in the data folder.
    QFile::remove(paths.validatorPath);
    const ToolsOutcome outcome = SettleTools(ToolSource::Carried, encoder.data, broken, bin, paths);
    EXPECT_EQ(outcome.failed, ToolsOutcome::Validator);
    EXPECT_TRUE(outcome.detail.isEmpty());
}

TEST_F(SettleToolsTest, CarriedProgramThatCannotBeWrittenIsNamedWithTheSystemsReason)
{
    // A data folder that is a file: nothing can be made in it.
    const QString notFolder = root.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeFile(notFolder, "x"));
    // The encoder fails rather than the validator, and detail pairs the file name with the
    // system's error text.
    DataPaths paths = DataPaths::forDataFolder(notFolder + QLatin1Char('/'));
    ToolsOutcome outcome = SettleTools(ToolSource::Carried, encoder.data, validator.data, bin, paths);
    EXPECT_EQ(outcome.failed, ToolsOutcome::Encoder);
    EXPECT_EQ(outcome.detail, QStringLiteral("Encoder.exe: Not a directory"));

    // A full data folder.
    const QString full = root.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    // A 64 KiB tmpfs on the folder gives a file system that fills up quickly.
    if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
    QFile filler(full + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Writes 4 KiB blocks until a write or a flush falls short, which leaves the file system full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    paths = DataPaths::forDataFolder(full + QLatin1Char('/'));
    outcome = SettleTools(ToolSource::Carried, encoder.data, validator.data, bin, paths);
    ::umount2(QFile::encodeName(full).constData(), MNT_DETACH);
    EXPECT_EQ(outcome.failed, ToolsOutcome::Encoder);
    EXPECT_EQ(outcome.detail, QStringLiteral("Encoder.exe: No space left on device"));
}

} // namespace
