// A source is replaced only by a new file that is at least 1 % smaller; in the other output modes
// the new file is written whatever its size.
#include "batchfixture.h"

#include "helpers/fakeaudio.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

using testsupport::readFile;

namespace {

class WorkerSize : public BatchFixture
{
protected:
    void useMode(int mode)
    {
        job.settings.outputMode = qint8(mode);
        results.clear();
        job.queue.clear();
        for (const FileEntry &entry : jobs.entries())
            jobs.remove(entry.id);
        QDir(path("out")).removeRecursively();
        QDir(path("music")).removeRecursively();
    }
};

// 600 of the fake encoder's 480-byte frames: 288000 bytes, of which 1 % is 6 frames.
constexpr int SourceFrames = 600;

QByteArray audio(int frames)
{
    return QByteArray::fromStdString(FakeEncoderAudio(size_t(frames) * 480));
}

TEST_F(WorkerSize, ReplaceModeKeepsASourceThatWouldNotShrink)
{
    struct Case
    {
        const char *name;
        const char *control;
        qint64 outputSize;
        bool replaces; // in replace mode
    } cases[] = {
        {"as large", "copy=1\n", 288000, false},
        {"larger by a tag", "copy=1\nid3v1=1\n", 288128, false},
        {"one frame longer", "size=288480\n", 288480, false},
        {"smaller by less than 1 %", "size=285600\n", 285600, false},
        {"smaller by exactly 1 %", "size=285120\n", 285120, true},
    };
    const QByteArray source = audio(SourceFrames);
    for (int mode : {0, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            useMode(mode);
            encoderControl(QString::fromLatin1(c.control));
            const int id = addSource("music/song.mp3", source);
            runWorker();

            const FileResult result = resultFor(id);
            const QString target = mode == 2 ? path("music/song.mp3") : path("out/song.mp3");
            const bool kept = mode == 2 && !c.replaces;
            if (kept) {
                EXPECT_EQ(result.status, FileStatus::NotSmaller);
                EXPECT_EQ(texts.text(FileStatusTextEntry(result.status)),
                          QStringLiteral("T%1").arg(TextId::StatusNotSmaller));
                EXPECT_EQ(result.errorText, QString());
                EXPECT_EQ(result.outputSize, source.size());
            } else {
                EXPECT_EQ(result.status, FileStatus::Done);
                EXPECT_EQ(result.outputSize, c.outputSize);
            }
            // The source stays byte for byte unless the new file took its place.
            if (mode == 0 || kept) {
                EXPECT_EQ(readFile(path("music/song.mp3")), source);
            }
            EXPECT_EQ(QFile(target).size(), kept ? source.size() : c.outputSize);
            // The dropped new file is gone: no output left beside the target.
            EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList({"*.out"}, QDir::Files), QStringList());
        }
    }
}

} // namespace
