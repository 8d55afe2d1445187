/*
 * Tests EnsurePayload, which makes a target file hold a stored program, unpacked and checked
 * against the expected size and SHA-256 in a PayloadData. SmallPayload supplies a tiny runnable
 * script with its packed bytes and data, so each test can start from a missing, wrong, damaged or
 * correct copy. A wrong copy must be replaced, a correct one keeps its inode and time and is made
 * runnable again, and a failed write leaves no file behind. The real encoder and validator
 * payloads are run too, and a copy forged to the same size and CRC-32 must still be replaced.
 */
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
#include <zlib.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Permission bits only: 07777 strips the file-type bits, and a failed stat leaves the zeroed
// struct, giving 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// An unchanged inode shows the same file was kept rather than replaced by a new one.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

QStringList folderEntries(const QString &path)
{
    // Hidden and system entries are listed too, so any leftover temporary file, even a dot-file,
    // breaks the one-entry and empty-folder checks.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(Payload, WritesRepairsAndLeavesCorrectCopiesAlone)
{
    const SmallPayload payload;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Encoder.exe"));
    QByteArray changed = payload.program;
    // Flipping the low bit of byte 20 keeps the size, so only a content check can catch it.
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
        // Only the target may remain, so no partial or temporary file is left beside it.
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
    PayloadData wrongHash = payload.data;
    // Flips one bit of the last of the 32 digest bytes, so only the hash comparison can fail.
    wrongHash.sha256[31] ^= 1;
    QByteArray damaged = payload.packed;
    // XOR with 0x55 at the middle byte corrupts the compressed stream; damaged must stay alive
    // while damagedData points into its buffer.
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
        {"hash does not match", wrongHash, false},
        {"damaged compressed data", damagedData, false},
        {"cut compressed data", cutData, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        ASSERT_TRUE(writeFile(target, "wrong copy"));
        if (c.readOnlyWrongCopy) {
            // Without the owner write bit the wrong copy cannot be rewritten in place, yet it must
            // still be gone afterwards.
            ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
        }
        EXPECT_FALSE(EnsurePayload({target, c.data}));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(folderEntries(dir.path()).isEmpty()) << folderEntries(dir.path()).join(' ').toStdString();
    }

    // A folder in the way, and a target in a folder that does not exist.
    ASSERT_TRUE(QDir().mkdir(target));
    // A folder at the target path, a missing parent folder and an empty path must all fail.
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

    QByteArray digest;
    qint64 size = 0;
    ASSERT_TRUE(fileSha256(encoder, &digest, &size));
    EXPECT_EQ(digest, QByteArray(reinterpret_cast<const char *>(EncoderPayloadData.sha256), 32));
    EXPECT_EQ(size, EncoderPayloadData.expandedSize);
    EXPECT_FALSE(fileSha256(dir.path(), &digest, &size));
}

// Changes the byte at `changeAt` and then four bytes at `fixAt` so that the CRC-32 comes out as
// before: CRC-32 is linear, so the fix solves 32 equations over GF(2).
QByteArray withSameCrc32(const QByteArray &original, qsizetype changeAt, qsizetype fixAt)
{
    const auto crcOf = [](const QByteArray &bytes) {
        return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    };
    const QByteArray zeros(original.size(), '\0');
    const quint32 zeroCrc = crcOf(zeros);
    // For equal lengths crc(a^b) = crc(a)^crc(b)^crc(zeros), so XORing out the all-zero CRC makes
    // the map from a byte difference to a CRC difference linear.
    const auto linear = [&](const QByteArray &difference) { return crcOf(difference) ^ zeroCrc; };

    QByteArray change = zeros;
    // 0x20 flips ASCII case: at "genuine" the 'g' becomes 'G', so the forged script prints
    // "Genuine".
    change[changeAt] = char(0x20);
    const quint32 wanted = linear(change); // what the four fix bytes must cancel
    // A basis by highest bit: each entry is the effect of a set of fix bits, and that set.
    std::pair<quint32, quint32> basis[32] = {};
    // Gaussian elimination: each fix bit's effect is reduced by stored entries from its highest
    // set bit down; if not cancelled it fills that empty slot, with bits recording which fix bits
    // combine to give it.
    for (int bit = 0; bit < 32; ++bit) {
        QByteArray difference = zeros;
        // Bit b of the fix lands in byte fixAt + b/8 at bit b%8, the same layout used when chosen
        // is written back below.
        difference[fixAt + bit / 8] = char(1 << (bit % 8));
        quint32 effect = linear(difference);
        quint32 bits = quint32(1) << bit;
        for (int high = 31; high >= 0 && effect != 0; --high) {
            if (!(effect >> high & 1))
                continue;
            if (basis[high].first == 0) {
                basis[high] = {effect, bits};
                break;
            }
            effect ^= basis[high].first;
            bits ^= basis[high].second;
        }
    }
    quint32 remaining = wanted;
    quint32 chosen = 0;
    // Reducing wanted the same way collects in chosen the fix bits whose combined effect equals
    // the change's effect, so together they cancel.
    for (int high = 31; high >= 0; --high) {
        if ((remaining >> high & 1) && basis[high].first != 0) {
            remaining ^= basis[high].first;
            chosen ^= basis[high].second;
        }
    }
    QByteArray forged = original;
    forged[changeAt] = char(forged[changeAt] ^ change[changeAt]);
    for (int i = 0; i < 4; ++i)
        forged[fixAt + i] = char(forged[fixAt + i] ^ char(chosen >> (8 * i)));
    // If the 32 effects do not span the needed value, remaining stays nonzero and an empty array
    // tells the caller.
    return remaining == 0 ? forged : QByteArray();
}

TEST(Payload, ACopyForgedToTheSameSizeAndCrc32IsReplaced)
{
    // A script can make a file of the program's size and CRC-32 that does something else: here
    // the echoed word changes, and four bytes in the filler comment set the CRC right again.
    const SmallPayload payload("genuine");
    const qsizetype word = payload.program.indexOf("genuine");
    // The fix bytes sit 100 bytes past the first '#' from index 20, inside the filler comment, so
    // the forged script still runs.
    const QByteArray forged = withSameCrc32(payload.program, word, payload.program.indexOf('#', 20) + 100);
    ASSERT_FALSE(forged.isEmpty());
    ASSERT_EQ(forged.size(), payload.program.size());
    ASSERT_NE(forged, payload.program);
    ASSERT_EQ(crc32(0, reinterpret_cast<const Bytef *>(forged.constData()), uInt(forged.size())),
              crc32(0, reinterpret_cast<const Bytef *>(payload.program.constData()), uInt(payload.program.size())));

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Encoder.exe"));
    ASSERT_TRUE(writeFile(target, forged));
    // Owner read, write and execute, so only the content differs from a correct copy.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(EnsurePayload({target, payload.data}));
    EXPECT_EQ(readFile(target), payload.program);
    QByteArray out;
    EXPECT_EQ(testsupport::runProgram(target, {QStringLiteral("ok")}, &out), 0);
    // The genuine output proves the forged "Genuine" copy was replaced despite equal size and
    // CRC-32.
    EXPECT_EQ(out, QByteArray("genuine ok\n"));
}

} // namespace
