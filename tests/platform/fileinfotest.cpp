/*
 * Tests the platform file helpers on real files in a temporary folder: queryFile reports
 * existence, kind, attributes and times, fileSize gives a byte count or -1, setFileTimes writes
 * access and modification times, copyPermissions copies mode bits and isSameFile compares
 * identity. Files are first created and given modes with POSIX calls, then each helper is compared
 * with the expected facts.
 */
#include "platform/fileinfo.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::writeFile;

void setMode(const QString &path, mode_t mode)
{
    // An ASSERT inside a void helper only leaves this function; the calling test carries on.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(FileInfo, Attributes)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("song.mp3"));
    const QString hidden = dir.filePath(QStringLiteral(".song.mp3"));
    const QString readOnly = dir.filePath(QStringLiteral("ro.mp3"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(writeFile(plain, "12345"));
    ASSERT_TRUE(writeFile(hidden, ""));
    ASSERT_TRUE(writeFile(readOnly, "1"));
    setMode(readOnly, 0444);
    ASSERT_TRUE(QDir().mkdir(folder));

    // Expected facts: a leading dot counts as hidden, mode 0444 as read-only, and folders and
    // devices such as /dev/null as system; a folder and a missing path both have size -1.
    const struct
    {
        QString path;
        bool exists, isFolder, hidden, system, readOnly;
        qint64 size;
    } cases[] = {
        {plain, true, false, false, false, false, 5},
        {hidden, true, false, true, false, false, 0},
        {readOnly, true, false, false, false, true, 1},
        {folder, true, true, false, true, false, -1},
        {QStringLiteral("/dev/null"), true, false, false, true, false, 0},
        {dir.filePath(QStringLiteral("missing")), false, false, false, false, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const platform::FileFacts facts = platform::queryFile(c.path);
        EXPECT_EQ(facts.exists, c.exists);
        EXPECT_EQ(facts.isFolder, c.isFolder);
        EXPECT_EQ(facts.hidden, c.hidden);
        EXPECT_EQ(facts.system, c.system);
        EXPECT_EQ(facts.readOnly, c.readOnly);
        EXPECT_EQ(platform::fileSize(c.path), c.size);
    }
}

TEST(FileInfo, DatesRoundTripBeyond2038)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    ASSERT_TRUE(writeFile(path, "x"));
    const qint64 accessed = 4102444800; // 2100-01-01
    const qint64 modified = 946684800;  // 2000-01-01
    // The access time lies past the range of a signed 32-bit seconds count, so the round trip
    // fails if it is held in 32 bits anywhere on the way.
    ASSERT_TRUE(platform::setFileTimes(path, accessed, modified));
    const platform::FileFacts facts = platform::queryFile(path);
    EXPECT_EQ(facts.accessed, accessed);
    EXPECT_EQ(facts.modified, modified);
    // Only a non-negative creation time is required, since setFileTimes takes no creation time.
    EXPECT_GE(facts.created, 0);
    EXPECT_FALSE(platform::setFileTimes(dir.filePath(QStringLiteral("missing")), 1, 1));
}

TEST(FileInfo, PermissionsAndIdentity)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from"));
    const QString to = dir.filePath(QStringLiteral("to"));
    ASSERT_TRUE(writeFile(from, "a"));
    ASSERT_TRUE(writeFile(to, "b"));
    // 04741 is rwxr----x plus the set-user-id bit; the copy must come out as 0741, with that bit
    // dropped.
    setMode(from, 04741);
    setMode(to, 0600);
    ASSERT_TRUE(platform::copyPermissions(from, to));
    struct stat st {};
    ::stat(QFile::encodeName(to).constData(), &st);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0741)); // no set-id bit carried over

    const QString link = dir.filePath(QStringLiteral("link"));
    const QString hard = dir.filePath(QStringLiteral("hard"));
    ASSERT_TRUE(QFile::link(from, link));
    ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(hard).constData()), 0);
    // Identity must hold through a symbolic link, a hard link and a path containing "./", and fail
    // for a different file or a missing one.
    EXPECT_TRUE(platform::isSameFile(from, link));
    EXPECT_TRUE(platform::isSameFile(from, hard));
    EXPECT_TRUE(platform::isSameFile(from, dir.path() + QStringLiteral("/./from")));
    EXPECT_FALSE(platform::isSameFile(from, to));
    EXPECT_FALSE(platform::isSameFile(from, dir.filePath(QStringLiteral("missing"))));
}

} // namespace
