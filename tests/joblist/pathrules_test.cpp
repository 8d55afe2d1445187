/*
 * Checks the path rules the job list relies on: table-driven cases give folder and file paths to
 * IsValidFolderPath and IsValidFilePath and compare the verdicts. A few direct checks cover
 * splitting a path into folder and name and taking a lower-cased extension. Each table row carries
 * its own expected result, so a new case is one more line.
 */
#include "batch/outputfiles.h"
#include "platform/pathrules.h"

#include <gtest/gtest.h>

namespace {

// One folder-path case; with driveOnly set, the expectations show that only a start at the root
// matters, so "/anything" passes without a final separator.
struct FolderCase
{
    const char *path;
    bool driveOnly;
    bool valid;
};

TEST(PathRules, FolderPaths)
{
    const FolderCase cases[] = {
        {"/", false, true},
        {"/music/", false, true},
        {"/music/rock/", false, true},
        {"/mu sic/Ünïcode/", false, true},
        {"/what?/", false, true},       // legal in POSIX names
        {"/a:b/", false, true},
        {"/music", false, false},       // missing final separator
        {"music/", false, false},       // not absolute
        {"", false, false},
        {"//", false, false},           // empty piece
        {"/music//rock/", false, false},
        {"/line\nfeed/", false, false}, // control characters break the line hand-over
        {"/tab\there/", false, false},
        {"/anything", true, true},      // only the root counts
        {"relative", true, false},
        {"", true, false},
    };
    for (const FolderCase &c : cases) {
        // The streamed message names the failing row, since inside a table loop the assertion's
        // own location would not tell the cases apart.
        EXPECT_EQ(IsValidFolderPath(QString::fromUtf8(c.path), c.driveOnly), c.valid)
            << c.path << " driveOnly=" << c.driveOnly;
    }
}

TEST(PathRules, FilePaths)
{
    const std::pair<const char *, bool> cases[] = {
        {"/music/song.mp3", true},
        {"/music/", true}, // a folder: empty name part
        {"/song.mp3", true},
        {"song.mp3", false},
        {"/music//song.mp3", false},
        {"/music/so\rng.mp3", false},
        {"/music\\song.mp3", true}, // a backslash is an ordinary character here
    };
    for (const auto &[path, valid] : cases)
        EXPECT_EQ(IsValidFilePath(QString::fromUtf8(path)), valid) << path;
}

TEST(PathRules, PartsAndExtension)
{
    EXPECT_EQ(NamePart(QStringLiteral("/a/b/song.MP3")), QStringLiteral("song.MP3"));
    EXPECT_EQ(FolderPart(QStringLiteral("/a/b/song.MP3")), QStringLiteral("/a/b/"));
    // A path without any separator has no folder part and gives a null QString.
    EXPECT_EQ(FolderPart(QStringLiteral("song")), QString());
    EXPECT_EQ(LowerExtension(QStringLiteral("/a/b/song.MP3")), QStringLiteral("mp3"));
    EXPECT_EQ(LowerExtension(QStringLiteral("/a.b/song")), QString()); // dot in the folder only
    // Only the text after the last dot counts: "list.tar.M3U8" gives "m3u8", not "tar.m3u8".
    EXPECT_EQ(LowerExtension(QStringLiteral("/a/list.tar.M3U8")), QStringLiteral("m3u8"));
}

} // namespace
