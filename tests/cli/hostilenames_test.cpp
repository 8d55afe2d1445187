// Names that try to pass for options, shell words or several lines, names at the length limit,
// very deep folders and bytes that are no UTF-8, through sonivex-cli batch and the real encoder:
// each file is encoded and placed under its own name, or left out with a clear word, and the
// encoder is never told anything else.
#include "batchcommandfixture.h"

namespace {

class HostileNames : public BatchCommand
{
protected:
    // Every file below `folder`, by its path relative to it.
    QStringList filesBelow(const QString &folder) const
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(folder.size() + 1);
        found.sort();
        return found;
    }
};

TEST_F(HostileNames, AreEncodedUnderTheirOwnNamesOrLeftOutWithAWord)
{
    QString deep;
    for (int level = 0; level < 40; ++level)
        deep += QStringLiteral("deep-folder-level-%1/").arg(level, 2, 10, QLatin1Char('0'));
    const QStringList names = {
        "it's \"quoted\".mp3",
        "two\nlines.mp3",
        "-dash.mp3",
        "--help.mp3",
        "$(touch pwned) `touch pwned` *?[a] ; | & > x.mp3",
        " leading space\\backslash.mp3",
        QString(251, QLatin1Char('n')) + ".mp3", // 255 bytes, the longest name a folder takes
        deep + "deep.mp3",
    };
    const QByteArray undecodable = "bytes \xff\xfe not UTF-8.mp3";

    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "output folder");
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
        for (const QString &name : names)
            song(0, "music/" + name);
        const QByteArray rawPath = QFile::encodeName(path("music/")) + undecodable;
        ASSERT_TRUE(QFile::copy(songs->filePath("song1.mp3"), path("music/x.tmp")));
        ASSERT_EQ(::rename(QFile::encodeName(path("music/x.tmp")).constData(), rawPath.constData()), 0);

        const CliRun run = batch(QStringList{replace ? "--replace" : "--output=" + path("out"), "--yes", "--",
                                             path("music")});
        // The one name that cannot be read is named and makes the run incomplete.
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.toUtf8().contains("not valid UTF-8")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Files processed: " + QString::number(names.size()))) << run.out.toStdString();

        const QString placed = replace ? path("music") : path("out");
        for (const QString &name : names) {
            SCOPED_TRACE(name.left(80).toStdString());
            EXPECT_EQ(sourceState(placed + "/" + name, 0), SourceState::Replaced);
            if (!replace) {
                EXPECT_EQ(sourceState(path("music/" + name), 0), SourceState::Intact);
            }
        }
        // Nothing else was made, anywhere: no stray file from a name taken as an option or a
        // shell word, no temporary file.
        QStringList expected = names;
        expected.sort();
        EXPECT_EQ(filesBelow(placed).join(" | ").toStdString(), expected.join(" | ").toStdString());
        EXPECT_FALSE(QFile::exists(path("pwned")));
        EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
        // The file left out is as it was.
        EXPECT_EQ(temporaryLeftovers(), QStringList());
        struct stat st {};
        ASSERT_EQ(::stat(rawPath.constData(), &st), 0);
        EXPECT_EQ(st.st_size, QFileInfo(songs->filePath("song1.mp3")).size());
        ::unlink(rawPath.constData()); // the temporary folder's clean-up cannot name it
    }
}

} // namespace
