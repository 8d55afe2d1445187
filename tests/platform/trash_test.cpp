/*
 * Checks platform::moveToTrash against a home trash placed under a temporary XDG_DATA_HOME. The
 * fixture points the variable at the temporary folder before each test and restores or unsets it
 * afterwards, and trash() builds paths inside data/Trash. The tests check four things: a moved
 * file lands under files/ with an info/ record holding its percent-encoded original path and a
 * deletion time; repeated names get numbered; a symbolic link is moved rather than its target; and
 * a failed move leaves the file and the working folder as they were.
 */
#include "platform/trash.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A home trash under a temporary data folder for the length of a test.
class TrashTest : public ::testing::Test
{
protected:
    // Removed when the fixture is destroyed, taking the trash and every test file with it.
    QTemporaryDir dir;
    // Captured when the fixture is constructed, before SetUp overrides the variable, so TearDown
    // can put back the value the test started with.
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // qgetenv alone cannot tell an unset variable from one set to nothing, so this flag decides
    // between restoring and unsetting.
    bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");

    void SetUp() override { qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data"))); }
    void TearDown() override
    {
        if (hadData)
            qputenv("XDG_DATA_HOME", savedData);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString trash(const QString &name) const { return dir.filePath("data/Trash/" + name); }
};

TEST_F(TrashTest, MovesTheFileAndRecordsWhereItCameFrom)
{
    const QString path = dir.filePath("my music/Café ü.mp3");
    ASSERT_TRUE(writeFile(path, "music"));
    ASSERT_TRUE(platform::moveToTrash(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readFile(trash("files/Café ü.mp3")), QByteArray("music"));
    const QString record = QString::fromUtf8(readFile(trash("info/Café ü.mp3.trashinfo")));
    // The expected Path= value is the local 8-bit file name, percent-encoded with slashes kept.
    // The space becomes %20 and each non-ASCII character becomes its encoded bytes, as the next
    // line checks.
    const QString encoded = QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/"));
    EXPECT_TRUE(encoded.contains("my%20music/Caf%C3%A9%20%C3%BC.mp3"));
    // The record must be exactly three newline-terminated lines: the header, Path, and a
    // DeletionDate in YYYY-MM-DDThh:mm:ss form with no zone or fraction.
    const QRegularExpression form("^\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$");
    const QRegularExpressionMatch match = form.match(record);
    ASSERT_TRUE(match.hasMatch()) << record.toStdString();
    EXPECT_EQ(match.captured(1), encoded);
    // The files folder must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(trash("files")) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(TrashTest, AFileOfTheSameNameGetsANewNameInTheTrash)
{
    const QStringList paths = {dir.filePath("a/song.mp3"), dir.filePath("b/song.mp3"), dir.filePath("c/song.mp3")};
    for (const QString &path : paths) {
        ASSERT_TRUE(writeFile(path, path.toUtf8()));
        ASSERT_TRUE(platform::moveToTrash(path)) << path.toStdString();
    }
    // The first file keeps its name, and later ones get .2 and .3 before the extension. Each info
    // record is named after the trashed name, while its Path still gives the original folder.
    const QStringList names = {"song.mp3", "song.2.mp3", "song.3.mp3"};
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(readFile(trash("files/" + names[i])), paths[i].toUtf8()) << i;
        EXPECT_TRUE(QString::fromUtf8(readFile(trash("info/" + names[i] + ".trashinfo")))
                        .contains("Path=" + QFile::encodeName(paths[i]).toPercentEncoding("/") + "\n"))
            << i;
    }
}

TEST_F(TrashTest, ALinkGoesItselfAndWhatItPointsToStays)
{
    const QString target = dir.filePath("real.mp3");
    const QString link = dir.filePath("link.mp3");
    ASSERT_TRUE(writeFile(target, "music"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(platform::moveToTrash(link));
    EXPECT_EQ(readFile(target), QByteArray("music"));
    // The link path no longer exists as a link, and the target file it named still holds its
    // contents.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(trash("files/link.mp3")).isSymLink());
}

TEST_F(TrashTest, WithoutAUsableTrashTheFileStaysWhereItIs)
{
    // A trash that is a file cannot take anything; nothing may land anywhere else instead.
    ASSERT_TRUE(writeFile(dir.filePath("data/Trash"), "not a folder"));
    const QString path = dir.filePath("in/song.mp3");
    ASSERT_TRUE(writeFile(path, "music"));
    // The working folder is listed before and after, so any stray file created there as a fallback
    // shows up as a difference.
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    EXPECT_FALSE(platform::moveToTrash(path));
    EXPECT_EQ(readFile(path), QByteArray("music"));
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    // A missing source file and an empty path must also report failure.
    EXPECT_FALSE(platform::moveToTrash(dir.filePath("in/missing.mp3")));
    EXPECT_FALSE(platform::moveToTrash(QString()));
}

} // namespace
