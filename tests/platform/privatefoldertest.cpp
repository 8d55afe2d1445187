/*
 * Tests the private-folder helpers: creating user-only folders, emptying a folder of its files,
 * choosing the runtime folder and judging stat facts about one. Each test builds its scene inside
 * a QTemporaryDir, using planted symlinks, plain files and loose permission modes. Where the run
 * is privileged enough for chown to succeed, it also uses folders owned by another uid. The tests
 * check the return value, and through modeOf's lstat, that nothing reached through a link was
 * changed. EnvironmentScope overrides XDG_RUNTIME_DIR, XDG_CACHE_HOME and TMPDIR for one test and
 * restores them afterwards. That lets the expected fallback under the cache folder be predicted
 * from the temporary root and the host name.
 */
#include "platform/privatefolder.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// lstat reports a link's own mode, not its target's. Failure yields 0, which matches none of the
// modes the tests expect. The 07777 mask keeps the sticky, setuid and setgid bits, so 01777 stays
// distinct from 0777.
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
    // Both parents are missing, so the whole chain has to be created.
    const QString nested = root.filePath(QStringLiteral("a/b/Temp/"));
    ASSERT_TRUE(platform::createPrivateFolder(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_EQ(modeOf(nested), mode_t(0700));

    // An existing folder of the user is accepted and closed to others.
    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // An existing folder of this user is accepted even at 0777, and its mode is narrowed to
    // exactly 0700.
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
    // The link is refused both without and with a trailing slash.
    EXPECT_FALSE(platform::createPrivateFolder(link));
    EXPECT_FALSE(platform::createPrivateFolder(link + QLatin1Char('/')));
    // The link's target keeps its mode of 0755.
    EXPECT_EQ(modeOf(victim), mode_t(0755));

    // A dangling link must not make a folder appear at its target either.
    const QString dangling = root.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_FALSE(platform::createPrivateFolder(dangling + QLatin1Char('/')));
    // Nothing may be created at the dangling link's target.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("nowhere"))));

    // A plain file in the folder's place.
    const QString file = root.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeFile(file, "x"));
    EXPECT_FALSE(platform::createPrivateFolder(file));

    // A folder owned by another user (only a privileged test run can set that up).
    const QString foreign = root.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkdir(foreign));
    // chown succeeds only in a privileged run. Otherwise this check is skipped without a failure.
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
    // The regular file, the dot file and the link are all removed. The now empty folder goes with
    // them, as the next check shows.
    platform::removeFolderFiles(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Removing link.mp3 deleted only the link itself.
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
    // Both spellings of the planted path are tried, and neither may reach the files in the linked
    // folder.
    platform::removeFolderFiles(planted + QLatin1Char('/'));
    platform::removeFolderFiles(planted);
    EXPECT_EQ(readFile(precious + QStringLiteral("song.mp3")), QByteArray("music"));

    // Empty and missing paths do nothing.
    platform::removeFolderFiles(QString());
    platform::removeFolderFiles(root.filePath(QStringLiteral("missing/")));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// Sets environment variables for one test and puts them back afterwards.
class EnvironmentScope
{
public:
    // Each remembered variable gets back the value it had before its first change. A null saved
    // value is restored by unsetting the variable.
    ~EnvironmentScope()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key());
            else
                qputenv(it.key(), it.value());
        }
    }
    void set(const char *name, const QString &value)
    {
        remember(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    // Only the first call per name saves a value. Later set calls, such as the loop that sets
    // XDG_RUNTIME_DIR repeatedly, therefore keep the value from before the test.
    void remember(const char *name)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qgetenv(name));
    }
    QHash<const char *, QByteArray> m_saved;
};

TEST(PrivateFolder, RuntimeFolderMustBeTheUsersAndClosedToOthers)
{
    QTemporaryDir root;
    EnvironmentScope env;
    env.set("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")));
    env.set("TMPDIR", root.filePath(QStringLiteral("tmp")));
    // The expected fallback is <cache>/prog/runtime-<host name>/ under the overridden
    // XDG_CACHE_HOME.
    const QString fallback = root.filePath(QStringLiteral("cache/prog/runtime-")) + QSysInfo::machineHostName()
                             + QLatin1Char('/');

    // A folder is accepted only if neither group nor others can write to it. Read and search bits
    // for others, as in 0755, are allowed, and the sticky bit does not rescue 01777.
    const struct
    {
        const char *name;
        mode_t mode;
        bool accepted;
    } cases[] = {
        {"private", 0700, true},
        {"readable by others", 0755, true},
        {"group-writable", 0775, false},
        {"group-writable only", 0730, false},
        {"world-writable", 0777, false},
        {"world-writable with the sticky bit", 01777, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is named after its mode in octal, for example run-755, so each case gets a
        // fresh folder.
        const QString runtime = root.filePath(QStringLiteral("run-%1").arg(c.mode, 0, 8));
        ASSERT_TRUE(QDir().mkdir(runtime));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), c.mode), 0);
        env.set("XDG_RUNTIME_DIR", runtime);
        // An accepted folder is returned with a trailing slash. A refused one gives way to the
        // fallback.
        EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("prog")),
                  c.accepted ? runtime + QLatin1Char('/') : fallback);
        // The chosen or refused runtime folder keeps its mode, because only judging is done here.
        EXPECT_EQ(modeOf(runtime), c.mode) << "the folder itself is left as it is";
    }
    // The fallback is created with mode 0700.
    EXPECT_EQ(modeOf(fallback), mode_t(0700));

    // Not a folder, a link to a good one, or a relative path: the private fallback too.
    const QString good = root.filePath(QStringLiteral("run-700"));
    ASSERT_TRUE(QFile::link(good, root.filePath(QStringLiteral("runlink"))));
    ASSERT_TRUE(writeFile(root.filePath(QStringLiteral("runfile")), "x"));
    // A link to the accepted run-700 folder, a regular file, a relative path and a missing path
    // all lead to the fallback.
    for (const QString &runtime : {root.filePath(QStringLiteral("runlink")), root.filePath(QStringLiteral("runfile")),
                                   QStringLiteral("relative/run"), root.filePath(QStringLiteral("missing"))}) {
        SCOPED_TRACE(qPrintable(runtime));
        env.set("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("prog")), fallback);
    }

    // Another user's folder (only a privileged test run can set that up).
    const QString foreign = root.filePath(QStringLiteral("run-foreign"));
    ASSERT_TRUE(QDir().mkdir(foreign));
    ::chmod(QFile::encodeName(foreign).constData(), 0700);
    // This case runs only when chown succeeds, which requires privilege.
    if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0) {
        env.set("XDG_RUNTIME_DIR", foreign);
        EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("prog")), fallback);
    }
}

// Another user may make the folder the temp path once led to before this user does; without a
// runtime folder the program no longer looks there, and whatever stands there stays untouched.
TEST(PrivateFolder, RuntimeFolderIsNeverTakenFromTheTempPath)
{
    QTemporaryDir root;
    EnvironmentScope env;
    // With XDG_RUNTIME_DIR unset, only the cache fallback may be used.
    env.unset("XDG_RUNTIME_DIR");
    env.set("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")));
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    env.set("TMPDIR", tmp);
    // The planted folder is <TMPDIR>/prog-<euid>, made world-writable and, when privilege allows,
    // given to another uid.
    const QString planted = tmp + QStringLiteral("/prog-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkpath(planted));
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    // foreign records whether chown worked, so the owner check below knows which uid to expect.
    const bool foreign = ::chown(QFile::encodeName(planted).constData(), 65534, 65534) == 0;

    const QString fallback = root.filePath(QStringLiteral("cache/prog/runtime-")) + QSysInfo::machineHostName()
                             + QLatin1Char('/');
    EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("prog")), fallback);
    EXPECT_EQ(modeOf(fallback), mode_t(0700));
    // The planted folder keeps its mode 0777.
    EXPECT_EQ(modeOf(planted), mode_t(0777));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(planted).constData(), &st), 0);
    // The planted folder keeps its owner too.
    EXPECT_EQ(st.st_uid, foreign ? uid_t(65534) : ::geteuid());

    // A link planted in the fallback's place is refused, not followed.
    const QString victim = root.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkdir(victim));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("cache/other"))));
    // The link sits exactly where the fallback for "other" would be created.
    ASSERT_TRUE(QFile::link(victim, root.filePath(QStringLiteral("cache/other/runtime-")) + QSysInfo::machineHostName()));
    // The link is refused and the result is an empty QString rather than the victim folder.
    EXPECT_EQ(platform::userRuntimeFolder(QStringLiteral("other")), QString());
    // Nothing was created inside the link's target.
    EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(PrivateFolder, RuntimeFolderFactsThatAreAccepted)
{
    const uid_t me = 1000;
    // Builds bare stat facts without touching the disk, so ownership by other users, including
    // root, can be tested without privilege.
    const auto facts = [](mode_t mode, uid_t owner) {
        struct stat st {};
        st.st_mode = mode;
        st.st_uid = owner;
        return st;
    };
    // A directory owned by the given uid passes when neither group nor others can write to it.
    EXPECT_TRUE(platform::isPrivateRuntimeFolder(facts(S_IFDIR | 0700, me), me));
    EXPECT_TRUE(platform::isPrivateRuntimeFolder(facts(S_IFDIR | 0755, me), me));
    EXPECT_FALSE(platform::isPrivateRuntimeFolder(facts(S_IFDIR | 0700, 1001), me)) << "another user's";
    EXPECT_FALSE(platform::isPrivateRuntimeFolder(facts(S_IFDIR | 0700, 0), me)) << "root's";
    // Group write (0720) and other write (0702) each reject the folder, as do 01777, a symlink and
    // a regular file.
    EXPECT_FALSE(platform::isPrivateRuntimeFolder(facts(S_IFDIR | 0720, me), me));
    EXPECT_FALSE(platform::isPrivateRuntimeFolder(facts(S_IFDIR | 0702, me), me));
    EXPECT_FALSE(platform::isPrivateRuntimeFolder(facts(S_IFDIR | 01777, me), me));
    EXPECT_FALSE(platform::isPrivateRuntimeFolder(facts(S_IFLNK | 0700, me), me));
    EXPECT_FALSE(platform::isPrivateRuntimeFolder(facts(S_IFREG | 0700, me), me));
}

} // namespace
