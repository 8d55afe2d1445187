/*
 * Tests the Presets file: a settings header, one start-preset byte, then one record per stored
 * preset after the built-in preset 0. Records are assembled byte by byte with Bytes. That lets the
 * tests pin the layout and the exact bytes written back. It also pins the migration of older
 * releases and the handling of cut, foreign or oversized input. In every case here preset 0 comes
 * from the defaults and is not stored. An unusable file yields the six built-in presets.
 */
#include "settings/presetoperations.h"
#include "settings/settingsstream.h"
#include "settingsbytes.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace settingsbytes;

namespace {

PresetDefaults defaults()
{
    PresetDefaults d;
    d.names = {"Standard", "Best", "High", "Medium", "Small", "Speech"};
    d.desktopFolder = QStringLiteral("/home/u/Desktop/");
    return d;
}

// One stored record, in the fields the test writes in file order.
struct Record
{
    int number;
    QString name;
    std::vector<int> leading;  // 7 bytes
    QString folder;
    std::vector<int> trailing; // 16 bytes (15 in files before release 2.10)
};

// A record is the four marker bytes and the number as one byte. Then come the name line, seven
// single-byte settings, the output folder line and the trailing single-byte settings.
QByteArray recordBytes(const Record &r)
{
    Bytes b;
    b.marker().i8(r.number).line(r.name);
    for (int v : r.leading)
        b.i8(v);
    b.line(r.folder);
    for (int v : r.trailing)
        b.i8(v);
    return b.bytes();
}

// Fills the seven leading and sixteen trailing fields through the member-pointer tables in file
// order, so expected settings can be written as the same lists as a record.
EncoderSettings settingsOf(const std::vector<int> &leading, const QString &folder, const std::vector<int> &trailing)
{
    EncoderSettings s;
    for (int i = 0; i < 7; ++i)
        s.*LeadingSettingsFields[i] = qint8(leading[i]);
    s.outputFolder = folder;
    for (int i = 0; i < 16; ++i)
        s.*TrailingSettingsFields[i] = qint8(trailing[i]);
    return s;
}

// readPresets takes a device, so the bytes are read from a buffer over a local copy.
PresetStore read(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readPresets(buffer, abcHeader(), defaults());
}

PresetStore builtIns()
{
    return read(QByteArray());
}

// Loud carries a non-ASCII name and Quiet an empty folder, so the round trip covers both kinds of
// line.
const Record Loud{1, QStringLiteral("Laut \u00e4"), {0, 12, 1, 2, 1, 8, 1}, QStringLiteral("/music/out/"),
                  {0, 1, 1, 1, 0, 1, 90, 3, 1, 14, 4, 9, 1, 0, 0, 0}};
const Record Quiet{2, QStringLiteral("Quiet"), {2, 3, 0, 0, 0, 0, 2}, QString(),
                   {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}};

TEST(Presets, BuiltInPresetsWhenTheFileIsUnusable)
{
    const PresetStore store = builtIns();
    ASSERT_EQ(store.presets.size(), 6);
    EXPECT_EQ(store.startPreset, 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(store.presets[i].number, i);
        EXPECT_EQ(store.presets[i].name, defaults().names[i]);
        // Every built-in preset writes into "output/" under the desktop folder. Since preset 0
        // equals DefaultEncoderSettings for the desktop folder, that function appends "output/" as
        // well.
        EXPECT_EQ(store.presets[i].settings.outputFolder, QStringLiteral("/home/u/Desktop/output/"));
        EXPECT_EQ(ValidateSettings(store.presets[i].settings, true), SettingsValid) << i;
    }
    EXPECT_EQ(store.presets[0].settings, DefaultEncoderSettings(QStringLiteral("/home/u/Desktop/")));
    EXPECT_EQ(store.presets[4].settings,
              settingsOf({2, 3, 1, 1, 1, 6, 0}, "/home/u/Desktop/output/", {1, 1, 0, 0, 1, 1, 75, 3, 0, 10, 1, 8, 0, 1, 1, 1}));
    EXPECT_EQ(store.presets[5].settings,
              settingsOf({1, 2, 1, 0, 0, 2, 0}, "/home/u/Desktop/output/", {1, 1, 0, 0, 1, 0, 15, 2, 0, 5, 1, 2, 0, 1, 1, 1}));

    // A newer version, a first marker of 2 or a foreign identifier makes the whole file unusable,
    // records included. The result then equals the built-ins exactly.
    for (const QByteArray &bad : {header(2.60f) + QByteArray(1, 3) + recordBytes(Loud),
                                  header(2.53f, 2) + QByteArray(1, 3) + recordBytes(Loud),
                                  QByteArray("ABD\n") + header().mid(4) + QByteArray(1, 3)}) {
        EXPECT_EQ(read(bad), store) << bad.toHex().toStdString();
    }
}

TEST(Presets, ReadsRecordsAndWritesTheSameBytes)
{
    const QByteArray file = header() + QByteArray(1, 2) + recordBytes(Loud) + recordBytes(Quiet);
    const PresetStore store = read(file);
    EXPECT_EQ(store.startPreset, 2);
    ASSERT_EQ(store.presets.size(), 3);
    EXPECT_EQ(store.presets[0], builtIns().presets[0]);
    EXPECT_EQ(store.presets[1].number, 1);
    EXPECT_EQ(store.presets[1].name, Loud.name);
    EXPECT_EQ(store.presets[1].settings, settingsOf(Loud.leading, Loud.folder, Loud.trailing));
    EXPECT_EQ(store.presets[2].settings, settingsOf(Quiet.leading, Quiet.folder, Quiet.trailing));
    // Writing the store back must reproduce every byte; comparing as spaced hex shows where a
    // mismatch starts.
    EXPECT_EQ(presetsBytes(store, abcHeader()).toHex(' '), file.toHex(' '));
}

TEST(Presets, HeaderWithoutRecordsHoldsOnlyPresetZero)
{
    // A file that ends after the start byte keeps the stored start preset, 4, even though no
    // preset 4 exists.
    const PresetStore store = read(header() + QByteArray(1, 4));
    ASSERT_EQ(store.presets.size(), 1);
    EXPECT_EQ(store.startPreset, 4);
    EXPECT_EQ(read(header()).presets.size(), 1) << "even the start preset may be missing";
}

TEST(Presets, OlderReleasesAreMigrated)
{
    struct Case
    {
        const char *name;
        float version;
        Record stored;
        std::vector<int> leading;
        std::vector<int> trailing;
    };
    // trailing15 lacks the value at trailing position 10 that files from 2.10 on carry; reading
    // such a file inserts 1 there.
    const std::vector<int> trailing16 = {1, 1, 0, 0, 1, 0, 70, 6, 0, 12, 3, 6, 0, 1, 1, 1};
    const std::vector<int> trailing15 = {1, 1, 0, 0, 1, 0, 70, 6, 0, 12, 6, 0, 1, 1, 1};
    // For files older than 2.40, leading value 1 rises by one when leading value 0 is 0 and it is
    // 6 or more. Trailing values 7 and 9 rise by one from 6 up. So 6 becomes 7, 12 becomes 13 and
    // 15 becomes 16, while 5 stays. Files of 2.40 are read as stored.
    const Case cases[] = {
        {"2.30 constant row 6 becomes 7", 2.30f, {1, "a", {0, 6, 0, 1, 0, 7, 0}, "/o/", trailing16},
         {0, 7, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 7, 0, 13, 3, 6, 0, 1, 1, 1}},
        {"2.30 constant row 5 stays", 2.30f, {1, "a", {0, 5, 0, 1, 0, 7, 0}, "/o/", trailing16},
         {0, 5, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 7, 0, 13, 3, 6, 0, 1, 1, 1}},
        {"2.30 variable row is never shifted", 2.30f, {1, "a", {2, 8, 0, 1, 0, 7, 0}, "/o/", trailing16},
         {2, 8, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 7, 0, 13, 3, 6, 0, 1, 1, 1}},
        {"2.30 limits of 5 stay", 2.30f, {1, "a", {0, 2, 0, 1, 0, 7, 0}, "/o/", {1, 1, 0, 0, 1, 0, 70, 5, 0, 5, 3, 6, 0, 1, 1, 1}},
         {0, 2, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 5, 0, 5, 3, 6, 0, 1, 1, 1}},
        {"2.40 is read as stored", 2.40f, {1, "a", {0, 6, 0, 1, 0, 7, 0}, "/o/", trailing16},
         {0, 6, 0, 1, 0, 7, 0}, trailing16},
        {"2.00 has no priority and is shifted", 2.00f, {1, "a", {0, 15, 0, 1, 0, 7, 0}, "/o/", trailing15},
         {0, 16, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 7, 0, 13, 1, 6, 0, 1, 1, 1}},
        {"2.04 has no priority either", 2.04f, {1, "a", {1, 6, 0, 1, 0, 7, 0}, "/o/", trailing15},
         {1, 6, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 7, 0, 13, 1, 6, 0, 1, 1, 1}},
        {"2.10 has the priority", 2.10f, {1, "a", {1, 6, 0, 1, 0, 7, 0}, "/o/", trailing16},
         {1, 6, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 7, 0, 13, 3, 6, 0, 1, 1, 1}},
        {"a shifted 127 wraps like the byte", 2.30f, {1, "a", {0, 127, 0, 1, 0, 7, 0}, "/o/", trailing16},
         {0, -128, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 7, 0, 13, 3, 6, 0, 1, 1, 1}},
    };
    // Each case is stored as both record 1 and record 2, to show that the migration reaches every
    // record and leaves the start byte alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record second = c.stored;
        second.number = 2;
        const PresetStore store = read(header(c.version) + QByteArray(1, 1) + recordBytes(c.stored) + recordBytes(second));
        ASSERT_EQ(store.presets.size(), 3);
        EXPECT_EQ(store.startPreset, 1);
        for (int k : {1, 2}) {
            EXPECT_EQ(store.presets[k].number, k);
            EXPECT_EQ(store.presets[k].settings, settingsOf(c.leading, "/o/", c.trailing));
        }
    }
}

TEST(Presets, TruncatedAndHostileFiles)
{
    const QByteArray whole = header() + QByteArray(1, 1) + recordBytes(Loud) + recordBytes(Quiet);
    // Starting the search at offset 20 finds the marker of the second record, from which the cuts
    // below are counted.
    const int secondRecord = int(whole.indexOf(QByteArray::fromHex("edfe0000"), 20));
    // Cut inside the second record's marker: the list ends after the first record.
    EXPECT_EQ(read(whole.left(secondRecord + 2)).presets.size(), 2);
    // Cut anywhere inside the second record: it stays listed under what was read, but zeros never
    // complete it (they would make a valid constant 8 kbps preset without tags): applying it applies
    // preset 0, also after the list has been saved and read again.
    const PresetStore cut = read(whole.left(secondRecord + 4 + 1 + 3));
    ASSERT_EQ(cut.presets.size(), 3);
    EXPECT_EQ(cut.presets[2].name, QStringLiteral("Qui"));
    for (int size = secondRecord + 4; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        const PresetStore store = read(whole.left(size));
        ASSERT_EQ(store.presets.size(), 3);
        EncoderSettings current;
        // The cut record is listed but never valid, so selecting it applies preset 0.
        EXPECT_EQ(selectPreset(store.presets, 2, current), 0);
        EXPECT_EQ(current, builtIns().presets[0].settings);
        EXPECT_EQ(selectPreset(store.presets, 1, current), 1) << "the whole record before it stays usable";
        // Cut before its number, the record reads as number 0, which is never saved.
        const PresetStore saved = read(presetsBytes(store, abcHeader()));
        // Only the cut right after the marker leaves the number unread. That record reads as 0,
        // drops out when saved, and leaves two presets.
        ASSERT_EQ(saved.presets.size(), size == secondRecord + 4 ? 2 : 3);
        EXPECT_EQ(selectPreset(saved.presets, 2, current), 0);
    }
    EncoderSettings current;
    // Uncut, the same record is valid and applied as itself.
    EXPECT_EQ(selectPreset(read(whole).presets, 2, current), 2);

    // Every prefix, the empty one included, still begins with the built-in preset 0.
    for (int size = 0; size <= whole.size(); ++size) {
        const PresetStore store = read(whole.left(size));
        ASSERT_FALSE(store.presets.isEmpty());
        EXPECT_EQ(store.presets[0], builtIns().presets[0]);
    }

    // A marker that is not the record marker ends the list.
    EXPECT_EQ(read(header() + QByteArray(1, 0) + QByteArray::fromHex("edfe0001") + recordBytes(Loud).mid(4)).presets.size(), 1);
    // A name longer than any line the program writes: read no further than the limit, the record is
    // out of range and the last one read.
    Record longName = Quiet;
    longName.name = QString(10000, QLatin1Char('n')); // the file itself is within the limit
    // With 10000 name bytes, Loud behind the long record is never reached. The list holds preset 0
    // and the cut record, whose name is exactly MaxSettingsLineBytes long.
    const PresetStore big = read(header() + QByteArray(1, 0) + recordBytes(longName) + recordBytes(Loud));
    ASSERT_EQ(big.presets.size(), 2);
    EXPECT_EQ(big.presets[1].name.size(), MaxSettingsLineBytes);
    EXPECT_EQ(selectPreset(big.presets, 1, current), 0);
    // Names with CR LF.
    QByteArray crlf = header() + QByteArray(1, 0) + recordBytes(Quiet);
    // The CR before the LF is dropped, so the record reads the same as with LF alone.
    crlf.replace(QByteArray("Quiet\n"), QByteArray("Quiet\r\n"));
    EXPECT_EQ(read(crlf).presets[1], read(header() + QByteArray(1, 0) + recordBytes(Quiet)).presets[1]);
}

TEST(Presets, TextsThatWouldBreakTheLayoutAreStoredWithoutLineEnds)
{
    PresetStore store = builtIns();
    // In C++ "\0x" is a zero character followed by x, so the name holds LF, CR and NUL. All three
    // are left out when writing, which gives "twolinesx", and the other presets come back
    // unchanged.
    store.presets[1].name = QStringLiteral("two\nlines\r\0x");
    store.presets[1].settings.outputFolder = QStringLiteral("/a\nb/");
    const PresetStore back = read(presetsBytes(store, abcHeader()));
    ASSERT_EQ(back.presets.size(), 6);
    EXPECT_EQ(back.presets[1].name, QStringLiteral("twolinesx"));
    EXPECT_EQ(back.presets[1].settings.outputFolder, QStringLiteral("/ab/"));
    EXPECT_EQ(back.presets[2], store.presets[2]);
}

TEST(Presets, FileRoundTripAndRestore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Presets"));
    // A missing file reads as the built-ins.
    EXPECT_EQ(loadPresets(path, abcHeader(), defaults()), builtIns());

    PresetStore store = builtIns();
    ASSERT_TRUE(deletePreset(store, 2));
    chooseStartPreset(store, 3);
    ASSERT_TRUE(savePresets(path, store, abcHeader()));
    EXPECT_EQ(loadPresets(path, abcHeader(), defaults()), store);
    // After deleting one of six presets five remain, but only four records are stored because
    // preset 0 is not written.
    EXPECT_EQ(testsupport::readFile(path).count(QByteArray::fromHex("edfe0000")), 4) << "four records stored";

    // Restoring deletes the file and returns the built-ins.
    EXPECT_EQ(restoreDefaultPresets(path, abcHeader(), defaults()), builtIns());
    EXPECT_FALSE(QFile::exists(path)) << "written again only by a later save";
    // Saving does not create the missing folder and reports failure.
    EXPECT_FALSE(savePresets(dir.filePath(QStringLiteral("missing/Presets")), store, abcHeader()));
}

} // namespace
