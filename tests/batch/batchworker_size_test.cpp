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

// 600 frames of 192 kbps (576 bytes, 24 ms each): 345600 bytes, 14.4 s. The fake encoder's
// frames are 480 bytes at the same 24 ms, so a smaller new file is not a shorter one.
constexpr int SourceFrames = 600;

QByteArray audio(int frames)
{
    QByteArray frame = QByteArray::fromStdString(FakeEncoderAudio(480));
    frame[2] = char(0xB4); // 192 kbps, 48 kHz, unpadded
    frame += QByteArray(576 - frame.size(), 'U');
    return frame.repeated(frames);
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
        {"as large", "copy=1\n", 345600, false},
        {"larger by a tag", "copy=1\nid3v1=1\n", 345728, false},
        {"one frame larger", "size=346080\n", 346080, false},
        {"smaller by less than 1 %", "size=342240\n", 342240, false},   // 0.97 %
        {"smaller by just over 1 %", "size=341760\n", 341760, true},    // 1.11 %
        {"far smaller", "size=288000\n", 288000, true},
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
