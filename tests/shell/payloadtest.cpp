#include "platform/fileinfo.h"
#include "shell/payload.h"
#include "shell/smallpayload.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(Payload, WritesRepairsAndLeavesCorrectCopiesAlone)
{
    const SmallPayload payload;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Encoder.exe"));
    QByteArray changed = payload.program;
    changed[20] = char(changed[20] ^ 0x01);

    const struct
    {
        const char *name;
        QByteArray before; // empty: no file
    } cases[] = {
        {"missing", QByteArray()},
        {"one changed byte", changed},
        {"truncated", payload.program.left(100)},
        {"longer", payload.program + "x"},
        {"foreign", QByteArray("not the program")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(writeFile(target, c.before));
        }
        EXPECT_TRUE(EnsurePayload({target, payload.data}));
        EXPECT_EQ(readFile(target), payload.program);
        EXPECT_EQ(modeOf(target) & 0100, mode_t(0100));
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("Encoder.exe")});
    }

    // A correct copy is not rewritten (same file, same time), only made runnable again.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(platform::setFileTimes(target, 1000000000, 1000000000));
    const ino_t inode = inodeOf(target);
    EXPECT_TRUE(EnsurePayload({target, payload.data}));
    EXPECT_EQ(inodeOf(target), inode);
    EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_EQ(modeOf(target) & 0100, mode_t(0100));

    QByteArray out;
    EXPECT_EQ(testsupport::runProgram(target, {QStringLiteral("ok")}, &out), 0);
    EXPECT_EQ(out, QByteArray("stored program ok\n"));
}

TEST(Payload, FailureDeletesTheTarget)
{
    const SmallPayload payload;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Encoder.exe"));

    PayloadData wrongSize = payload.data;
    wrongSize.expandedSize += 1;
    PayloadData wrongCrc = payload.data;
    wrongCrc.crc32 ^= 1;
    QByteArray damaged = payload.packed;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    PayloadData damagedData = payload.data;
    damagedData.data = reinterpret_cast<const unsigned char *>(damaged.constData());
    PayloadData cutData = payload.data;
    cutData.compressedSize = 10;

    const struct
    {
        const char *name;
        PayloadData data;
        bool readOnlyWrongCopy;
    } cases[] = {
        {"read-only wrong copy", payload.data, true},
        {"data expand to another size", wrongSize, false},
        {"checksum does not match", wrongCrc, false},
        {"damaged compressed data", damagedData, false},
        {"cut compressed data", cutData, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        ASSERT_TRUE(writeFile(target, "wrong copy"));
        if (c.readOnlyWrongCopy) {
            ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
        }
        EXPECT_FALSE(EnsurePayload({target, c.data}));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(folderEntries(dir.path()).isEmpty()) << folderEntries(dir.path()).join(' ').toStdString();
    }

    // A folder in the way, and a target in a folder that does not exist.
    ASSERT_TRUE(QDir().mkdir(target));
    EXPECT_FALSE(EnsurePayload({target, payload.data}));
    EXPECT_FALSE(EnsurePayload({dir.filePath(QStringLiteral("missing/Encoder.exe")), payload.data}));
    EXPECT_FALSE(EnsurePayload({QString(), payload.data}));
}

TEST(Payload, StoredProgramsRun)
{
    QTemporaryDir dir;
    const QString encoder = dir.filePath(QStringLiteral("Encoder.exe"));
    const QString validator = dir.filePath(QStringLiteral("Validator.exe"));
    ASSERT_TRUE(EnsurePayload({encoder, EncoderPayloadData}));
    ASSERT_TRUE(EnsurePayload({validator, ValidatorPayloadData}));
    EXPECT_EQ(QFileInfo(encoder).size(), EncoderPayloadData.expandedSize);

    QByteArray out;
    EXPECT_EQ(testsupport::runProgram(encoder, {QStringLiteral("--version")}, &out), 0);
    EXPECT_TRUE(out.contains("LAME")) << out.constData();
    testsupport::runProgram(validator, {}, &out);
    EXPECT_TRUE(out.contains("MP3val")) << out.constData();

    quint32 crc = 0;
    qint64 size = 0;
    ASSERT_TRUE(fileCrc32(encoder, &crc, &size));
    EXPECT_EQ(crc, EncoderPayloadData.crc32);
    EXPECT_FALSE(fileCrc32(dir.path(), &crc, &size));
}

} // namespace
