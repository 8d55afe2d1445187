/*
 * Exercises SourceLock, a hold taken on a source file while it is converted. A second lock on the
 * same file is refused while the first lives, and the lock's one descriptor is close-on-exec and
 * gone with the lock. unchanged() reports a rewrite, resize, time change, replacement or removal,
 * but not a read. handOnOwnership copies owner, group and user-namespace attributes to another
 * file, and linkCount gives the hard links at lock time. Linux /proc entries and extended
 * attribute calls are used to check beneath the class.
 */
#include "batch/sourcelock.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The descriptors of this process that are open on `path`.
QList<int> descriptorsOn(const QString &path)
{
    QList<int> found;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    // Each /proc/self/fd entry is a link to what that descriptor has open; comparing against the
    // canonical path matches even when the folder path runs through symlinks.
    for (const QString &name : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget("/proc/self/fd/" + name) == wanted)
            found << name.toInt();
    }
    return found;
}

TEST(SourceLock, SecondLockOnAFileInWorkIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("song.mp3");
    ASSERT_TRUE(writeFile(source, QByteArray(5000, 'a')));
    {
        const SourceLock first(source);
        ASSERT_EQ(first.outcome(), SourceLock::Outcome::Locked);
        // The lock's descriptor is not handed to the encoder.
        const QList<int> open = descriptorsOn(source);
        // Exactly one descriptor: the lock opens the file once and keeps it for its lifetime.
        ASSERT_EQ(open.size(), 1);
        EXPECT_TRUE(::fcntl(open.first(), F_GETFD) & FD_CLOEXEC);

        const SourceLock second(source);
        EXPECT_EQ(second.outcome(), SourceLock::Outcome::InUse);
        // A refused lock reports unchanged() as false, so it cannot pass for a checked file.
        EXPECT_FALSE(second.unchanged());
    }
    // Leaving the scope closes the descriptor and frees the file for a new lock.
    EXPECT_TRUE(descriptorsOn(source).isEmpty());
    const SourceLock later(source);
    EXPECT_EQ(later.outcome(), SourceLock::Outcome::Locked);

    const SourceLock missing(dir.filePath("missing.mp3"));
    EXPECT_EQ(missing.outcome(), SourceLock::Outcome::Failed);
    // A failed open keeps the errno of the failure, here ENOENT.
    EXPECT_EQ(missing.errorCode(), ENOENT);
}

TEST(SourceLock, AnyChangeToTheSourceIsNoticed)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &source, const QString &folder)> change;
        // Defaults to false, so only the first two cases expect the file to pass.
        bool unchanged = false;
    } cases[] = {
        {"left alone", [](const QString &, const QString &) {}, true},
        {"read", [](const QString &source, const QString &) { readFile(source); }, true},
        {"appended to",
         [](const QString &source, const QString &) {
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("x");
         }},
        {"cut short", [](const QString &source, const QString &) { ASSERT_TRUE(QFile::resize(source, 10)); }},
        {"same bytes written again",
         [](const QString &source, const QString &) {
             const QByteArray bytes = readFile(source);
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Length and bytes stay the same; only the write itself tells this case apart, and
             // unchanged() must still report false.
             file.write(bytes);
         }},
        {"modification time set back a nanosecond",
         [](const QString &source, const QString &) {
             struct stat st {};
             ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &st), 0);
             struct timespec times[2] = {st.st_atim, st.st_mtim};
             // Lowers the nanosecond part by one, or sets it to 1 when it is 0, so the
             // modification time moves by the smallest step the call can express while the access
             // time is kept.
             times[1].tv_nsec = times[1].tv_nsec > 0 ? times[1].tv_nsec - 1 : 1;
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
         }},
        {"another file renamed over it",
         [](const QString &source, const QString &folder) {
             const QString other = folder + "/other.mp3";
             ASSERT_TRUE(writeFile(other, QByteArray(5000, 'a')));
             // Same size and content as the source, but the name now leads to a different file.
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(source).constData()), 0);
         }},
        {"removed", [](const QString &source, const QString &) { ASSERT_TRUE(QFile::remove(source)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so each change starts from an untouched 5000-byte file.
        QTemporaryDir dir;
        const QString source = dir.filePath("song.mp3");
        ASSERT_TRUE(writeFile(source, QByteArray(5000, 'a')));
        const SourceLock lock(source);
        ASSERT_EQ(lock.outcome(), SourceLock::Outcome::Locked);
        c.change(source, dir.path());
        EXPECT_EQ(lock.unchanged(), c.unchanged);
    }
}

TEST(SourceLock, OwnerGroupAndUserAttributesGoToTheNewFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("song.mp3");
    const QString output = dir.filePath("song.mp3.out");
    ASSERT_TRUE(writeFile(source, "old") && writeFile(output, "new"));
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(output);
    // chown to another user and group succeeds only with the privilege to give files away; without
    // it the test is skipped.
    if (::chown(from.constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file away needs root";
    // When either attribute cannot be set here, the attribute checks below are left out.
    const bool attributes = ::setxattr(from.constData(), "user.rating", "5", 1, 0) == 0
        && ::setxattr(from.constData(), "trusted.private", "x", 1, 0) == 0;

    const SourceLock lock(source);
    ASSERT_EQ(lock.outcome(), SourceLock::Outcome::Locked);
    lock.handOnOwnership(output);

    struct stat st {};
    ASSERT_EQ(::stat(to.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    if (attributes) {
        char value[8] = {};
        // getxattr returns the value's length, 1 for "5"; the zeroed buffer lets it be compared as
        // a string.
        EXPECT_EQ(::getxattr(to.constData(), "user.rating", value, sizeof value), 1);
        EXPECT_STREQ(value, "5");
        // Only the user namespace goes along.
        EXPECT_EQ(::getxattr(to.constData(), "trusted.private", value, sizeof value), -1);
    }
}

TEST(SourceLock, LinkCountIsTheOneWhenWorkBegan)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("song.mp3");
    ASSERT_TRUE(writeFile(source, "old"));
    // A second hard link makes the count 2 before the lock is taken.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(dir.filePath("alias.mp3")).constData()), 0);
    const SourceLock lock(source);
    EXPECT_EQ(lock.linkCount(), 2u);
}

} // namespace
