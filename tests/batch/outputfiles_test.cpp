/*
 * Checks the batch's output-file helpers: finding a shared base folder and the relative folder
 * under it, creating folder chains, granting write permission, counting and stripping ID3 tags,
 * and moving a file to the trash. The builders in the anonymous namespace make ID3v2 headers with
 * chosen size bytes, whole ID3v2 tags, 128-byte ID3v1 tags and printable filler audio, so every
 * expected size can be worked out by hand. permissionsOf reads a file's mode bits with stat.
 */
#include "batch/outputfiles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Makes "ID3", version 3.0 with no flags, then the four size bytes exactly as given: 10 bytes in
// all. Passing the bytes raw lets a test plant size fields that are invalid or too large.
QByteArray id3v2Header(quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    QByteArray header("ID3\x03\x00\x00", 6);
    header.append(char(b0)).append(char(b1)).append(char(b2)).append(char(b3));
    return header;
}

// An ID3v2 tag of `total` bytes in all, header included.
QByteArray id3v2Tag(int total)
{
    // The body size is split into four 7-bit groups. For example, total 300 gives a body of 290 =
    // 2*128 + 34, so the size bytes are 0, 0, 2, 34.
    const int body = total - 10;
    return id3v2Header(quint8((body >> 21) & 0x7F), quint8((body >> 14) & 0x7F), quint8((body >> 7) & 0x7F),
                       quint8(body & 0x7F))
           + QByteArray(body, 'v');
}

QByteArray id3v1Tag()
{
    // "TAG" plus 125 bytes makes the fixed 128-byte ID3v1 tag.
    return "TAG" + QByteArray(125, 't');
}

QByteArray audio(int size)
{
    QByteArray bytes(size, '\0');
    // The bytes rise by one from 0x20 and wrap after 90 values, so the filler can never spell
    // "TAG" or "ID3" and be mistaken for a tag.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(0x20 + i % 90);
    return bytes;
}

mode_t permissionsOf(const QString &path)
{
    // The struct starts zeroed and stat's result is not checked, so a path that cannot be read
    // gives mode 0.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The 07777 mask keeps the permission, set-id and sticky bits and drops the file-type bits.
    return st.st_mode & 07777;
}

} // namespace

TEST(OutputFiles, CommonBaseFolderIsTheLongestSharedWholeFolder)
{
    const struct
    {
        QStringList paths;
        QString base;
    } cases[] = {
        {{"/Music/A/x.mp3", "/Music/A/B/y.mp3"}, "/Music/A/"},
        {{"/Music/A/x.mp3", "/Music/A/B/y.mp3", "/Music/z.mp3"}, "/Music/"},
        {{"/Music/A/B/y.mp3", "/Music/A/x.mp3"}, "/Music/A/"},
        {{"/Music/A/x.mp3", "/Music/AB/y.mp3"}, "/Music/"}, // a shared name start is not a folder
        {{"/Music/A/x.mp3", "/music/A/y.mp3"}, "/"},        // case matters on this file system
        {{"/data/x.mp3", "/home/y.mp3"}, "/"},
        {{"/Music/A/B/x.mp3"}, "/Music/A/B/"},
        {{"/x.mp3", "/Music/y.mp3"}, "/"},
        {{"a/x.mp3", "b/y.mp3"}, ""},
        {{"x.mp3", "/Music/y.mp3"}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paths.join(" | ").toStdString());
        EXPECT_EQ(CommonBaseFolder(c.paths), c.base);
    }
}

TEST(OutputFiles, RelativeFolderRemovesTheBaseAsAPrefixOnly)
{
    const struct
    {
        // As the cases show, "..", "." and empty segments are dropped, not applied, so
        // "/a/./b//c/" becomes "a/b/c/".
        QString folder, base, relative;
    } cases[] = {
        {"/Music/A/B/", "/Music/A/", "B/"},
        {"/Music/A/", "/Music/A/", ""},
        {"/Music/A/x/Music/A/", "/Music/A/", "x/Music/A/"}, // a later occurrence stays
        {"/Music/A/", "/", "Music/A/"},
        {"/other/place/", "/Music/", "other/place/"},       // outside the base: kept below the root
        {"/Music/A/", "", "Music/A/"},
        // Never above the folder it is joined to, whatever the texts hold.
        {"/Music/lists/x/../../esc/", "/Music/lists/", "x/esc/"},
        {"/Music/../../", "/Music/", ""},
        {"/a/./b//c/", "/", "a/b/c/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(RelativeFolder(c.folder, c.base), c.relative);
    }
}

TEST(OutputFiles, CreateFolderChainCreatesEveryMissingFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    // The path may be given with or without a trailing slash, and folders that already exist count
    // as success.
    EXPECT_TRUE(CreateFolderChain(root + "out/a/b"));
    EXPECT_TRUE(QFileInfo(root + "out/a/b").isDir());
    EXPECT_TRUE(CreateFolderChain(root + "out/a/b/"));       // already there
    EXPECT_TRUE(CreateFolderChain(root + "out/a/c d/ e /")); // blanks are part of names
    EXPECT_TRUE(QFileInfo(root + "out/a/c d/ e ").isDir());

    ASSERT_TRUE(writeFile(root + "file", "x"));
    // A plain file in the path makes the call fail, and the file is left untouched.
    EXPECT_FALSE(CreateFolderChain(root + "file/sub/"));
    EXPECT_FALSE(QFileInfo(root + "file/sub").exists());
    EXPECT_EQ(readFile(root + "file"), QByteArray("x"));
}

TEST(OutputFiles, ClearReadOnlyGivesTheOwnerWritePermission)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target.mp3");
    // When given bits are passed, the file gets those bits plus owner write, as long as the given
    // bits lack owner write. For example, 0440 gives 0640, and 04500 gives 0500 | 0200 = 0700 with
    // the set-id bit dropped. Given bits that already include owner write leave the file alone.
    const struct
    {
        const char *name;
        mode_t fileMode;
        std::optional<quint32> given;
        mode_t expected;
    } cases[] = {
        {"own read-only bits", 0444, std::nullopt, 0644},
        {"own writable bits untouched", 0640, std::nullopt, 0640},
        {"read-only source bits", 0644, 0440u, 0640},
        {"writable source bits leave the file", 0444, 0664u, 0444},
        {"set-id bits never given", 0444, 04500u, 0700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path, "data"));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.fileMode), 0);
        EXPECT_TRUE(ClearReadOnly(path, c.given));
        EXPECT_EQ(permissionsOf(path), c.expected);
        QFile::remove(path);
    }
    // A missing file counts as success when no bits are given, but as failure when bits have to be
    // applied.
    EXPECT_TRUE(ClearReadOnly(dir.filePath("missing")));
    EXPECT_FALSE(ClearReadOnly(dir.filePath("missing"), 0444u));
}

TEST(OutputFiles, TagAndAudioByteCounts)
{
    QTemporaryDir dir;
    // Size bytes 0, 0, 2, 1 give 2*128 + 1 = 257 body bytes, plus the 10-byte header, for 267.
    const QByteArray v2 = id3v2Header(0, 0, 2, 1) + QByteArray(257, 'v'); // 267 bytes
    const struct
    {
        const char *name;
        QByteArray bytes;
        // A value of -1 means the ID3v2 size cannot be trusted: the tag claims more than the file
        // holds, or the header is cut short. For example, 0, 0, 1, 62 claims 190 + 10 = 200 bytes
        // in a 100-byte file. The value 0x80 is read whole as 128, so that tag is 138 bytes.
        qint64 both, v1Only, v2Only, audioBytes;
    } cases[] = {
        {"no tags", audio(300), 0, 0, 0, 300},
        {"ID3v2 size 00 00 02 01", v2 + audio(133), 267, 0, 267, 133},
        {"both tags", v2 + audio(500) + id3v1Tag(), 395, 128, 267, 500},
        {"ID3v1 only", audio(10) + id3v1Tag(), 128, 128, 0, 10},
        {"a file that is one ID3v1 tag", id3v1Tag(), 128, 128, 0, 0},
        {"100 bytes claiming a 200-byte tag", id3v2Header(0, 0, 1, 62) + audio(90), -1, 0, -1, -1},
        {"size bytes are taken whole", id3v2Header(0, 0, 0, 0x80) + audio(190), 138, 0, 138, 62},
        {"header cut short", "ID3\x03", -1, 0, -1, -1},
        {"a huge claimed tag", id3v2Header(0xFF, 0xFF, 0xFF, 0xFF) + audio(300), -1, 0, -1, -1},
        {"empty file", "", 0, 0, 0, 0},
    };
    const QString path = dir.filePath("file.mp3");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path, c.bytes));
        EXPECT_EQ(TagByteCount(path, BothTags), c.both);
        EXPECT_EQ(TagByteCount(path, Id3v1Tag), c.v1Only);
        EXPECT_EQ(TagByteCount(path, Id3v2Tag), c.v2Only);
        EXPECT_EQ(AudioByteCount(path), c.audioBytes);
    }
    // A missing path or a folder gives -1 from both counts.
    EXPECT_EQ(TagByteCount(dir.filePath("missing"), BothTags), -1);
    EXPECT_EQ(AudioByteCount(dir.filePath("missing")), -1);
    EXPECT_EQ(AudioByteCount(dir.path()), -1);
}

TEST(OutputFiles, StripTagsRemovesOnlyTheSelectedTags)
{
    QTemporaryDir dir;
    const QByteArray v2 = id3v2Tag(300);
    const QByteArray body = audio(1000);
    const QByteArray v1 = id3v1Tag();
    const QByteArray bogus = id3v2Header(0, 0, 1, 62) + audio(90);
    const struct
    {
        const char *name;
        QByteArray before;
        int kind;
        QByteArray after;
        bool changed;
    } cases[] = {
        {"leading tag only, both present", v2 + body + v1, Id3v2Tag, body + v1, true},
        {"trailing tag only, both present", v2 + body + v1, Id3v1Tag, v2 + body, true},
        {"both tags", v2 + body + v1, BothTags, body, true},
        {"no tags", body, BothTags, body, false},
        {"tag claiming more than the file", bogus, Id3v2Tag, bogus, false},
        {"tag claiming more than the file, both kinds", bogus, BothTags, bogus, false},
        {"tag claiming exactly the file", v2, Id3v2Tag, v2, false},
        {"nothing but an ID3v1 tag", v1, BothTags, "", true},
    };
    const QString path = dir.filePath("out.mp3");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path, c.before));
        // The result reports whether the file changed. A tag larger than the file, or one that
        // fills the whole file, leaves the bytes untouched and gives false.
        EXPECT_EQ(StripTags(path, c.kind), c.changed);
        EXPECT_EQ(readFile(path), c.after);
    }
    EXPECT_FALSE(StripTags(dir.filePath("missing"), BothTags));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST(OutputFiles, StripTagsMovesALargeBodyIntact)
{
    QTemporaryDir dir;
    // A body of more than 5 MiB at an odd length, seeded with 42 so that every run uses the same
    // bytes.
    QByteArray body(5 * 1024 * 1024 + 777, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &b : body)
        b = char(generator.bounded(256));
    const QString path = dir.filePath("big.mp3");
    ASSERT_TRUE(writeFile(path, id3v2Tag(4096) + body + id3v1Tag()));
    EXPECT_TRUE(StripTags(path, Id3v2Tag));
    // EXPECT_TRUE on == avoids printing both multi-megabyte arrays if the check fails.
    EXPECT_TRUE(readFile(path) == body + id3v1Tag());
}

TEST(OutputFiles, MoveToRecycleBinPutsTheFileIntoTheTrash)
{
    QTemporaryDir dir;
    // Points the trash at the temporary folder, so the test never touches the user's real trash.
    // The old value is put back at the end.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    QDir().mkpath(dir.filePath("data"));
    const QString path = dir.filePath("old output.mp3");
    ASSERT_TRUE(writeFile(path, "music"));

    // The call gives 1 when the file was moved, and 0 once there is no file left to move.
    EXPECT_EQ(MoveToRecycleBin(path), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(readFile(dir.filePath("data/Trash/files/old output.mp3")), QByteArray("music"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("data/Trash/info/old output.mp3.trashinfo")));
    EXPECT_EQ(MoveToRecycleBin(path), 0); // gone already

    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}
