/*
 * Tests CopyTags, which puts the source's ID3v2 tag in front of the destination and the source's
 * ID3v1 tag, together with any APEv2 tag just before it, behind the destination. The TagKind
 * argument selects which of these ends is copied. The Kinds test writes each table row to two
 * temporary files, runs the copy, then compares the destination's bytes and checks that the source
 * is unchanged. The other tests check that the destination keeps its permissions, that no extra
 * file is left behind, and that a missing file fails without creating or changing anything.
 */
#include "analysis/tagcopy.h"

#include "mpegbytes.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mpegbytes;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Writes the value as four little-endian bytes, for example 2000 (0x7D0) becomes D0 07 00 00.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// An APEv2 tag with one text item, with or without its header block.
QByteArray apeTag(const QByteArray &value, bool withHeader)
{
    // The item is the value's size, zero flags, the key, a NUL and the value; for "Ape" that is
    // 4+4+5+1+3 = 17 bytes.
    const QByteArray item = le32(quint32(value.size())) + le32(0) + "Title" + QByteArray(1, 0) + value;
    auto block = [&](quint32 flags) {
        // Each block is 32 bytes: the "APETAGEX" magic, version 2000, the tag size, an item count
        // of 1, the flags and 8 reserved zeros. The size counts the item plus one 32-byte block,
        // so "Ape" gives 49 even when a header is present.
        return QByteArray("APETAGEX") + le32(2000) + le32(quint32(item.size() + 32)) + le32(1) + le32(flags)
            + QByteArray(8, 0);
    };
    // In the APEv2 flag bits, 0xA0000000 marks the block as a header of a tag that has one, and
    // 0x80000000 on the footer says a header exists. A headerless tag gets a footer with flags 0.
    return (withHeader ? block(0xA0000000u) : QByteArray()) + item + block(withHeader ? 0x80000000u : 0);
}

} // namespace

TEST(CopyTags, Kinds)
{
    // The 50 zero bytes are padding inside the tag, so the copy must take the tag's full declared
    // size and not stop at its last frame.
    const QByteArray v2 = id3v2Tag(3, id3v2TextFrame(3, "TIT2", 0, "Source title") + QByteArray(50, 0));
    const QByteArray v1 = id3v1Tag("Source", "Artist", "Album");
    const QByteArray audio = layer3Frames(4);
    const QByteArray output = layer3Frames(2, 64);
    const QByteArray outputV2 = id3v2Tag(4, id3v2TextFrame(4, "TIT2", 3, "Old"));
    struct Case
    {
        const char *name;
        QByteArray source;
        QByteArray destination;
        int kind;
        QByteArray expected;
    };
    // In the "larger than the source" row, the synchsafe size bytes 7F 7F give 127*128+127 =
    // 16383, which is far past the source's end. In the last row, a lone footer's size field at
    // offset 12 is set to 5000, while only 4 bytes lie in front of it.
    const Case cases[] = {
        {"both tags", v2 + audio + v1, output, TagKind::Both, v2 + output + v1},
        {"ID3v2 only", v2 + audio + v1, output, TagKind::Id3v2, v2 + output},
        {"ID3v1 only", v2 + audio + v1, output, TagKind::Id3v1, output + v1},
        {"source without ID3v1", v2 + audio, output, TagKind::Id3v1, output},
        {"source without ID3v2", audio + v1, output, TagKind::Id3v2, output},
        {"source without tags", audio, output, TagKind::Both, output},
        // Tags the destination has stay behind the copied ones.
        {"destination with its own tags", v2 + audio + v1, outputV2 + output + v1, TagKind::Both,
         v2 + outputV2 + output + v1 + v1},
        {"empty destination", v2 + audio + v1, QByteArray(), TagKind::Both, v2 + v1},
        // A tag claiming more bytes than the source holds is not copied.
        {"source tag larger than the source", QByteArray("ID3\x03\0\0\0\0\x7F\x7F", 10) + audio, output,
         TagKind::Both, output},
        {"source of exactly one ID3v1 tag", v1, output, TagKind::Id3v1, output + v1},
        // An APEv2 tag goes along with the ID3v1 tag, in front of it.
        {"APEv2 before ID3v1", v2 + audio + apeTag("Ape", true) + v1, output, TagKind::Both,
         v2 + output + apeTag("Ape", true) + v1},
        {"APEv2 without header at the end", audio + apeTag("Ape", false), output, TagKind::Id3v1,
         output + apeTag("Ape", false)},
        {"APEv2 is no ID3v2", audio + apeTag("Ape", true) + v1, output, TagKind::Id3v2, output},
        {"APEv2 claiming more than the file", le32(0) + apeTag("Ape", false).right(32).replace(12, 4, le32(5000)) + v1,
         output, TagKind::Id3v1, output + v1},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QStringLiteral("source.mp3"));
        const QString destination = dir.filePath(QStringLiteral("output.mp3"));
        ASSERT_TRUE(writeFile(source, c.source));
        ASSERT_TRUE(writeFile(destination, c.destination));
        // The copy reports success even when the source has no tag of the requested kind and the
        // destination stays byte for byte the same.
        EXPECT_TRUE(CopyTags(source, destination, c.kind));
        EXPECT_EQ(readFile(destination), c.expected);
        EXPECT_EQ(readFile(source), c.source);
    }
}

TEST(CopyTags, KeepsTheDestinationsPermissionsAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mp3"));
    const QString destination = dir.filePath(QStringLiteral("output.mp3"));
    const QByteArray v2 = id3v2Tag(3, id3v2TextFrame(3, "TIT2", 0, "Title"));
    ASSERT_TRUE(writeFile(source, v2 + layer3Frames(3)));
    ASSERT_TRUE(writeFile(destination, layer3Frames(2)));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(destination, permissions));
    ASSERT_TRUE(CopyTags(source, destination, TagKind::Both));
    EXPECT_TRUE(readFile(destination).startsWith(v2));
    // In Qt's permission bits, 0x7077 keeps the owner, group and other bits and leaves out the
    // "user" bits, which depend on who runs the test.
    const auto ownerGroupOther = QFile::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(destination) & ownerGroupOther, permissions & ownerGroupOther);
    // Only the source and the destination may remain; a leftover temporary file, hidden or not,
    // would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(CopyTags, MissingFilesChangeNothing)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mp3"));
    const QString destination = dir.filePath(QStringLiteral("output.mp3"));
    const QByteArray v2 = id3v2Tag(3, id3v2TextFrame(3, "TIT2", 0, "Title"));
    ASSERT_TRUE(writeFile(source, v2 + layer3Frames(3) + id3v1Tag("T", "A", "B")));

    // No destination: nothing is created and the failure is reported.
    EXPECT_FALSE(CopyTags(source, destination, TagKind::Both));
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_FALSE(CopyTags(source, destination, TagKind::Id3v1));
    EXPECT_FALSE(QFile::exists(destination));

    ASSERT_TRUE(writeFile(destination, layer3Frames(2)));
    // A missing source must fail before the existing destination is touched.
    EXPECT_FALSE(CopyTags(dir.filePath(QStringLiteral("missing.mp3")), destination, TagKind::Both));
    EXPECT_EQ(readFile(destination), layer3Frames(2));
}
