#include "batch/batchplacement.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>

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

    // In a folder that does not exist no name can be claimed, and the reason says why.
    const QString nowhere = dir.filePath("missing/song.mp3");
    int code = 0;
    EXPECT_EQ(ReserveEncoderOutput(nowhere, &code), QString());
    EXPECT_EQ(code, ENOENT);
}

TEST(BatchPlacement, FolderThatRefusesNewNamesNeverYieldsTheUsersFile)
{
    // A file system with room for three files in all: its root folder, the target and the
    // user's own NAME.out. The encoder could still write into that existing file, so it must
    // not be handed out.
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.filePath("full"));
    QDir().mkpath(dir.filePath("full"));
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "nr_inodes=3,size=1m") != 0)
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
    const QString target = dir.filePath("full/song.mp3");
    const bool written = writeFile(target, "old") && writeFile(target + ".out", "user data");
    int code = 0;
    const QString reserved = ReserveEncoderOutput(target, &code);
    const QByteArray users = readFile(target + ".out");
    ::umount2(folder.constData(), MNT_DETACH);
    ASSERT_TRUE(written);
    EXPECT_EQ(reserved, QString());
    EXPECT_EQ(code, ENOSPC);
    EXPECT_EQ(users, QByteArray("user data"));
}

} // namespace
