// sonivex-cli batch with files of one batch that meet: songs of one name from several folders
// into one folder, and an output folder that holds another file of the batch. Nothing of the
// user's may be written over by another file's new file, with --yes too.
#include "batchcommandfixture.h"

namespace {

class BatchTargetsCommand : public BatchCommand
{
protected:
    // The JSON line of each file, by its source.
    static QMap<QString, QJsonObject> fileLines(const CliRun &run)
    {
        QMap<QString, QJsonObject> files;
        for (const QJsonObject &object : jsonLines(run.out)) {
            if (object["type"].toString() == "file")
                files[object["source"].toString()] = object;
        }
        return files;
    }
};

TEST_F(BatchTargetsCommand, SongsOfOneNameIntoOneFolderAreEncodedOnce)
{
    const QString first = song(0, "music/a/song.mp3");
    const QString second = song(1, "music/b/song.mp3");
    const CliRun run = batch({"--json", "--yes", "--no-keep-structure", "-o", path("out"), first, second});
    const QMap<QString, QJsonObject> files = fileLines(run);
    ASSERT_EQ(files.size(), 2) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(files[first]["status"].toString(), "done");
    EXPECT_EQ(files[second]["status"].toString(), "left_out");
    EXPECT_EQ(files[second]["error"].toString(),
              "another file of this batch is written to " + path("out/song.mp3"));
    EXPECT_TRUE(files[second]["output"].isNull() || files[second]["output"].toString().isEmpty());
    // The one new file is the first song's, and both sources are as they were.
    EXPECT_EQ(sourceState(first, 0), SourceState::Intact);
    EXPECT_EQ(sourceState(second, 1), SourceState::Intact);
    EXPECT_EQ(decodedSamples(path("out/song.mp3"), path(".")) / 44100, SongSamples / 44100);
}

TEST_F(BatchTargetsCommand, AnOutputFolderThatHoldsAnotherSourceLeavesThatSourceAlone)
{
    // Listed in both orders: the source in the output folder comes first or last.
    for (bool outputFolderFirst : {false, true}) {
        QDir(path("music")).removeRecursively();
        const QString outside = song(0, "music/one.mp3");
        const QString inside = song(1, "music/out/one.mp3");
        const QStringList sources = outputFolderFirst ? QStringList{inside, outside} : QStringList{outside, inside};
        const CliRun run = batch(QStringList{"--json", "--yes", "-o", path("music/out")} + sources);
        const QMap<QString, QJsonObject> files = fileLines(run);
        ASSERT_EQ(files.size(), 2) << run.out.toStdString() << run.err.toStdString();
        EXPECT_EQ(files[outside]["status"].toString(), "left_out") << outputFolderFirst;
        EXPECT_EQ(files[outside]["error"].toString(),
                  "the new file would overwrite " + inside + ", another file of this batch");
        // The song in the output folder gets its new file in the structure below it.
        EXPECT_EQ(files[inside]["status"].toString(), "done") << run.out.toStdString();
        EXPECT_EQ(files[inside]["output"].toString(), path("music/out/out/one.mp3"));
        EXPECT_EQ(sourceState(inside, 1), SourceState::Intact) << "the song in the output folder was overwritten";
        EXPECT_EQ(sourceState(outside, 0), SourceState::Intact);
    }
}

} // namespace
