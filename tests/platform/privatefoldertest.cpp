#include "platform/privatefolder.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

TEST(PrivateFolder, CreatesFoldersOnlyTheUserCanEnter)
{
    QTemporaryDir root;
    const QString nested = root.filePath(QStringLiteral("a/b/Temp/"));
    ASSERT_TRUE(platform::createPrivateFolder(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_EQ(modeOf(nested), mode_t(0700));

    // An existing folder of the user is accepted and closed to others.
    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_TRUE(platform::createPrivateFolder(open + QLatin1Char('/')));
    EXPECT_EQ(modeOf(open), mode_t(0700));
}

TEST(PrivateFolder, RefusesWhatItMustNotFollowOrOwn)
{
    QTemporaryDir root;
    // Someone else's folder behind a planted link: neither created through nor changed.
    const QString victim = root.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkdir(victim));
    ::chmod(QFile::encodeName(victim).constData(), 0755);
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(victim, link));
    EXPECT_FALSE(platform::createPrivateFolder(link));
    EXPECT_FALSE(platform::createPrivateFolder(link + QLatin1Char('/')));
    EXPECT_EQ(modeOf(victim), mode_t(0755));

    // A dangling link must not make a folder appear at its target either.
    const QString dangling = root.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_FALSE(platform::createPrivateFolder(dangling + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("nowhere"))));

    // A plain file in the folder's place.
    const QString file = root.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeFile(file, "x"));
    EXPECT_FALSE(platform::createPrivateFolder(file));

    // A folder owned by another user (only a privileged test run can set that up).
    const QString foreign = root.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkdir(foreign));
    if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0) {
        EXPECT_FALSE(platform::createPrivateFolder(foreign));
    }
}

TEST(PrivateFolder, RemovesFilesButNeverFollowsALink)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Temp/"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("a.mp3"), "a"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral(".hidden"), "b"));
    // A link inside is removed itself; what it points to stays.
    const QString outside = root.filePath(QStringLiteral("outside.mp3"));
    ASSERT_TRUE(writeFile(outside, "keep"));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("link.mp3")));
    platform::removeFolderFiles(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(readFile(outside), QByteArray("keep"));

    // A subfolder keeps the folder alive, and the subfolder's files are left alone.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("x"), "x"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("sub/y"), "y"));
    platform::removeFolderFiles(folder);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("sub/y")));

    // A planted link in the folder's place: the files it leads to survive, with or without "/".
    const QString precious = root.filePath(QStringLiteral("precious/"));
    ASSERT_TRUE(writeFile(precious + QStringLiteral("song.mp3"), "music"));
    const QString planted = root.filePath(QStringLiteral("planted"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("precious")), planted));
    platform::removeFolderFiles(planted + QLatin1Char('/'));
    platform::removeFolderFiles(planted);
    EXPECT_EQ(readFile(precious + QStringLiteral("song.mp3")), QByteArray("music"));

    // Empty and missing paths do nothing.
    platform::removeFolderFiles(QString());
    platform::removeFolderFiles(root.filePath(QStringLiteral("missing/")));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(PrivateFolder, RuntimeFolder)
{
    QTemporaryDir root;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");

    // A real runtime folder of the user is taken as it is.
    const QString runtime = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("prog")), runtime + QLatin1Char('/'));

    // Without one, a private folder under the temp path with the user id in its name.
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(tmp));
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString expected = tmp + QStringLiteral("/prog-") + QString::number(::geteuid()) + QLatin1Char('/');
    EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("prog")), expected);
    EXPECT_EQ(modeOf(expected), mode_t(0700));

    // A runtime variable that names a link is not trusted; a link planted at the fallback is refused.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runlink"))));
    ASSERT_TRUE(QFile::link(runtime, root.filePath(QStringLiteral("runlink"))));
    ASSERT_TRUE(QFile::link(runtime, tmp + QStringLiteral("/other-") + QString::number(::geteuid())));
    EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("other")), QString());

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", savedTmp);
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
}

} // namespace
