/*
 * Runs the sonivex-cli presets command against Presets files built byte by byte in a temporary
 * folder and compares its listing with the expected lines. Before each test the fixture loads the
 * info table and an English text table. header() serializes a settings file header from the info
 * table, with an optional version, and record() joins the bytes of one preset record, so a test
 * writes header, then one start-preset byte, then records. presets() starts the binary with an
 * optional XDG_DATA_HOME, which steers where it looks for a Presets file when none is named. One
 * test uses posix_spawn and wait4 instead, so it can read the child's peak memory.
 */
#include "settings/settingsheader.h"
#include "platform/texttable.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// The outcome of one run; exitCode stays -1 when the run timed out or did not exit normally, so
// such a run never passes a check for exit code 0.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// With an empty dataHome the child inherits the test's environment as it is; otherwise
// XDG_DATA_HOME is set in a copy of the system environment. The waits are capped at 60 seconds.
CliRun presets(const QStringList &arguments, const QString &dataHome = QString())
{
    QProcess process;
    if (!dataHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        process.setProcessEnvironment(env);
    }
    process.start(testsupport::binaryPath(QStringLiteral("sonivex-cli")), QStringList{"presets"} + arguments);
    CliRun r;
    // On a timeout or a crash the default CliRun is returned, with no output read, so out and err
    // stay empty.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = process.exitCode();
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

class PresetsCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both tables must load: header() and the expected preset names depend on them, and the
        // ASSERT ends the test at once otherwise.
        ASSERT_TRUE(LoadInfoTable(info));
        ASSERT_TRUE(LoadTextTable(2, english));
    }

    // The header of this release's files, or of the release whose format version is `version`.
    QByteArray header(float version = 0.0f) const
    {
        // The fields come from the info table, so a header without a version argument is the one
        // this build writes.
        SettingsFileHeader fields = SettingsFileHeader::fromInfoTable(info);
        // A version of 0.0f means "keep this release's version", so no test can write a header
        // whose version is zero.
        if (version != 0.0f)
            fields.version = version;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        writeSettingsHeader(buffer, fields);
        return bytes;
    }

    // A record: marker, number, name, seven leading bytes, folder, sixteen trailing bytes.
    static QByteArray record(int number, const QByteArray &name, const QByteArray &leading, const QByteArray &trailing)
    {
        // The number is written as a single byte, and leading and trailing go in as given with no
        // length check, so a test can build a record of any shape, including a damaged one.
        return QByteArray::fromHex("edfe0000") + char(number) + name + '\n' + leading + "/out/\n" + trailing;
    }

    InfoTable info;
    TextTable english;
    QTemporaryDir dir;
};

TEST_F(PresetsCommand, ShowsWhatApplyingEachPresetGives)
{
    const QString path = dir.filePath(QStringLiteral("Presets"));
    const QByteArray loud = record(1, "Loud", QByteArray::fromHex("000b0101010702"),
                                   QByteArray::fromHex("0101000000004609000c" "00090001" "0101"));
    const QByteArray broken = record(2, "Bro\tken", QByteArray::fromHex("01060009000700"),
                                     QByteArray::fromHex("0101000001004609000c" "01060001" "0101"));
    // The start-preset byte is 7, but the file holds only records 1 and 2, so the listing is
    // expected to show that preset 0 is applied instead.
    ASSERT_TRUE(testsupport::writeFile(path, header() + char(7) + loud + broken));

    const CliRun run = presets({path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each line ends with where the new files go: preset 0 into its folder, Loud in place of the
    // sources; a preset applied as preset 0 shows preset 0's place.
    const QString standard = QStringLiteral("--abr 130 -m a -q 3 -o --nohist --noreplaygain");
    // Preset 0's folder is read back from the third output line, from its sixth tab field on,
    // because the absolute path depends on the environment; only its ending is checked.
    const QString folder = run.out.section('\n', 2, 2).section('\t', 5);
    EXPECT_TRUE(folder.endsWith("output/")) << run.out.toStdString();
    // The name's tab is expected to print as a space, and the broken record's arguments are
    // expected to start with "(applies preset 0)". Loud writes in place, so its folder field is
    // empty.
    const QString expected = QStringLiteral("file: ") + QDir::cleanPath(path) + "\n"
                             "start preset: 7 (applies preset 0)\n"
                             "0\t" + english.text(TextId::FirstBuiltInPresetName) + "\tnice 10\t" + standard + "\tfolder\t" + folder + "\n"
                             "1\tLoud\tnice 19\t--cbr -b 128 -m j --resample 44.1 -q 0 -t --nohist --noreplaygain\treplace\t\n"
                             "2\tBro ken\tnice 10\t(applies preset 0) " + standard + "\tfolder\t" + folder + "\n";
    // The whole output is compared, including the final newline, so an extra or reordered line
    // fails the test.
    EXPECT_EQ(run.out, expected);
}

TEST_F(PresetsCommand, BuiltInPresetsWithoutAFile)
{
    // No Presets file in the data folder (a file named on the command line must exist).
    const QString path = dir.filePath(QStringLiteral("none/")) + info.text(InfoId::DisplayName) + QStringLiteral("/Presets");
    // The data folder does not exist, so the listing must come from the built-in presets alone.
    const CliRun run = presets({}, dir.filePath(QStringLiteral("none")));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Eight lines: the file line, the start-preset line, and presets 0 through 5.
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("file: ") + path + " (missing)");
    EXPECT_EQ(lines[1], QStringLiteral("start preset: 0"));
    // Presets 1 and 5 are expected to show the same folder field as preset 0.
    const QString place = QStringLiteral("\tfolder\t") + lines[2].section('\t', 5);
    EXPECT_TRUE(place.endsWith("output/")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("1\t") + english.text(TextId::FirstBuiltInPresetName + 1) + "\tnice 10\t-V 0.0 -b 160 -B 320 -m a -q 0 -o --nohist --noreplaygain" + place);
    EXPECT_EQ(lines[7], QStringLiteral("5\t") + english.text(TextId::FirstBuiltInPresetName + 5)
                            + "\tnice 10\t--abr 50 -m m -q 7 -o --nohist --noreplaygain" + place);
}

TEST_F(PresetsCommand, ReadsTheUsersDataFolderByDefault)
{
    // XDG_DATA_HOME is set to dir below, so with no file argument the command should find
    // dir/DisplayName/Presets.
    const QString dataFolder = dir.filePath(info.text(InfoId::DisplayName));
    ASSERT_TRUE(testsupport::writeFile(dataFolder + "/Presets", header() + char(1) + record(1, "Mine", QByteArray::fromHex("00100000000701"),
                                       QByteArray::fromHex("0101000001004609000c" "02060001" "0101"))));
    const CliRun run = presets({}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("file: ") + dataFolder + "/Presets\nstart preset: 1\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("1\tMine\tnice 0\t--cbr -b 320 -m a -q 3 -o -t --nohist --noreplaygain\tbeside\toutput/\n")))
        << run.out.toStdString();
}

TEST_F(PresetsCommand, ARecordCutShortAppliesPresetZero)
{
    // "VBR high, keep tags" cut right after its name: zeros for the rest would be a constant
    // 8 kbps without tags.
    const QString path = dir.filePath(QStringLiteral("Presets"));
    // Only the marker, the number and the name follow the header; start byte 1 points at this cut
    // record.
    ASSERT_TRUE(testsupport::writeFile(path, header() + char(1) + QByteArray::fromHex("edfe0000") + char(1) + "VBR high\n"));
    const CliRun run = presets({path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString standard = QStringLiteral("--abr 130 -m a -q 3 -o --nohist --noreplaygain");
    EXPECT_TRUE(run.out.contains(QStringLiteral("start preset: 1 (applies preset 0)\n"))) << run.out.toStdString();
    // endsWith also checks that the cut record's line is the last line of the output.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("1\tVBR high\tnice 10\t(applies preset 0) ") + standard + "\tfolder\t"
                                 + run.out.section('\n', 2, 2).section('\t', 5) + "\n"))
        << run.out.toStdString();
}

TEST_F(PresetsCommand, AHugeFileIsRefusedWithoutBeingRead)
{
    // A preset name of 100 MB: reading it whole took hundreds of megabytes (and minutes for larger
    // ones). The file is longer than nine records can be, so it is not read at all.
    const QString path = dir.filePath(QStringLiteral("Presets"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // After the marker and the number, the name begins and is never ended by a newline.
        file.write(header() + char(1) + QByteArray::fromHex("edfe0000") + char(1));
        // 1 << 20 is 1,048,576 bytes; the 100 blocks make 104,857,600 bytes of name.
        const QByteArray block(1 << 20, 'n');
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const QByteArray program = QFile::encodeName(testsupport::binaryPath(QStringLiteral("sonivex-cli")));
    const QByteArray output = QFile::encodeName(dir.filePath(QStringLiteral("out.txt")));
    const QByteArray file = QFile::encodeName(path);
    // posix_spawn stands in for QProcess so that wait4 can hand back the child's resource usage.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to out.txt, created or truncated with mode 0600; standard error is
    // inherited.
    posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("presets"),
                    const_cast<char *>(file.constData()), nullptr};
    pid_t pid = 0;
    // environ passes the test's own environment to the child.
    ASSERT_EQ(posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // On Linux ru_maxrss is in kilobytes, so the limit is 60 MiB, well below the 100 MB name.
    EXPECT_LT(usage.ru_maxrss, 60 * 1024) << "kilobytes at most, while the name alone is 100 MB";
    const QStringList lines = QString::fromUtf8(testsupport::readFile(dir.filePath(QStringLiteral("out.txt")))).split('\n', Qt::SkipEmptyParts);
    // The file is passed over and the eight built-in lines printed, with exit 0; "start preset: 0"
    // shows the file's start byte of 1 was not used.
    ASSERT_EQ(lines.size(), 8) << "the built-in presets";
    EXPECT_EQ(lines[1], QStringLiteral("start preset: 0"));
}

// A Presets file of an older release, named on the command line, is read as the program reads
// one in its data folder: each line is the one the same presets in today's format give.
TEST_F(PresetsCommand, OlderReleasesFilesAreReadAsTheProgramMigratesThem)
{
    struct Case
    {
        const char *name;
        float version;
        // Each older case pairs the bytes an older release wrote with the bytes today's format
        // uses for the same preset.
        QByteArray leading, trailing;               // as the older release wrote them
        QByteArray currentLeading, currentTrailing; // the same preset in today's format
    };
    const Case cases[] = {
        // Constant bitrates were added in 2.40: the constant rows from 6 on, and the variable
        // limits, move up one.
        {"2.30, a constant bitrate past the added row", 2.30f, QByteArray::fromHex("000b0001000700"),
         QByteArray::fromHex("01010000010146060009" "03060001" "0101"),
         QByteArray::fromHex("000c0001000700"), QByteArray::fromHex("0101000001014607000a" "03060001" "0101")},
        {"2.30, variable bitrate with limits", 2.30f, QByteArray::fromHex("02040001000700"),
         QByteArray::fromHex("0101000001014606000c" "03060001" "0101"),
         QByteArray::fromHex("02040001000700"), QByteArray::fromHex("0101000001014607000d" "03060001" "0101")},
        // Before 2.10 there was no encoder priority: the record is one byte shorter.
        {"2.04, average 130 kbps, no priority", 2.04f, QByteArray::fromHex("01060101000700"),
         QByteArray::fromHex("0101000001004606000c" "060001" "0101"),
         QByteArray::fromHex("01060101000700"), QByteArray::fromHex("0101000001004607000d" "01060001" "0101")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString older = dir.filePath(QStringLiteral("Older"));
        // Two records with the same bytes make sure migration also reaches a record after the
        // first.
        const QByteArray olderBytes = header(c.version) + char(1) + record(1, "Old", c.leading, c.trailing)
                                      + record(2, "Older", c.leading, c.trailing);
        ASSERT_TRUE(testsupport::writeFile(older, olderBytes));
        const QString current = dir.filePath(QStringLiteral("Current"));
        // Same names, same start byte and same record count as the older file, so the two listings
        // can differ only by migration.
        ASSERT_TRUE(testsupport::writeFile(current, header() + char(1) + record(1, "Old", c.currentLeading, c.currentTrailing)
                                                        + record(2, "Older", c.currentLeading, c.currentTrailing)));

        const CliRun fromOlder = presets({older});
        const CliRun fromCurrent = presets({current});
        EXPECT_EQ(fromOlder.exitCode, 0) << fromOlder.err.toStdString();
        EXPECT_EQ(fromCurrent.exitCode, 0) << fromCurrent.err.toStdString();
        // Record 2 is listed, so reading did not stop after the first migrated record.
        EXPECT_TRUE(fromOlder.out.contains(QStringLiteral("\n2\tOlder\t"))) << fromOlder.out.toStdString();
        EXPECT_FALSE(fromOlder.out.contains(QStringLiteral("applies preset 0"))) << fromOlder.out.toStdString();
        // section('\n', 1) drops the first line, which names the file and so differs between the
        // two.
        EXPECT_EQ(fromOlder.out.section('\n', 1), fromCurrent.out.section('\n', 1));
        EXPECT_EQ(testsupport::readFile(older), olderBytes) << "reading changes nothing";
    }

    // A version no release wrote is refused, as is a file of another program.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } refused[] = {
        {"unknown version", header(2.99f) + char(0), "a Presets file of a version this program does not read"},
        {"another program's file", QByteArray("XYZ\n") + header().mid(header().indexOf('\n') + 1), "not a Presets file"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QStringLiteral("Refused"));
        ASSERT_TRUE(testsupport::writeFile(path, r.bytes));
        const CliRun run = presets({path});
        // A refused file gives exit 2, exactly one line on standard error with the command's
        // prefix and the path, and nothing on standard output, not even the built-in presets.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, QStringLiteral("sonivex-cli presets: ") + path + ": " + r.reason + "\n");
        EXPECT_EQ(run.out, QString());
    }
}

TEST_F(PresetsCommand, UsageErrors)
{
    // Two file arguments are a usage error, as is an unknown option.
    EXPECT_EQ(presets({"a", "b"}).exitCode, 2);
    EXPECT_EQ(presets({"--bogus"}).exitCode, 2);
    const CliRun help = presets({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help goes to standard output with exit 0.
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: sonivex-cli presets")));
}

} // namespace
