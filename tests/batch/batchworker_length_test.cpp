// The length check: a new file takes no place and counts as no success unless it holds all of
// its source's audio, in every output mode; a short output is repaired for when repair is on.
#include "batchfixture.h"
#include "batch/outputcheck.h"

#include "helpers/fakeaudio.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

using testsupport::readFile;

namespace {

class WorkerLength : public BatchFixture
{
protected:
    // The target of a source in the music folder for the output mode.
    QString targetOf(int mode, const QString &name) const
    {
        switch (mode) {
        case 0: return path("out/" + name);
        case 1: return path("music/output/" + name);
        default: return path("music/" + name);
        }
    }
    void useMode(int mode)
    {
        job.settings.outputMode = qint8(mode);
        results.clear();
        job.queue.clear();
        for (const FileEntry &entry : jobs.entries())
            jobs.remove(entry.id);
        QDir(path("out")).removeRecursively();
        QDir(path("music")).removeRecursively();
        QFile::remove(path("bin/encoder.log"));
    }
};

// Frames of the fake encoder's audio (48 kHz MPEG-1 Layer III, 24 ms each).
QByteArray audio(int frames)
{
    return QByteArray::fromStdString(FakeEncoderAudio(size_t(frames) * 480));
}

// As many frames of the same length in time at 192 kbps (576 bytes each): a source that the
// fake encoder's 160 kbps frames make smaller without making it shorter.
QByteArray audio192(int frames)
{
    QByteArray frame = audio(1);
    frame[2] = char(0xB4); // 192 kbps, 48 kHz, unpadded
    frame += QByteArray(576 - frame.size(), 'U');
    return frame.repeated(frames);
}

// The same frames at 44.1 kHz: the header's sample-rate bits set to 0 (each frame stays 480
// bytes long, which the walk does not mind: it follows the header's own length, 417 or 418).
QByteArray audio44(int frames)
{
    QByteArray frame = audio(1);
    frame[2] = char(0x90); // 128 kbps, 44.1 kHz, unpadded: 417 bytes
    frame.truncate(417);
    return frame.repeated(frames);
}

TEST_F(WorkerLength, ShortOutputsFailAndLeaveEverythingAsItWas)
{
    struct Case
    {
        const char *name;
        QByteArray source;
        const char *control;
        FileStatus status;
        QString errorText;
    } cases[] = {
        // 625 frames are 15 s; 100 are 2.4 s.
        {"whole copy", audio(625), "copy=1\n", FileStatus::Done, QString()},
        {"stopped early", audio(625), "size=48000\n", FileStatus::EncodingFailed,
         QStringLiteral("T%1").arg(TextId::OutputShorterReason)},
        {"only a tag", audio(625), "size=0\nid3v2=5000\n", FileStatus::EncodingFailed,
         QStringLiteral("T%1").arg(TextId::OutputShorterReason)},
        {"no audio at all", audio(625), "garbage=1\n", FileStatus::EncodingFailed,
         QStringLiteral("T%1").arg(TextId::OutputShorterReason)},
        // Within tolerance: three frames (72 ms) shorter than a 15 s source.
        {"three frames short", audio(625), "size=298560\n", FileStatus::Done, QString()},
        // Twenty frames (0.48 s) are more than an encoder's delay and padding explain.
        {"twenty frames short", audio(625), "size=290400\n", FileStatus::EncodingFailed,
         QStringLiteral("T%1").arg(TextId::OutputShorterReason)},
        // Below the 4096 audio bytes of the plausibility rule, but as long as its source.
        {"short clip", audio(8), "copy=1\n", FileStatus::Done, QString()},
        // The encoder would stop where the format changes: not even started.
        {"format changes", audio(300) + audio44(300), "copy=1\n", FileStatus::EncodingFailed,
         QStringLiteral("T%1").arg(TextId::FormatChangesReason)},
    };
    for (int mode : {0, 1, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            useMode(mode);
            encoderControl(QString::fromLatin1(c.control));
            const QString name = QStringLiteral("song.mp3");
            const int id = addSource("music/" + name, c.source);
            runWorker();

            // A new file not 1 % smaller than its source: replace mode keeps the source.
            FileStatus status = c.status;
            const QByteArray control(c.control);
            const qint64 newBytes = control.contains("copy=1")
                ? c.source.size()
                : control.mid(control.indexOf("size=") + 5).split('\n').first().toLongLong();
            if (mode == 2 && status == FileStatus::Done && !SavesRoom(c.source.size(), newBytes))
                status = FileStatus::NotSmaller;
            const FileResult result = resultFor(id);
            EXPECT_EQ(result.status, status);
            EXPECT_EQ(result.errorText, c.errorText);
            EXPECT_FALSE(result.repaired);
            const QString target = targetOf(mode, name);
            if (status == FileStatus::Done) {
                EXPECT_TRUE(QFile::exists(target));
            } else if (mode == 2) {
                EXPECT_EQ(readFile(target), c.source);
            } else {
                EXPECT_FALSE(QFile::exists(target));
            }
            if (c.errorText == QStringLiteral("T%1").arg(TextId::FormatChangesReason)) {
                EXPECT_TRUE(encoderStarts().isEmpty());
            }
            EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList({"*.out"}, QDir::Files), QStringList());
        }
    }
}

TEST_F(WorkerLength, AShortOutputIsRepairedForOnce)
{
    struct Case
    {
        const char *name;
        const char *control; // "[bad]" applies to the source, not to its repair copy
        FileStatus status;
    } cases[] = {
        // 3 frames (72 ms) short of the source, within tolerance, and over 1 % smaller.
        {"the repaired copy encodes whole", "size=298560\n[bad]\nsize=48000\n", FileStatus::Done},
        {"still short after the repair", "size=48000\n", FileStatus::EncodingFailed},
    };
    for (int mode : {0, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            useMode(mode);
            forgetRepairs();
            job.settings.repairInvalid = 1;
            encoderControl(QString::fromLatin1(c.control));
            const QByteArray source = audio192(625);
            const int id = addSource("music/bad.mp3", source);
            runWorker();

            const FileResult result = resultFor(id);
            EXPECT_EQ(result.status, c.status);
            EXPECT_TRUE(result.repaired);
            EXPECT_EQ(repairCalls().size(), 1);
            EXPECT_EQ(encoderStarts().size(), 2);
            if (c.status != FileStatus::Done) {
                EXPECT_EQ(result.errorText, QStringLiteral("T%1").arg(TextId::OutputShorterReason));
                if (mode == 2) {
                    EXPECT_EQ(readFile(path("music/bad.mp3")), source);
                }
            }
            EXPECT_EQ(QDir(job.tempFolder).entryList(QDir::Files), QStringList());
        }
    }
}

TEST_F(WorkerLength, ARepairThatDropsAudioDoesNotMakeAShortFileWhole)
{
    // The validator "repairs" the copy by cutting it to 100 frames; the encoder copies what it
    // reads. The output matches the copy but lacks most of the user's file.
    job.settings.repairInvalid = 1;
    job.repair = [](const QString &file, qint64, const std::atomic<bool> *) {
        QFile::resize(file, 100 * 480);
        return RepairRun::Ended;
    };
    encoderControl("copy=1\n[bad]\ncopy=0\nsize=48000\n");
    const QByteArray source = audio(625);
    job.settings.outputMode = 2;
    const int id = addSource("music/bad.mp3", source);
    runWorker();
    EXPECT_EQ(resultFor(id).status, FileStatus::EncodingFailed);
    EXPECT_EQ(resultFor(id).errorText, QStringLiteral("T%1").arg(TextId::OutputShorterReason));
    EXPECT_EQ(readFile(path("music/bad.mp3")), source);
}

} // namespace
