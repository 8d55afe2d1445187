#include "batch/batchplacement.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

TEST(BatchPlacement, ReplacesTheTargetInOneStepAndLeavesNoOutputBehind)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("song.mp3");
    const QString output = dir.filePath("song.mp3.out");
    ASSERT_TRUE(writeFile(target, "old contents"));
    ASSERT_TRUE(writeFile(output, "new contents"));

    EXPECT_EQ(PlaceOutput(output, target), 0);
    EXPECT_EQ(readFile(target), QByteArray("new contents"));
    EXPECT_FALSE(QFile::exists(output));
}

TEST(BatchPlacement, FailedPlacementKeepsBothFiles)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("song.mp3.out");
    ASSERT_TRUE(writeFile(output, "new contents"));

    // A folder in the target's place cannot be replaced by a file.
    const QString folderTarget = dir.filePath("song.mp3");
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    ASSERT_TRUE(writeFile(folderTarget + "/inside", "kept"));
    const int code = PlaceOutput(output, folderTarget);
    EXPECT_NE(code, 0);
    EXPECT_EQ(readFile(output), QByteArray("new contents"));
    EXPECT_EQ(readFile(folderTarget + "/inside"), QByteArray("kept"));

    // A missing output is a failure too, and the target stays.
    const QString target = dir.filePath("other.mp3");
    ASSERT_TRUE(writeFile(target, "old"));
    EXPECT_EQ(PlaceOutput(dir.filePath("missing.out"), target), ENOENT);
    EXPECT_EQ(readFile(target), QByteArray("old"));
}

TEST(BatchPlacement, ReservedOutputNameNeverTakesAnExistingFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("song.mp3");

    const QString first = ReserveEncoderOutput(target);
    EXPECT_EQ(first, target + ".out");
    EXPECT_TRUE(QFile::exists(first));

    // The user's own file of that name stays as it is; another name is claimed.
    ASSERT_TRUE(writeFile(first, "user data"));
    const QString second = ReserveEncoderOutput(target);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.startsWith(target + ".")) << second.toStdString();
    EXPECT_TRUE(second.endsWith(".out")) << second.toStdString();
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(readFile(first), QByteArray("user data"));

    // In a folder that does not exist the plain name comes back; the encoder then fails on it.
    const QString nowhere = dir.filePath("missing/song.mp3");
    EXPECT_EQ(ReserveEncoderOutput(nowhere), nowhere + ".out");
}

} // namespace
