#include "settings/settingsheader.h"
#include "settings/texttable.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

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
        ASSERT_TRUE(LoadInfoTable(info));
        ASSERT_TRUE(LoadTextTable(2, english));
    }

    QByteArray header() const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        writeSettingsHeader(buffer, SettingsFileHeader::fromInfoTable(info));
        return bytes;
    }

    // A record: marker, number, name, seven leading bytes, folder, sixteen trailing bytes.
    static QByteArray record(int number, const QByteArray &name, const QByteArray &leading, const QByteArray &trailing)
    {
        return QByteArray::fromHex("edfe0000") + char(number) + name + '\n' + leading + "/out/\n" + trailing;
    }

    InfoTable info;
    TextTable english;
    QTemporaryDir dir;
};

TEST_F(PresetsCommand, ShowsWhatApplyingEachPresetGives)
{
    const QString path = dir.filePath(QStringLiteral("Presets"));
    const QByteArray loud = record(1, "Loud", QByteArray::fromHex("000b0101010700"),
                                   QByteArray::fromHex("0101000000004609000c" "00090001" "0101"));
    const QByteArray broken = record(2, "Bro\tken", QByteArray::fromHex("01060009000700"),
                                     QByteArray::fromHex("0101000001004609000c" "01060001" "0101"));
    ASSERT_TRUE(testsupport::writeFile(path, header() + char(7) + loud + broken));

    const CliRun run = presets({path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString standard = QStringLiteral("--abr 130 -m a -q 3 -o --nohist --noreplaygain");
    const QString expected = QStringLiteral("file: ") + QDir::cleanPath(path) + "\n"
                             "start preset: 7 (applies preset 0)\n"
                             "0\t" + english.text(143) + "\tnice 10\t" + standard + "\n"
                             "1\tLoud\tnice 19\t--cbr -b 128 -m j --resample 44.1 -q 0 -t --nohist --noreplaygain\n"
                             "2\tBro ken\tnice 10\t(applies preset 0) " + standard + "\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(PresetsCommand, BuiltInPresetsWithoutAFile)
{
    const QString path = dir.filePath(QStringLiteral("none/Presets"));
    const CliRun run = presets({path});
    EXPECT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("file: ") + path + " (missing)");
    EXPECT_EQ(lines[1], QStringLiteral("start preset: 0"));
    EXPECT_EQ(lines[3], QStringLiteral("1\t") + english.text(144) + "\tnice 10\t-V 0.0 -b 160 -B 320 -m a -q 0 -o --nohist --noreplaygain");
    EXPECT_EQ(lines[7], QStringLiteral("5\t") + english.text(148)
                            + "\tnice 10\t--abr 50 -m m -q 7 -o --nohist --noreplaygain");
}

TEST_F(PresetsCommand, ReadsTheUsersDataFolderByDefault)
{
    const QString dataFolder = dir.filePath(info.text(1));
    ASSERT_TRUE(testsupport::writeFile(dataFolder + "/Presets", header() + char(1) + record(1, "Mine", QByteArray::fromHex("00100000000700"),
                                       QByteArray::fromHex("0101000001004609000c" "02060001" "0101"))));
    const CliRun run = presets({}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("file: ") + dataFolder + "/Presets\nstart preset: 1\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("1\tMine\tnice 0\t--cbr -b 320 -m a -q 3 -o -t --nohist --noreplaygain\n")))
        << run.out.toStdString();
}

TEST_F(PresetsCommand, UsageErrors)
{
    EXPECT_EQ(presets({"a", "b"}).exitCode, 2);
    EXPECT_EQ(presets({"--bogus"}).exitCode, 2);
    const CliRun help = presets({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: sonivex-cli presets")));
}

} // namespace
