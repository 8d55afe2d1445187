#include "batch/outputfiles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Points the desktop's data folder, and with it the trash, into a scratch folder for one test.
class ScratchDataHome
{
public:
    explicit ScratchDataHome(const QString &path) : m_saved(qgetenv("XDG_DATA_HOME"))
    {
        QDir().mkpath(path);
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    ~ScratchDataHome()
    {
        if (m_saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_saved);
    }

private:
    QByteArray m_saved;
};

} // namespace

// Files sent to the trash are found by another freedesktop trash program (trash-cli), each under
// its own original path, also when names need escaping or two files share a name.
TEST(RecycleBin, TrashedFilesAreListedByAnotherTrashProgramUnderTheirOriginalPaths)
{
    QTemporaryDir dir;
    const QString dataHome = dir.filePath("data");
    ScratchDataHome scratch(dataHome);

    const struct
    {
        QString path;
        QByteArray content;
    } files[] = {
        {dir.filePath("one/song.mp3"), "first"},
        {dir.filePath("two/song.mp3"), "second"}, // same name from another folder
        {dir.filePath("one/a b #1 100%.mp3"), "escaped"},
        {dir.filePath("one/Ünïcødé 노래.mp3"), "unicode"},
    };
    QSet<QByteArray> contents;
    for (const auto &f : files) {
        ASSERT_TRUE(writeFile(f.path, f.content));
        contents << f.content;
    }
    for (const auto &f : files) {
        SCOPED_TRACE(f.path.toStdString());
        EXPECT_EQ(MoveToRecycleBin(f.path), 1);
        EXPECT_FALSE(QFileInfo::exists(f.path));
    }

    // Every file is kept whole in the trash, none overwrote another.
    const QDir trashed(dataHome + "/Trash/files");
    QSet<QByteArray> kept;
    for (const QString &name : trashed.entryList(QDir::Files))
        kept << readFile(trashed.filePath(name));
    EXPECT_EQ(kept, contents);

    // Each has its information file: the original path and the deletion time.
    const QDir info(dataHome + "/Trash/info");
    const QRegularExpression date("^DeletionDate=\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$",
                                  QRegularExpression::MultilineOption);
    const QStringList infoFiles = info.entryList({"*.trashinfo"}, QDir::Files);
    EXPECT_EQ(infoFiles.size(), std::size(files));
    for (const QString &name : infoFiles) {
        const QByteArray text = readFile(info.filePath(name));
        EXPECT_TRUE(text.startsWith("[Trash Info]\n")) << text.constData();
        EXPECT_TRUE(date.match(QString::fromUtf8(text)).hasMatch()) << text.constData();
    }

    const QString trashList = QStandardPaths::findExecutable("trash-list");
    if (trashList.isEmpty())
        GTEST_SKIP() << "trash-list (trash-cli) is not installed";
    QProcess lister;
    lister.start(trashList, {});
    ASSERT_TRUE(lister.waitForFinished(60000));
    ASSERT_EQ(lister.exitCode(), 0) << lister.readAllStandardError().constData();
    // "yyyy-mm-dd hh:mm:ss /original/path" per file; other trashes of the machine may add lines.
    QStringList listed;
    for (const QString &line : QString::fromUtf8(lister.readAllStandardOutput()).split('\n')) {
        const int slash = line.indexOf('/');
        if (slash > 0 && line.mid(slash).startsWith(dir.path() + '/'))
            listed << line.mid(slash);
    }
    listed.sort();
    QStringList expected;
    for (const auto &f : files)
        expected << f.path;
    expected.sort();
    EXPECT_EQ(listed, expected);
}
