/*
 * Tests the settings-file header. The writer must produce a fixed byte sequence, and a table of
 * intact and damaged headers runs through both the strict check and the lenient version reader.
 * Float versions map to integer codes, some of which count as older. The header is built from an
 * info table. A folder probe decides whether current settings files sit beside the program.
 */
#include "settings/settingsheader.h"
#include "platform/texttable.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// These are the bytes the writer must produce for abcHeader(). Other cases truncate this sequence
// or append a body to it.
const QByteArray kHeaderAbc = QByteArray::fromHex("4142430a85eb214001" "00");

SettingsFileHeader abcHeader()
{
    InfoTable info;
    // The identifier is taken from index 3 and the version text from index 4, as
    // VersionComesFromTheInfoTable confirms.
    info.entries = {QString(), QStringLiteral("Name"), QString(), QStringLiteral("ABC"),
                    QStringLiteral("2.53")};
    return SettingsFileHeader::fromInfoTable(info);
}

QByteArray versionBytes(float v)
{
    quint32 bits = 0;
    // This copies the float's bits the same way the header stores its version, so cases can build
    // headers with any version.
    std::memcpy(&bits, &v, sizeof bits);
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((bits >> shift) & 0xFF));
    return bytes;
}

TEST(SettingsHeader, WritesTheDocumentedBytes)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeSettingsHeader(buffer, abcHeader()));
    EXPECT_EQ(out.toHex(' '), kHeaderAbc.toHex(' '));
}

struct HeaderCase
{
    const char *name;
    QByteArray bytes;
    bool strict;         // checkSettingsHeader
    float lenient;       // readSettingsHeaderVersion
    qint64 endPosition;  // position after a successful strict check
};

TEST(SettingsHeader, ReadersAcceptOnlyMatchingHeaders)
{
    // This is everything after the identifier line for version 2.53. The cases vary only what
    // comes in front of it.
    const QByteArray tail = versionBytes(2.53f) + QByteArray("\x01\x00", 2);
    const HeaderCase cases[] = {
        {"documented example", kHeaderAbc, true, 2.53f, 10},
        {"example with a body behind it", kHeaderAbc + "body", true, 2.53f, 10},
        {"line ends with CR LF", "ABC\r\n" + tail, true, 2.53f, 11},
        {"line ends with CR", "ABC\r" + tail, true, 2.53f, 10},
        {"line ends with a zero byte", QByteArray("ABC\0", 4) + tail, true, 2.53f, 10},
        {"older version", "ABC\n" + versionBytes(2.40f) + QByteArray("\x01\x00", 2), false, 2.40f, 0},
        {"newer version", "ABC\n" + versionBytes(3.0f) + QByteArray("\x01\x00", 2), false, 3.0f, 0},
        {"first marker is 2", "ABC\n" + versionBytes(2.53f) + QByteArray("\x02\x00", 2), false, 0.0f, 0},
        {"second marker is 1", "ABC\n" + versionBytes(2.53f) + QByteArray("\x01\x01", 2), false, 0.0f, 0},
        {"identifier in other case", "abc\n" + tail, false, 0.0f, 0},
        {"identifier longer", "ABCD\n" + tail, false, 0.0f, 0},
        {"identifier shorter", "AB\n" + tail, false, 0.0f, 0},
        {"identifier without line end", "ABC" + tail, false, 0.0f, 0},
        {"truncated marker", kHeaderAbc.left(9), false, 0.0f, 0},
        {"truncated version", kHeaderAbc.left(6), false, 0.0f, 0},
        {"only the identifier", "ABC", false, 0.0f, 0},
        {"empty file", QByteArray(), false, 0.0f, 0},
        {"endless first line", QByteArray(1 << 20, 'A'), false, 0.0f, 0},
    };
    const SettingsFileHeader header = abcHeader();
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data = c.bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(checkSettingsHeader(buffer, header), c.strict);
        // Position is compared only after a successful check. CR LF ends at 11, one past the 10
        // reached with a single terminator, so the check consumes the whole line ending.
        if (c.strict) {
            EXPECT_EQ(buffer.pos(), c.endPosition);
        }
        // Rewinding lets the lenient reader see the same bytes. It still returns the stored
        // version for older and newer files, such as 2.40 and 3.0. It returns 0 when the markers,
        // identifier or length are wrong.
        buffer.seek(0);
        EXPECT_EQ(readSettingsHeaderVersion(buffer, header), c.lenient);
    }
}

TEST(SettingsHeader, VersionCodes)
{
    // A code is the version times 100, rounded: 2.529 gives 252.9 and so 253. NaN, the infinities
    // and values beyond the int range give -1.
    const struct { float version; int code; } cases[] = {
        {2.53f, 253}, {2.4f, 240}, {2.0f, 200}, {2.52f, 252}, {2.529f, 253}, {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), -1},
        {std::numeric_limits<float>::infinity(), -1},
        {-std::numeric_limits<float>::infinity(), -1},
        {3.0e30f, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(settingsVersionCode(c.version), c.code);
    }
    // Earlier releases' codes are accepted; the current code, gaps and newer codes are not.
    for (int code : {200, 204, 210, 212, 220, 233, 240, 250, 252})
        EXPECT_TRUE(isOlderSettingsVersionCode(code)) << code;
    for (int code : {-1, 0, 199, 205, 209, 213, 221, 234, 241, 249, 253, 254, 300})
        EXPECT_FALSE(isOlderSettingsVersionCode(code)) << code;
}

TEST(SettingsHeader, VersionComesFromTheInfoTable)
{
    EXPECT_EQ(abcHeader().identifier, QStringLiteral("ABC"));
    EXPECT_EQ(versionBytes(abcHeader().version).toHex(), QByteArray("85eb2140"));
    InfoTable broken;
    // A version text that is not a number yields 0.0 instead of an error.
    broken.entries = {QString(), QString(), QString(), QStringLiteral("ABC"), QStringLiteral("two")};
    EXPECT_EQ(SettingsFileHeader::fromInfoTable(broken).version, 0.0f);
}

TEST(SettingsHeader, PortableProbe)
{
    // A correct header with an older version does not make a folder portable, as the case using it
    // shows.
    const QByteArray older = "ABC\n" + versionBytes(2.40f) + QByteArray("\x01\x00", 2);
    const struct
    {
        const char *name;
        QList<QPair<QString, QByteArray>> files;
        bool portable;
    } cases[] = {
        {"nothing beside the program", {}, false},
        {"current Language file", {{"ABC_Language", kHeaderAbc + "\x02"}}, true},
        {"current Presets file", {{"ABC_Presets", kHeaderAbc}}, true},
        {"current Properties file", {{"ABC_Properties", kHeaderAbc}}, true},
        {"bad Language, good Properties", {{"ABC_Language", "junk"}, {"ABC_Properties", kHeaderAbc}}, true},
        {"only an older version", {{"ABC_Properties", older}}, false},
        {"empty file", {{"ABC_Presets", QByteArray()}}, false},
        {"foreign file", {{"ABC_Presets", "hello world"}}, false},
        {"no prefix", {{"Properties", kHeaderAbc}}, false},
        {"other identifier", {{"XYZ_Properties", kHeaderAbc}}, false},
        {"encoder alone", {{"ABC_Encoder.exe", kHeaderAbc}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const auto &file : c.files)
            ASSERT_TRUE(testsupport::writeFile(dir.filePath(file.first), file.second));
        // The folder is passed with a trailing slash. A file counts only with the ABC_ prefix and
        // a current header. One good file suffices even next to a broken one.
        EXPECT_EQ(hasPortableSettings(dir.path() + QLatin1Char('/'), abcHeader()), c.portable);
    }
    // A folder in a settings file's place does not count.
    QTemporaryDir dir;
    // A directory carrying a settings file's exact name must not count.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ABC_Properties")));
    EXPECT_FALSE(hasPortableSettings(dir.path() + QLatin1Char('/'), abcHeader()));
}

} // namespace
