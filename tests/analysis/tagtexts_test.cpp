#include "analysis/tagtexts.h"

#include "mpegbytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mpegbytes;

namespace {

TagTexts read(const QByteArray &bytes)
{
    MemorySource source(bytes);
    return ReadTagTexts(source);
}

// A file of a tag followed by a little audio.
QByteArray withAudio(const QByteArray &tag)
{
    return tag + layer3Frames(3);
}

QByteArray latin1(const char *text)
{
    return QByteArray(text);
}

} // namespace

TEST(TagTexts, TextEncodings)
{
    const QString text = QStringLiteral("Süß ≠ Straße");
    struct Case
    {
        const char *name;
        int encoding;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"ISO-8859-1", 0, QStringLiteral("Café Noël").toLatin1(), QStringLiteral("Café Noël")},
        {"UTF-16 little-endian mark", 1, utf16(text, true, true), text},
        {"UTF-16 big-endian mark", 1, utf16(text, false, true), text},
        {"UTF-16 without a mark is big-endian", 1, QByteArray("\0\0", 2) + utf16(text, false, false), text},
        {"UTF-16 big-endian", 2, utf16(text, false, false), text},
        {"UTF-8", 3, text.toUtf8(), text},
        {"unknown encodings read as UTF-16 little-endian", 7, utf16(text, true, false), text},
        {"ends at a NUL", 0, QByteArray("Title\0Junk", 10), QStringLiteral("Title")},
        {"UTF-16 ends at a NUL unit", 2, utf16(QStringLiteral("Ab"), false, false) + QByteArray(2, 0)
                                             + utf16(QStringLiteral("Junk"), false, false),
         QStringLiteral("Ab")},
        {"UTF-8 ends at a NUL", 3, QByteArray("Ab\0cd", 5), QStringLiteral("Ab")},
        {"odd UTF-16 byte count drops the half unit", 2, utf16(QStringLiteral("Ab"), false, false) + 'x',
         QStringLiteral("Ab")},
        {"a mark alone", 1, QByteArray("\xFF\xFE", 2), QString()},
        {"a single byte is no text", 0, QByteArray("A"), QString()},
        {"a single NUL", 0, QByteArray(1, 0), QString()},
        {"surrounding spaces removed", 0, latin1("  Spaced  "), QStringLiteral("Spaced")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = id3v2TextFrame(3, "TIT2", c.encoding, c.bytes)
                                + id3v2TextFrame(3, "TPE1", 0, "Artist") + id3v2TextFrame(3, "TALB", 0, "Album");
        const TagTexts tags = read(withAudio(id3v2Tag(3, body)));
        EXPECT_EQ(tags.title, c.expected);
        // The frames behind every title are still read.
        EXPECT_EQ(tags.artist, QStringLiteral("Artist"));
        EXPECT_EQ(tags.album, QStringLiteral("Album"));
        EXPECT_TRUE(tags.anyTag);
    }
}

TEST(TagTexts, TagVersions)
{
    const QByteArray longTitle(299, 'T'); // a version 2 frame of 300 bytes
    struct Case
    {
        const char *name;
        int major;
        QByteArray body;
        TagTexts expected;
    };
    const Case cases[] = {
        {"version 2", 2,
         id3v2TextFrame(2, "TT2", 0, "Title") + id3v2TextFrame(2, "TP1", 0, "Artist")
             + id3v2TextFrame(2, "TAL", 0, "Album"),
         {"Title", "Artist", "Album", true}},
        {"version 2 frame of 300 bytes", 2, id3v2TextFrame(2, "TT2", 0, longTitle),
         {QString::fromLatin1(longTitle), "", "", true}},
        {"version 3", 3,
         id3v2TextFrame(3, "TALB", 1, utf16(QStringLiteral("Album"), true, true))
             + id3v2TextFrame(3, "TIT2", 0, "Title") + id3v2TextFrame(3, "TPE1", 3, "Artist"),
         {"Title", "Artist", "Album", true}},
        {"version 4", 4,
         id3v2TextFrame(4, "TIT2", 3, "Title") + id3v2TextFrame(4, "TPE1", 3, "Artist")
             + id3v2TextFrame(4, "TALB", 3, "Album"),
         {"Title", "Artist", "Album", true}},
        {"version 4 ids are not read in version 2", 2, id3v2TextFrame(2, "TIT", 0, "Title"), {"", "", "", true}},
        {"version 2 ids are not read in version 3", 3, id3v2TextFrame(3, "TT2 ", 0, "Title"), {"", "", "", true}},
        {"a later frame replaces an earlier one", 3,
         id3v2TextFrame(3, "TIT2", 0, "First") + id3v2TextFrame(3, "TIT2", 0, "Second"),
         {"Second", "", "", true}},
        {"version 5 is not read", 5, id3v2TextFrame(4, "TIT2", 0, "Title"), {"", "", "", false}},
        {"version 1 is not read", 1, id3v2TextFrame(3, "TIT2", 0, "Title"), {"", "", "", false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(withAudio(id3v2Tag(c.major, c.body))), c.expected);
    }
}

TEST(TagTexts, FrameWalk)
{
    // A 20000-byte picture in front does not hide the text frames behind it. Its synchsafe size
    // bytes 00 01 1C 20 would mean 72736 if read as big-endian and end the walk.
    const QByteArray picture = id3v2Frame(4, "APIC", QByteArray(20000, '\x7F'));
    const QByteArray texts =
        id3v2TextFrame(4, "TIT2", 0, "Title") + id3v2TextFrame(4, "TPE1", 0, "Artist") + id3v2TextFrame(4, "TALB", 0, "Album");
    EXPECT_EQ(read(withAudio(id3v2Tag(4, picture + texts))), (TagTexts{"Title", "Artist", "Album", true}));

    // Without padding the last frame ends exactly at the tag's end and is still read.
    const QByteArray noPadding = id3v2TextFrame(3, "TIT2", 0, "Title") + id3v2TextFrame(3, "TALB", 0, "Album");
    EXPECT_EQ(read(withAudio(id3v2Tag(3, noPadding))).album, QStringLiteral("Album"));

    // Padding ends the walk: text behind it is not a frame.
    const QByteArray padded = id3v2TextFrame(3, "TIT2", 0, "Title") + QByteArray(100, 0)
                              + id3v2TextFrame(3, "TALB", 0, "Album");
    EXPECT_EQ(read(withAudio(id3v2Tag(3, padded))), (TagTexts{"Title", "", "", true}));

    // A frame whose size runs past the tag ends the walk with what was found before it.
    QByteArray oversized = id3v2TextFrame(3, "TIT2", 0, "Title") + id3v2TextFrame(3, "TALB", 0, "Album");
    const QByteArray tag = id3v2Tag(3, oversized);
    QByteArray broken = tag;
    const int albumSize = 10 + 10 + int(std::strlen("Title")) + 1 + 4 + 3; // offset of TALB's last size byte
    broken[albumSize] = char(0x7F);
    EXPECT_EQ(read(withAudio(broken)), (TagTexts{"Title", "", "", true}));

    // The walk stops once all three texts are known: a damaged frame behind them is not reached.
    const QByteArray complete = texts + QByteArray("TIT2\xFF\xFF\xFF\xFF\0\0", 10);
    EXPECT_EQ(read(withAudio(id3v2Tag(4, complete))), (TagTexts{"Title", "Artist", "Album", true}));
}

TEST(TagTexts, Id3v1)
{
    struct Case
    {
        const char *name;
        QByteArray tag;
        TagTexts expected;
    };
    const Case cases[] = {
        {"NUL-padded", id3v1Tag("Title", "Artist", "Album", '\0'), {"Title", "Artist", "Album", true}},
        {"space-padded", id3v1Tag("Title", "Artist", "Album", ' '), {"Title", "Artist", "Album", true}},
        {"full fields", id3v1Tag(QByteArray(30, 'a'), QByteArray(30, 'b'), QByteArray(30, 'c')),
         {QString(30, 'a'), QString(30, 'b'), QString(30, 'c'), true}},
        {"text behind a NUL is ignored", id3v1Tag(QByteArray("Ti\0tle", 6), "A", "B"), {"Ti", "A", "B", true}},
        {"UTF-8 fields", id3v1Tag(QStringLiteral("Straße").toUtf8(), "A", "B"), {QStringLiteral("Straße"), "A", "B", true}},
        {"ISO-8859-1 fields", id3v1Tag(QStringLiteral("Café").toLatin1(), "A", "B"), {QStringLiteral("Café"), "A", "B", true}},
        // A UTF-8 text cut inside a character by the 30-byte field loses that character only.
        {"UTF-8 cut at the field end", id3v1Tag(QByteArray(27, 'x') + QStringLiteral("éé").toUtf8(), "A", "B"),
         {QString(27, 'x') + QStringLiteral("é"), "A", "B", true}},
        {"lower-case tag is no tag", "tag" + id3v1Tag("Title", "A", "B").mid(3), {"", "", "", false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(layer3Frames(3) + c.tag), c.expected);
    }

    // Exactly 128 bytes are enough; a file shorter than a tag is never read for one.
    EXPECT_EQ(read(id3v1Tag("Title", "A", "B")).title, QStringLiteral("Title"));
    EXPECT_EQ(read(id3v1Tag("Title", "A", "B").left(127)), TagTexts());
}

TEST(TagTexts, Id3v2TextWinsUnlessEmpty)
{
    struct Case
    {
        const char *name;
        QByteArray v2Title;
        QByteArray v1Title;
        char v1Pad;
        QString expected;
    };
    const Case cases[] = {
        {"a longer ID3v1 text does not win", "Song", "Song (Remix)", '\0', "Song"},
        {"equal lengths keep ID3v2", "Song A", "Song B", '\0', "Song A"},
        {"longer ID3v2 wins", "A long song title", "A long", '\0', "A long song title"},
        {"ID3v1 only", "", "Only v1", '\0', "Only v1"},
        {"ID3v2 of spaces only", "   ", "Only v1", '\0', "Only v1"},
        // Padding spaces do not make an ID3v1 text longer.
        {"space padding does not count", "Song A", "Song B", ' ', "Song A"},
        {"ID3v2 text of 30 characters beats padded ID3v1", QByteArray(31, 'v'), "short", ' ', QString(31, 'v')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file;
        if (!c.v2Title.isEmpty())
            file = id3v2Tag(3, id3v2TextFrame(3, "TIT2", 0, c.v2Title));
        file += layer3Frames(3) + id3v1Tag(c.v1Title, "", "", c.v1Pad);
        EXPECT_EQ(read(file).title, c.expected);
    }

    // A title written with characters that ID3v1 cannot hold, substituted and space padded there,
    // keeps the ID3v2 text.
    const QString cyrillic = QStringLiteral("Беспечный ангел");
    const QByteArray file = id3v2Tag(3, id3v2TextFrame(3, "TIT2", 1, utf16(cyrillic, true, true))) + layer3Frames(3)
                            + id3v1Tag(QByteArray(15, '?'), "", "", ' ');
    EXPECT_EQ(read(file).title, cyrillic);

    // A Korean title beside the EUC-KR bytes of the ID3v1 tag, which read as Latin-1 give a
    // longer text of the wrong letters.
    const QString korean = QStringLiteral("사랑");
    const QByteArray eucKr("\xBB\xE7\xB6\xFB", 4);
    const QByteArray both = id3v2Tag(3, id3v2TextFrame(3, "TIT2", 1, utf16(korean, true, true))) + layer3Frames(3)
                            + id3v1Tag(eucKr, "", "", '\0');
    EXPECT_EQ(read(both).title, korean);
}

TEST(TagTexts, ExtendedHeaderIsPassedOver)
{
    const QByteArray frames = id3v2TextFrame(4, "TIT2", 3, "Title") + id3v2TextFrame(4, "TPE1", 3, "Artist");
    // Version 4: the synchsafe size counts the extended header's own bytes (here 6).
    const QByteArray v4 = QByteArray("\0\0\0\x06\x01\0", 6);
    // Version 3: the size leaves out its own four bytes (here 6 more: flags and padding size).
    const QByteArray v3 = QByteArray("\0\0\0\x06\0\0\0\0\0\0", 10);
    const QByteArray v3frames = id3v2TextFrame(3, "TIT2", 0, "Title") + id3v2TextFrame(3, "TPE1", 0, "Artist");
    for (const QByteArray &tag : {id3v2Tag(4, v4 + frames), id3v2Tag(3, v3 + v3frames)}) {
        QByteArray flagged = tag;
        flagged[5] = char(0x40);
        const TagTexts texts = read(withAudio(flagged));
        EXPECT_EQ(texts.title, QStringLiteral("Title"));
        EXPECT_EQ(texts.artist, QStringLiteral("Artist"));
    }
}

TEST(TagTexts, HostileTags)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString title;
    };
    const QByteArray title = id3v2TextFrame(3, "TIT2", 0, "Title");
    const Case cases[] = {
        // Frames that lie within the file are read even when the tag claims more.
        {"tag size beyond the file", QByteArray("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + title, "Title"},
        {"text frame beyond the file", QByteArray("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + QByteArray("TIT2\x10\0\0\0\0\0\0", 11), ""},
        {"frame header cut off", QByteArray("ID3\x03\0\0\0\0\0\x7F", 10) + QByteArray("TIT2\0\0", 6), ""},
        {"tag header cut off", QByteArray("ID3\x03\0\0", 6), ""},
        {"negative size", QByteArray("ID3\x03\0\0\0\0\x01\0", 10) + QByteArray("TIT2\xFF\0\0\x05\0\0\0abcd", 15), ""},
        {"empty", QByteArray(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TagTexts tags = read(c.bytes);
        EXPECT_EQ(tags.title, c.title);
        EXPECT_TRUE(tags.artist.isEmpty());
    }
}

TEST(TagTexts, FromAPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(withAudio(id3v2Tag(3, id3v2TextFrame(3, "TIT2", 0, "Title"))) + id3v1Tag("", "Artist", "Album"));
    out.close();
    EXPECT_EQ(ReadTagTexts(path), (TagTexts{"Title", "Artist", "Album", true}));
    EXPECT_EQ(ReadTagTexts(dir.filePath(QStringLiteral("missing.mp3"))), TagTexts());
}
