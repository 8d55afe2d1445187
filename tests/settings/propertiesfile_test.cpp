/*
 * Tests the Properties file that keeps the window layout: a header, then a fixed body of window
 * rectangles, column visibility, order and width, two flags and two folder lines. Reading is all
 * or nothing. Any cut, unaccepted header or out-of-range field returns the screen-centred
 * defaults, and fromFile reports that the file was not used. PropertiesFile ties loading, saving
 * and resetting to one path. After a save no other file stays in the folder. Reset removes the
 * file, and a flag set at construction stops all writing.
 */
#include "settings/propertiesfile.h"
#include "settingsbytes.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace settingsbytes;

namespace {

// All defaults and range checks here are computed against this 1920 by 1080 screen.
const QSize Screen(1920, 1080);

// The body fields as a test writes them into a file.
struct Body
{
    int main[4] = {-1200, 40, 800, 600};
    int visible[12] = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1};
    int order[12] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    int width[12] = {151, 120, 100, 999, 70, 125, 50, 80, 0, 65, 65, 60};
    int stayOnTop = 1;
    int maximized = 0;
    QString filesFolder = QStringLiteral("/home/u/M\u00fcsik/");
    QString folderFolder;
    const char *lineEnd = "\n";
    int progress[4] = {32767, -32767, 360, 353};
    int results[4] = {10, 20, 9999, 9999};
};

// The body holds four int16 for the main window, then twelve int8 visibilities, twelve int8 order
// values and twelve int16 widths. Stay-on-top and maximized follow as bytes, then two folder
// lines. It ends with four int16 each for the progress and results windows.
QByteArray bodyBytes(const Body &b)
{
    Bytes out;
    for (int v : b.main)
        out.i16(v);
    for (int v : b.visible)
        out.i8(v);
    for (int v : b.order)
        out.i8(v);
    for (int v : b.width)
        out.i16(v);
    out.i8(b.stayOnTop).i8(b.maximized).line(b.filesFolder, b.lineEnd).line(b.folderFolder, b.lineEnd);
    for (int v : b.progress)
        out.i16(v);
    for (int v : b.results)
        out.i16(v);
    return out.bytes();
}

// The file holds only columns 2 to 13, so file entry i maps to column i + 2 and columns 0 and 1
// keep their defaults.
ProgramOptions expectedFrom(const Body &b)
{
    ProgramOptions o;
    o.mainX = b.main[0];
    o.mainY = b.main[1];
    o.mainWidth = b.main[2];
    o.mainHeight = b.main[3];
    for (int i = 0; i < 12; ++i) {
        o.columnVisible[i + 2] = b.visible[i];
        o.columnOrder[i + 2] = b.order[i];
        o.columnWidth[i + 2] = b.width[i];
    }
    o.stayOnTop = b.stayOnTop;
    o.mainMaximized = b.maximized;
    o.addFilesFolder = b.filesFolder;
    o.addFolderFolder = b.folderFolder;
    o.progressX = b.progress[0];
    o.progressY = b.progress[1];
    o.progressWidth = b.progress[2];
    o.progressHeight = b.progress[3];
    o.resultsX = b.results[0];
    o.resultsY = b.results[1];
    o.resultsWidth = b.results[2];
    o.resultsHeight = b.results[3];
    return o;
}

// fromFile reports whether the returned options came from the bytes or are the defaults.
ProgramOptions read(const QByteArray &bytes, bool *fromFile)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readProperties(buffer, abcHeader(), Screen, fromFile);
}

TEST(PropertiesFile, DefaultsCentreTheWindows)
{
    const ProgramOptions o = DefaultProgramOptions(Screen);
    // These match a 560 by 370 main window: (1920 - 560) / 2 = 680 and (1080 - 370) / 2 = 355.
    EXPECT_EQ(o.mainX, 680);
    EXPECT_EQ(o.mainY, 355);
    EXPECT_EQ(o.progressX, 780);
    EXPECT_EQ(o.progressY, 363);
    EXPECT_EQ(o.resultsX, 727);
    EXPECT_EQ(o.resultsY, 333);
    // A screen smaller than the window: the division truncates toward zero.
    const ProgramOptions small = DefaultProgramOptions(QSize(500, 300));
    // Here (500 - 560) / 2 = -30 and (300 - 370) / 2 = -35. The progress value matches a height of
    // 353: (300 - 353) / 2 = -26.5, truncated to -26.
    EXPECT_EQ(small.mainX, -30);
    EXPECT_EQ(small.mainY, -35);
    EXPECT_EQ(small.progressY, -26);
    EXPECT_TRUE(ValidProgramOptions(o));
}

TEST(PropertiesFile, ReadsTheLayoutAndWritesTheSameBytes)
{
    const Body body;
    const QByteArray file = header() + bodyBytes(body);
    bool fromFile = false;
    const ProgramOptions read1 = read(file, &fromFile);
    EXPECT_TRUE(fromFile);
    EXPECT_EQ(read1, expectedFrom(body));
    EXPECT_EQ(read1.mainX, -1200) << "int16 values are sign-extended";
    // The folder text is written as UTF-8, as the raw bytes checked below show for the ü.
    EXPECT_EQ(propertiesBytes(read1, abcHeader()).toHex(' '), file.toHex(' '));
    // An empty folder is a lone LF.
    EXPECT_TRUE(file.contains(QByteArray("/home/u/M\xc3\xbcsik/\n\n")));
}

TEST(PropertiesFile, LineEndsOtherThanLf)
{
    // CR LF and a lone CR end a folder line just as LF does.
    for (const char *end : {"\r\n", "\r"}) {
        Body body;
        body.lineEnd = end;
        bool fromFile = false;
        EXPECT_EQ(read(header() + bodyBytes(body), &fromFile), expectedFrom(body)) << end;
        EXPECT_TRUE(fromFile);
    }
    Body body;
    QByteArray bytes = bodyBytes(body);
    // Replaces the LF after the files folder with a NUL byte; the read must still give the same
    // options.
    bytes.replace(QByteArray("sik/\n"), QByteArray("sik/\0", 5));
    bool fromFile = false;
    EXPECT_EQ(read(header() + bytes, &fromFile), expectedFrom(body)) << "a zero byte ends a line";
}

TEST(PropertiesFile, FixedColumnsAreNeverStoredOrRead)
{
    ProgramOptions o = DefaultProgramOptions(Screen);
    // Columns 0 and 1 are not in the file, so these changes are lost on writing and the bytes
    // equal those of the defaults.
    o.columnWidth[0] = 300;
    o.columnVisible[1] = 1;
    const QByteArray bytes = propertiesBytes(o, abcHeader());
    EXPECT_EQ(bytes, propertiesBytes(DefaultProgramOptions(Screen), abcHeader()));
    bool fromFile = false;
    EXPECT_EQ(read(bytes, &fromFile), DefaultProgramOptions(Screen));
    EXPECT_TRUE(fromFile);
}

// One malformed or borderline file, and whether readProperties must accept it.
struct HostileCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    bool accepted;
};

// Builds a file from the default body, changed by one lambda, behind the given header.
QByteArray withBody(const std::function<void(Body &)> &change, const QByteArray &head = header())
{
    Body body;
    change(body);
    return head + bodyBytes(body);
}

TEST(PropertiesFile, AllOrNothing)
{
    // Main width 560 is the lowest accepted and main height 10000 too high. An x of -32768 is
    // refused, while -32767 and 32767 pass. Progress height 352 and results width 464 are too
    // small. Widths run from 0 to 999, and visibilities and flags are 0 or 1. The order must use
    // each of columns 2 to 13 once. Folders must be absolute, without empty names, end in a slash
    // and fit a path. Versions 2.00, 2.40 and 2.52 are read, but 2.05 and 2.60 are not. The
    // identifier is case-sensitive, and bytes after the body are ignored.
    const HostileCase cases[] = {
        {"main width 559", [] { return withBody([](Body &b) { b.main[2] = 559; }); }, false},
        {"main width 560", [] { return withBody([](Body &b) { b.main[2] = 560; }); }, true},
        {"main height 10000", [] { return withBody([](Body &b) { b.main[3] = 10000; }); }, false},
        {"x -32768", [] { return withBody([](Body &b) { b.main[0] = -32768; }); }, false},
        {"progress height 352", [] { return withBody([](Body &b) { b.progress[3] = 352; }); }, false},
        {"results width 464", [] { return withBody([](Body &b) { b.results[2] = 464; }); }, false},
        {"visibility 2", [] { return withBody([](Body &b) { b.visible[5] = 2; }); }, false},
        {"order 14", [] { return withBody([](Body &b) { b.order[0] = 14; }); }, false},
        {"order -1", [] { return withBody([](Body &b) { b.order[0] = -1; }); }, false},
        {"a column twice in the order", [] { return withBody([](Body &b) { b.order[1] = 3; }); }, false},
        {"a fixed column in the order", [] { return withBody([](Body &b) { b.order[11] = 1; }); }, false},
        {"width 1000", [] { return withBody([](Body &b) { b.width[3] = 1000; }); }, false},
        {"negative width", [] { return withBody([](Body &b) { b.width[3] = -1; }); }, false},
        {"stay on top 2", [] { return withBody([](Body &b) { b.stayOnTop = 2; }); }, false},
        {"maximized -1", [] { return withBody([](Body &b) { b.maximized = -1; }); }, false},
        {"network-style folder", [] { return withBody([](Body &b) { b.filesFolder = "//server/share/"; }); }, false},
        {"relative folder", [] { return withBody([](Body &b) { b.folderFolder = "music/"; }); }, false},
        {"folder without final slash", [] { return withBody([](Body &b) { b.folderFolder = "/music"; }); }, false},
        {"empty name in a folder", [] { return withBody([](Body &b) { b.filesFolder = "/a//b/"; }); }, false},
        {"folder longer than any path", [] { return withBody([](Body &b) { b.filesFolder = "/" + QString(70000, 'x') + "/"; }); }, false},
        {"release 2.40", [] { return withBody([](Body &) {}, header(2.40f)); }, true},
        {"release 2.00", [] { return withBody([](Body &) {}, header(2.00f)); }, true},
        {"release 2.52", [] { return withBody([](Body &) {}, header(2.52f)); }, true},
        {"unknown release 2.05", [] { return withBody([](Body &) {}, header(2.05f)); }, false},
        {"newer release 2.60", [] { return withBody([](Body &) {}, header(2.60f)); }, false},
        {"first marker 2", [] { return withBody([](Body &) {}, header(2.53f, 2)); }, false},
        {"second marker 1", [] { return withBody([](Body &) {}, header(2.53f, 1, 1)); }, false},
        {"foreign identifier", [] { return withBody([](Body &) {}, "ABD" + header().mid(3)); }, false},
        {"identifier in other case", [] { return withBody([](Body &) {}, "abc" + header().mid(3)); }, false},
        {"header only", [] { return header(); }, false},
        {"empty file", [] { return QByteArray(); }, false},
        {"last byte missing", [] { return withBody([](Body &) {}).chopped(1); }, false},
        {"no line ends at all", [] {
             // Cuts at the first LF found from offset 10, so the line ending there and all later
             // bytes are gone.
             QByteArray b = withBody([](Body &) {});
             return b.left(b.indexOf('\n', 10));
         }, false},
        {"extra bytes behind the body", [] { return withBody([](Body &) {}) + "tail"; }, true},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // fromFile starts opposite to the expected value, so the check proves that the call set
        // it.
        bool fromFile = !c.accepted;
        const ProgramOptions o = read(c.bytes(), &fromFile);
        EXPECT_EQ(fromFile, c.accepted);
        // On refusal the whole default set comes back, not the file's other fields.
        if (!c.accepted) {
            EXPECT_EQ(o, DefaultProgramOptions(Screen)) << "every field falls back, not only the bad one";
        }
    }
}

TEST(PropertiesFile, EveryTruncationFallsBackToTheDefaults)
{
    const QByteArray file = header() + bodyBytes(Body{});
    // Every prefix shorter than the whole file, the empty one included, is refused.
    for (int size = 0; size < file.size(); ++size) {
        bool fromFile = true;
        const ProgramOptions o = read(file.left(size), &fromFile);
        EXPECT_FALSE(fromFile) << size;
        EXPECT_EQ(o, DefaultProgramOptions(Screen)) << size;
    }
}

TEST(PropertiesFile, SavingLoadingAndResetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Properties"));
    // Built without a third argument, this object saves and resets; the next test passes true to
    // stop that.
    const PropertiesFile properties(path, abcHeader());

    bool fromFile = true;
    EXPECT_EQ(properties.loadProperties(Screen, &fromFile), DefaultProgramOptions(Screen));
    EXPECT_FALSE(fromFile) << "no file yet";

    ProgramOptions moved = expectedFrom(Body{});
    // The saved bytes are exactly the header plus the test's body, so saving and bodyBytes agree
    // on the layout.
    ASSERT_TRUE(properties.saveProperties(moved));
    EXPECT_EQ(testsupport::readFile(path), header() + bodyBytes(Body{}));
    EXPECT_EQ(properties.loadProperties(Screen, &fromFile), moved);
    EXPECT_TRUE(fromFile);
    // After the save the folder holds only the Properties file, so nothing written on the way
    // stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Properties"}) << "no temporary file stays";

    // resetLayout deletes the file and returns the defaults for the screen, which a later load
    // returns as well.
    EXPECT_EQ(properties.resetLayout(Screen), DefaultProgramOptions(Screen));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(properties.loadProperties(Screen, &fromFile), DefaultProgramOptions(Screen));
}

TEST(PropertiesFile, DisabledSavingLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Properties"));
    const QByteArray original = header(2.40f) + bodyBytes(Body{});
    ASSERT_TRUE(testsupport::writeFile(path, original));

    // With true as third argument the 2.40 file is still read. Saving returns false, and resetting
    // returns the defaults, but the file keeps its bytes.
    const PropertiesFile properties(path, abcHeader(), true);
    ProgramOptions o = properties.loadProperties(Screen);
    EXPECT_EQ(o, expectedFrom(Body{})) << "the file is still read";
    o.mainX = 5;
    o.mainY = 7;
    EXPECT_FALSE(properties.saveProperties(o));
    EXPECT_EQ(properties.resetLayout(Screen), DefaultProgramOptions(Screen));
    EXPECT_EQ(testsupport::readFile(path), original);
}

TEST(PropertiesFile, SaveIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gone"));
    const PropertiesFile properties(folder + QStringLiteral("/Properties"), abcHeader());
    // Saving does not create the missing folder and reports failure.
    EXPECT_FALSE(properties.saveProperties(DefaultProgramOptions(Screen)));
}

} // namespace
