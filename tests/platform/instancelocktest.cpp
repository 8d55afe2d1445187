#include "platform/instancelock.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Result = platform::SingleInstanceLock::Result;

// Runs one acquire in a separate process and returns what it saw.
int acquireInChild(const QString &folder, const QString &name)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        platform::SingleInstanceLock lock;
        ::_exit(int(lock.acquire(folder, name)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstanceLock, OnlyOneProcessHoldsIt)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    platform::SingleInstanceLock lock;
    ASSERT_EQ(lock.acquire(folder, QStringLiteral("Prog")), Result::Acquired);
    EXPECT_EQ(acquireInChild(folder, QStringLiteral("Prog")), int(Result::AlreadyRunning));
    // Another program name is another lock.
    EXPECT_EQ(acquireInChild(folder, QStringLiteral("Other")), int(Result::Acquired));

    // A child program started while the lock is held must not keep it alive.
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("5")});
    ASSERT_TRUE(child.waitForStarted());
    lock.release();
    EXPECT_EQ(acquireInChild(folder, QStringLiteral("Prog")), int(Result::Acquired));
    child.kill();
    child.waitForFinished();

    // The lock ends with the process that held it.
    EXPECT_EQ(acquireInChild(folder, QStringLiteral("Prog")), int(Result::Acquired));
    EXPECT_EQ(lock.acquire(folder, QStringLiteral("Prog")), Result::Acquired);
}

TEST(SingleInstanceLock, NeverFollowsAPlantedLink)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("Prog.lock")));
    platform::SingleInstanceLock lock;
    EXPECT_EQ(lock.acquire(folder, QStringLiteral("Prog")), Result::Unavailable);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(lock.acquire(QString(), QStringLiteral("Prog")), Result::Unavailable);
    EXPECT_EQ(lock.acquire(folder, QStringLiteral("../Prog")), Result::Unavailable);
}

} // namespace
