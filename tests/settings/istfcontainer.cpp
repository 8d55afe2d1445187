/*
 * Exercises the ISTF text container: Scramble and Unscramble with a key made by BuildScrambleKey,
 * and WriteIstfContainer and ReadIstfContainer with their scrambled and compressed flags. The
 * helpers build containers by hand. record() wraps UTF-16LE bytes in a 0xFF marker and a
 * little-endian 16-bit byte count. container() prepends a 16-byte header: magic, version, a zero
 * byte, the two flag bytes, then the stored payload size and the text size as little-endian 32-bit
 * values. Hand-made containers are never scrambled, so those tests pass an empty key.
 * ReadIstfContainer fills a table of the requested length and returns 1 or 0.
 */
#include "platform/istf.h"

#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The key is built from an image of one repeated byte and is shared by writer and reader in the
// round-trip tests.
const QByteArray testKey = BuildScrambleKey(QByteArray(istf::KeyLength, '\x5a'));

// Each text contains non-ASCII characters, one of them outside Latin-1, so the UTF-16 records hold
// more than ASCII.
QStringList numberedTexts(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QStringLiteral("Text %1 ä€").arg(i));
    return texts;
}

QByteArray record(QByteArrayView utf16le)
{
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(char(utf16le.size() & 0xFF));
    bytes.append(char(utf16le.size() >> 8));
    bytes.append(utf16le.data(), utf16le.size());
    return bytes;
}

// A container with a hand-made header around the given payload.
QByteArray container(const QByteArray &payload, quint32 textSize, quint8 scrambled = 0,
                     quint8 compressed = 0, QByteArray magic = "ISTF", quint8 version = 1,
                     qint64 storedSize = -1)
{
    // The magic is used as given, so a test can pass a wrong one.
    QByteArray bytes = magic;
    bytes.append(char(version));
    bytes.append(char(0));
    bytes.append(char(scrambled));
    bytes.append(char(compressed));
    char sizes[8];
    // A storedSize of -1 means the real payload length. Any other value is written as is, letting
    // a test claim a size that does not match the payload.
    qToLittleEndian<quint32>(storedSize < 0 ? quint32(payload.size()) : quint32(storedSize),
                             sizes);
    qToLittleEndian<quint32>(textSize, sizes + 4);
    bytes.append(sizes, 8);
    bytes.append(payload);
    return bytes;
}

// Builds an unscrambled, uncompressed container whose text size equals the length of the record
// area.
QByteArray plainContainer(const QByteArray &area)
{
    return container(area, quint32(area.size()));
}

} // namespace

TEST(IstfScramble, RoundTripsForBuffersShorterAndLongerThanTheKey)
{
    // The keys include a one-byte key and an empty one, and Unscramble must invert Scramble for
    // each key and size.
    for (const QByteArray &key : {testKey, QByteArray("k"), QByteArray()}) {
        for (int size : {0, 1, 893, 894, 895, 5000}) {
            QByteArray original(size, Qt::Uninitialized);
            // A varying byte pattern is used, so that a scramble leaving bytes unchanged would be
            // noticed.
            for (int i = 0; i < size; ++i)
                original[i] = char(i * 7 + 3);
            QByteArray buffer = original;
            Scramble(buffer, key);
            if (size > 0) {
                EXPECT_NE(buffer, original) << "size " << size;
            }
            Unscramble(buffer, key);
            EXPECT_EQ(buffer, original) << "size " << size << ", key length " << key.size();
        }
    }
}

TEST(IstfScramble, DependsOnPositionAndKey)
{
    // With an all-zero key only the position term is left: equal bytes must still differ.
    QByteArray zeros(300, '\0');
    Scramble(zeros, QByteArray(894, '\0'));
    EXPECT_GT(QSet<char>(zeros.begin(), zeros.end()).size(), 100);

    // BuildScrambleKey gives both keys the same leading key text (see the next test), so only the
    // bytes from KeyTextLength on are compared, where the two images differ.
    QByteArray a(64, 'x'), b(64, 'x');
    Scramble(a, testKey);
    Scramble(b, BuildScrambleKey(QByteArray(istf::KeyLength, '\x11')));
    EXPECT_NE(a.mid(istf::KeyTextLength), b.mid(istf::KeyTextLength));
}

TEST(IstfScramble, KeyIsTheImageWithItsFirstBytesReplacedByTheKeyText)
{
    QByteArray image(istf::KeyLength, Qt::Uninitialized);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i);
    const QByteArray key = BuildScrambleKey(image);
    ASSERT_EQ(key.size(), istf::KeyLength);
    // The first 20 bytes become a fixed text whatever the image holds, and the rest of the image
    // is kept unchanged.
    EXPECT_EQ(key.left(20), QByteArray("SonivexTextTables-01"));
    EXPECT_EQ(key.mid(20), image.mid(20));
}

TEST(IstfContainer, EveryFlagCombinationReadsBack)
{
    const QStringList texts = numberedTexts(299);
    for (bool scrambled : {false, true}) {
        for (bool compressed : {false, true}) {
            const QByteArray bytes = WriteIstfContainer(texts, testKey, {scrambled, compressed});
            ASSERT_FALSE(bytes.isEmpty());
            // Byte 6 holds the scrambled flag and byte 7 the compressed flag, each written as 0 or
            // 1.
            EXPECT_EQ(quint8(bytes[6]), scrambled ? 1 : 0);
            EXPECT_EQ(quint8(bytes[7]), compressed ? 1 : 0);
            QStringList table;
            EXPECT_EQ(ReadIstfContainer(bytes, testKey, table, 299), 1)
                << "scrambled " << scrambled << ", compressed " << compressed;
            EXPECT_EQ(table, texts);
        }
    }
}

TEST(IstfContainer, RecordCountDecidesTheResult)
{
    struct Case
    {
        int records;
        int expected;
    };
    // Fewer records than the 299 requested gives 0; the exact count or more gives 1, and records
    // beyond the count are ignored.
    for (const Case &c : {Case{298, 0}, Case{299, 1}, Case{300, 1}, Case{1, 0}}) {
        const QStringList texts = numberedTexts(c.records);
        QStringList table;
        EXPECT_EQ(ReadIstfContainer(WriteIstfContainer(texts, testKey), testKey, table, 299),
                  c.expected)
            << c.records << " records";
        // The table always has the requested length, even when the read fails.
        ASSERT_EQ(table.size(), 299);
        // Whatever was read stays in the table, and nothing beyond the requested count.
        const int read = std::min(c.records, 299);
        EXPECT_EQ(table.mid(0, read), texts.mid(0, read));
        for (int i = read; i < 299; ++i)
            EXPECT_TRUE(table.at(i).isEmpty()) << c.records << " records, entry " << i;
    }
}

TEST(IstfContainer, ZeroLengthRecordEndsTheWalk)
{
    struct Case
    {
        int emptyAt;
        int expected;
    };
    // In the middle the walk stops short; as the last expected entry it completes the table.
    for (const Case &c : {Case{0, 0}, Case{5, 0}, Case{8, 0}, Case{9, 1}}) {
        QByteArray area;
        // Twelve records are built and ten are requested. An empty record at index 9 is the tenth
        // entry, so the table completes and the result is 1; at 0, 5 or 8 the entries after it
        // stay empty and the result is 0.
        for (int i = 0; i < 12; ++i)
            area += i == c.emptyAt ? record({}) : record(QByteArrayView("a\0b\0", 4));
        QStringList table;
        EXPECT_EQ(ReadIstfContainer(plainContainer(area), {}, table, 10), c.expected)
            << "empty record at " << c.emptyAt;
        EXPECT_EQ(table.at(c.emptyAt), QString());
        if (c.emptyAt > 0) {
            EXPECT_EQ(table.at(c.emptyAt - 1), QStringLiteral("ab"));
        }
        if (c.emptyAt + 1 < 10) {
            EXPECT_EQ(table.at(c.emptyAt + 1), QString());
        }
    }
}

TEST(IstfContainer, RecordTextsAreCutAtNulAndAtTheirLength)
{
    struct Case
    {
        QByteArray utf16le;
        QString expected;
    };
    // A text stops at its first NUL code unit even if the record goes on, and an odd trailing byte
    // is dropped. The bytes AC 20 are read little-endian as U+20AC.
    const Case cases[] = {
        {QByteArray("H\0i\0\0\0x\0", 8), QStringLiteral("Hi")},
        {QByteArray("\0\0x\0", 4), QString()},
        {QByteArray("A\0B", 3), QStringLiteral("A")}, // an odd last byte is no character
        {QByteArray("\xAC\x20=\0", 4), QStringLiteral("€=")},
    };
    for (const Case &c : cases) {
        // A second record follows, so the first record's length, not its NUL, decides where the
        // next record starts.
        QByteArray area = record(c.utf16le) + record(QByteArrayView("z\0", 2));
        QStringList table;
        EXPECT_EQ(ReadIstfContainer(plainContainer(area), {}, table, 2), 1);
        EXPECT_EQ(table.at(0), c.expected);
        EXPECT_EQ(table.at(1), QStringLiteral("z"));
    }
}

TEST(IstfContainer, EmptyTextsSurviveAsLoneNulRecords)
{
    const QStringList texts{"first", "", "", "last"};
    QStringList table;
    EXPECT_EQ(ReadIstfContainer(WriteIstfContainer(texts, testKey), testKey, table, 4), 1);
    EXPECT_EQ(table, texts);
}

TEST(IstfContainer, DamagedRecordAreaEndsTheWalk)
{
    const QByteArray good = record(QByteArrayView("o\0k\0", 4));
    struct Case
    {
        const char *name;
        QByteArray area;
    };
    // Each area holds one good record and then damage where the second of the two requested
    // entries should be; "text size reached" has nothing after the first record. The read returns
    // 0 but keeps the first text in the table.
    const Case cases[] = {
        {"wrong marker", good + QByteArray("\xFE\x02\x00x\0", 5)},
        {"record runs past the end", good + QByteArray("\xFF\x10\x00x\0", 5)},
        {"header cut after the marker", good + QByteArray("\xFF\x02", 2)},
        {"text size reached", good},
    };
    for (const Case &c : cases) {
        QStringList table;
        EXPECT_EQ(ReadIstfContainer(plainContainer(c.area), {}, table, 2), 0) << c.name;
        EXPECT_EQ(table.at(0), QStringLiteral("ok")) << c.name;
    }
}

TEST(IstfContainer, BadHeadersAreRefused)
{
    // BuildIstfRecords gives the record area for three texts, which container() then wraps with
    // altered header fields.
    const QByteArray area = BuildIstfRecords(numberedTexts(3));
    const quint32 size = quint32(area.size());
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Only the first row may load. The others have a wrong magic, a version other than 1, a stored
    // size of 0 or past the payload, or a text size of 3, 0 or 4 GB. An empty input and a header
    // without a payload are refused too.
    const Case cases[] = {
        {"valid (control)", container(area, size)},
        {"magic", container(area, size, 0, 0, "ISTX")},
        {"version 0", container(area, size, 0, 0, "ISTF", 0)},
        {"version 2", container(area, size, 0, 0, "ISTF", 2)},
        {"stored size 0", container(area, size, 0, 0, "ISTF", 1, 0)},
        {"stored size past the end", container(area, size, 0, 0, "ISTF", 1, size + 1)},
        {"stored size 4 GB", container(area, size, 0, 0, "ISTF", 1, 0xFFFFFFFF)},
        {"text size 3", container(area, 3)},
        {"text size 0", container(area, 0)},
        {"text size 4 GB", container(area, 0xFFFFFFFF)},
        {"header only", container({}, size)},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases) {
        QStringList table;
        // The expected result comes from the row's label: 1 only where the name starts with
        // "valid", 0 for every other row.
        EXPECT_EQ(ReadIstfContainer(c.bytes, {}, table, 3), QByteArrayView(c.name).startsWith("valid"))
            << c.name;
    }
}

TEST(IstfContainer, CompressedPayloadMustInflateWithinTheTextSize)
{
    const QStringList texts = numberedTexts(20);
    const QByteArray good = WriteIstfContainer(texts, testKey, {false, true});
    // The text size sits at byte offset 12 of the header.
    const quint32 textSize = qFromLittleEndian<quint32>(good.constData() + 12);
    struct Case
    {
        const char *name;
        quint32 textSize;
        int expected;
    };
    // The text size limits the inflated data. An exact or larger value loads, one byte less fails,
    // and a value too large for this payload to inflate to also fails.
    const Case cases[] = {
        {"exact", textSize, 1},
        {"larger than needed", textSize + 100, 1},
        {"one byte short", textSize - 1, 0},
        {"beyond any zlib ratio", 0x00F00000, 0},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        qToLittleEndian<quint32>(c.textSize, bytes.data() + 12);
        QStringList table;
        EXPECT_EQ(ReadIstfContainer(bytes, {}, table, 20), c.expected) << c.name;
    }

    QByteArray corrupt = good;
    // Flipping bits in the middle byte of the compressed file must make the read fail.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    QStringList table;
    EXPECT_EQ(ReadIstfContainer(corrupt, {}, table, 20), 0);
}

TEST(IstfContainer, WrongKeyFails)
{
    const QByteArray bytes = WriteIstfContainer(numberedTexts(10), testKey);
    QStringList table;
    // A key built from a different image must make the read return 0.
    EXPECT_EQ(ReadIstfContainer(bytes, BuildScrambleKey(QByteArray(894, 'x')), table, 10), 0);
}

TEST(IstfContainer, EveryTruncationFailsCleanly)
{
    for (bool compressed : {false, true}) {
        const QByteArray bytes = WriteIstfContainer(numberedTexts(40), testKey, {true, compressed});
        // Every prefix of the file, from empty up to one byte short, must return 0, and ASSERT
        // stops at the first length that does not.
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            QStringList table;
            ASSERT_EQ(ReadIstfContainer(QByteArrayView(bytes.constData(), length), testKey, table,
                                        40),
                      0)
                << "length " << length << ", compressed " << compressed;
        }
    }
}

TEST(IstfContainer, WriterRefusesTextsTooLongForOneRecord)
{
    // A text of 32767 UTF-16 units is still written; one more unit makes the writer return an
    // empty array.
    EXPECT_FALSE(WriteIstfContainer({QString(32767, u'x')}, testKey).isEmpty());
    EXPECT_TRUE(WriteIstfContainer({QString(32768, u'x')}, testKey).isEmpty());
}
