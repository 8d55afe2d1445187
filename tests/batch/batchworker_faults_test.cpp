// Encoders that misbehave while an output is to take the place of an existing file: whatever
// they do, the file they would replace survives unless a whole MPEG stream is there to take it.
#include "batchfixture.h"

#include "helpers/fakeaudio.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class WorkerFaults : public BatchFixture {};

TEST_F(WorkerFaults, OnlyAnMpegStreamReplacesAFile)
{
    // Larger than the encoder's output: a source is replaced only by a smaller file.
    const QByteArray original(400000, 'x');
    const QByteArray stream = QByteArray::fromStdString(FakeEncoderAudio(300000));
    struct Case
    {
        const char *name;
        int outputMode;     // 2 replaces the source; 0 writes into out/
        bool existingTarget; // out/ already holds a file of that name, which the user replaces
        const char *control;
        FileStatus status;
        bool replaced;
    } cases[] = {
        {"source, stream", 2, false, "", FileStatus::Done, true},
        {"source, filler bytes", 2, false, "garbage=1\n", FileStatus::EncodingFailed, false},
        {"source, encoder crashes", 2, false, "crash=1\nexit=0\n", FileStatus::EncodingFailed, false},
        // Success reported, but the output ends inside a frame: cut short by a full disk.
        {"source, last frame cut short", 2, false, "size=299990\n", FileStatus::EncodingFailed, false},
        {"source, last frame whole", 2, false, "size=299520\nid3v1=1\n", FileStatus::Done, true},
        // A long run with a large output passes the size check; seven frames behind a big tag
        // are still no stream.
        {"source, big tag and seven frames", 2, false, "size=3000\nid3v2=297000\nlines=4\ndelay_ms=250\n",
         FileStatus::EncodingFailed, false},
        {"existing target, filler bytes", 0, true, "garbage=1\n", FileStatus::EncodingFailed, false},
        {"existing target, stream", 0, true, "", FileStatus::Done, true},
        // Nothing is lost by a new file, so the usual plausibility check alone decides.
        {"new target, filler bytes", 0, false, "garbage=1\n", FileStatus::Done, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.answerOverwrite({OverwriteAnswer::ReplaceAll});
        const QString name = QString::fromLatin1(c.name).replace(' ', '_').replace(',', '_');
        encoderControl(QStringLiteral("[%1]\n%2").arg(name, QString::fromLatin1(c.control)));
        results.clear();
        job.queue.clear();
        job.settings.outputMode = c.outputMode;
        const int id = addSource("music/" + name + ".mp3", original);
        const QString target = c.outputMode == 2 ? path("music/" + name + ".mp3") : path("out/" + name + ".mp3");
        if (c.existingTarget) {
            ASSERT_TRUE(writeFile(target, original));
        }
        runWorker();

        EXPECT_EQ(resultFor(id).status, c.status);
        EXPECT_EQ(readFile(target) != original, c.replaced);
        if (c.outputMode == 2 && c.replaced) {
            EXPECT_TRUE(stream.startsWith(readFile(target).left(299520)));
        }
        if (c.outputMode != 2) {
            EXPECT_EQ(readFile(path("music/" + name + ".mp3")), original);
        }
        EXPECT_EQ(QDir(path("music")).entryList({"*.out"}, QDir::Files), QStringList());
        EXPECT_EQ(QDir(path("out")).entryList({"*.out"}, QDir::Files), QStringList());
    }
}

} // namespace
