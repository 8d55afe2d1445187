// What happens to a source and its output between the encoder's start and the placement: the
// fake encoder waits before it writes until the test has done its part and creates a file.
#include "batchfixture.h"
#include "batch/outputjournal.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class WorkerSafety : public BatchFixture
{
protected:
    // Runs the batch on a thread of its own; `meanwhile` runs once the encoder has started and
    // waits for path("go"), which is created after it.
    void runWhileEncoding(const std::function<void()> &meanwhile)
    {
        encoderControl(QStringLiteral("hold=") + path("go") + QLatin1Char('\n'));
        const qsizetype before = encoderStarts().size();
        std::thread batch([this] { runWorker(); });
        bool started = false;
        for (int waited = 0; waited < 120000 && !started; waited += 10) {
            started = encoderStarts().size() > before;
            if (!started)
                QThread::msleep(10);
        }
        EXPECT_TRUE(started);
        meanwhile();
        EXPECT_TRUE(writeFile(path("go"), "go"));
        batch.join();
    }

    QStringList outputsLeft(const QString &folder) const
    {
        return QDir(path(folder)).entryList({"*.out"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(WorkerSafety, SourceThatChangesWhileItIsEncodedIsLeftAsItIs)
{
    struct Case
    {
        const char *name;
        int outputMode;
        std::function<void(const QString &source, const QString &incoming)> change;
    } cases[] = {
        {"written to at its end", 2,
         [](const QString &source, const QString &) {
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(4096, 'y'));
         }},
        {"another song renamed over it", 2,
         [](const QString &source, const QString &incoming) {
             ASSERT_EQ(::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(source).constData()), 0);
         }},
        {"rewritten in place, same bytes", 0,
         [](const QString &source, const QString &) {
             const QByteArray bytes = readFile(source);
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(bytes);
         }},
        {"another song renamed over it, new file elsewhere", 0,
         [](const QString &source, const QString &incoming) {
             ASSERT_EQ(::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(source).constData()), 0);
         }},
    };
    const BatchJob initial = job;
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        job = initial;
        job.queue.clear();
        results.clear();
        QFile::remove(path("go"));
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
        job.settings.outputMode = static_cast<qint8>(c.outputMode);
        // A new name each round: the job list holds a path once.
        const QString name = QStringLiteral("a%1.mp3").arg(++round);
        const int id = addSource("music/" + name);
        const QString source = path("music/" + name);
        ASSERT_TRUE(writeFile(path("music/incoming.mp3"), QByteArray(6000, 'z')));
        QByteArray changed;
        runWhileEncoding([&] {
            c.change(source, path("music/incoming.mp3"));
            changed = readFile(source);
        });
        EXPECT_EQ(resultFor(id).status, FileStatus::SourceChanged);
        EXPECT_EQ(readFile(source), changed);
        EXPECT_FALSE(QFileInfo::exists(path("out/" + name)));
        EXPECT_EQ(outputsLeft("music"), QStringList());
        EXPECT_EQ(outputsLeft("out"), QStringList());
    }
}

TEST_F(WorkerSafety, ReadOnlyRemountKeepsTheOutputRecordedUntilItCanGo)
{
    const QByteArray music = QFile::encodeName(path("music"));
    QDir().mkpath(path("music"));
    if (::mount("tmpfs", music.constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "mounting a file system needs the right to mount";
    struct Unmount
    {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{music};
    job.settings.outputMode = 2;
    const int id = addSource("music/a.mp3");
    const QByteArray before = readFile(path("music/a.mp3"));

    // The file system turns read-only after the output was reserved and before the encoder
    // writes it.
    runWhileEncoding([&] { ASSERT_EQ(::mount("tmpfs", music.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0); });
    EXPECT_EQ(resultFor(id).status, FileStatus::OutputNotWritten);
    EXPECT_EQ(resultFor(id).errorText, QStringLiteral("Read-only file system"));
    EXPECT_EQ(readFile(path("music/a.mp3")), before);
    EXPECT_EQ(outputsLeft("music"), QStringList{"a.mp3.out"});

    // Its record outlives the batch; once the file system is writable, the next batch removes it.
    const QString journals = job.tempFolder + QStringLiteral("outputs/");
    EXPECT_EQ(RemoveAbandonedOutputs(journals), 0);
    ASSERT_EQ(::mount("tmpfs", music.constData(), "tmpfs", MS_REMOUNT, nullptr), 0);
    EXPECT_EQ(RemoveAbandonedOutputs(journals), 1);
    EXPECT_EQ(outputsLeft("music"), QStringList());
    EXPECT_EQ(QDir(journals).entryList(QDir::Files), QStringList());
}

// Another user who may change the shared music folder (not the user's files in it) puts a link in
// the place of the source or of the output at the moment that would hurt most. The encoder and
// every later step work on the files opened at the start, handed to the encoder as descriptors:
// no file outside the batch is read into a new file, written or changed in its mode, no link takes
// a source's place, and nothing counts as done.
TEST_F(WorkerSafety, LinksPutInTheFolderReachNoFileOutsideTheBatch)
{
    enum class When { BeforeEncoderStart, WhileEncoding, BeforeRename };
    enum class Swap { SourceToPrivateFile, SourceToItselfMovedAside, OutputToPrivateFile };
    struct Case
    {
        const char *name;
        int outputMode;
        When when;
        Swap swap;
        FileStatus status;
    } cases[] = {
        {"source linked to a private file as its encoder starts", 2, When::BeforeEncoderStart,
         Swap::SourceToPrivateFile, FileStatus::SourceChanged},
        {"source linked to a private file as its encoder starts, new file elsewhere", 0, When::BeforeEncoderStart,
         Swap::SourceToPrivateFile, FileStatus::SourceChanged},
        {"output name linked to a private file while encoding", 2, When::WhileEncoding, Swap::OutputToPrivateFile,
         FileStatus::PlacementFailed},
        {"output name linked to a private file while encoding, new file elsewhere", 0, When::WhileEncoding,
         Swap::OutputToPrivateFile, FileStatus::PlacementFailed},
        {"source moved aside and linked to just before the rename", 2, When::BeforeRename,
         Swap::SourceToItselfMovedAside, FileStatus::SourceChanged},
        {"output name linked to a private file just before the rename", 2, When::BeforeRename,
         Swap::OutputToPrivateFile, FileStatus::PlacementFailed},
    };
    const QString secret = path("private/secret.mp3");
    const QByteArray secretBytes(5000, 's');
    const BatchJob initial = job;
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        job = initial;
        job.queue.clear();
        results.clear();
        QFile::remove(path("go"));
        encoderControl(QString());
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
        QDir().mkpath(path("private"));
        ASSERT_TRUE(writeFile(secret, secretBytes));
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
        struct stat secretBefore {};
        ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &secretBefore), 0);

        job.settings.outputMode = static_cast<qint8>(c.outputMode);
        const QString name = QStringLiteral("a%1.mp3").arg(++round);
        // Larger than the encoder's output, so that it may replace it.
        const QByteArray sourceBytes(400000, 'x');
        const int id = addSource("music/" + name, sourceBytes);
        const QString source = path("music/" + name);
        const QString aside = path("music/aside.mp3");
        const QString outputFolder = c.outputMode == 2 ? QStringLiteral("music") : QStringLiteral("out");

        const auto swap = [&] {
            const QByteArray sourceName = QFile::encodeName(source);
            switch (c.swap) {
            case Swap::SourceToPrivateFile:
            case Swap::SourceToItselfMovedAside: {
                ASSERT_EQ(::rename(sourceName.constData(), QFile::encodeName(aside).constData()), 0);
                const QString linked = c.swap == Swap::SourceToPrivateFile ? secret : aside;
                ASSERT_EQ(::symlink(QFile::encodeName(linked).constData(), sourceName.constData()), 0);
                break;
            }
            case Swap::OutputToPrivateFile: {
                const QStringList outputs = outputsLeft(outputFolder);
                ASSERT_EQ(outputs.size(), 1);
                const QByteArray output = QFile::encodeName(path(outputFolder + "/" + outputs.first()));
                ASSERT_EQ(::unlink(output.constData()), 0);
                ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), output.constData()), 0);
                break;
            }
            }
        };
        switch (c.when) {
        case When::BeforeEncoderStart:
            encoderStarting = [&](int) { swap(); };
            runWorker();
            break;
        case When::WhileEncoding:
            runWhileEncoding(swap);
            break;
        case When::BeforeRename:
            placementFault = [&](const QString &) {
                swap();
                return 0;
            };
            runWorker();
            break;
        }
        encoderStarting = nullptr;
        placementFault = nullptr;

        EXPECT_EQ(resultFor(id).status, c.status);
        // The encoder was handed the descriptors, and read the source that was locked, wherever
        // it has gone since.
        ASSERT_FALSE(encoderStarts().isEmpty());
        const EncoderStart start = encoderStarts().last();
        EXPECT_TRUE(start.handedInput.startsWith("/dev/fd/")) << start.handedInput.toStdString();
        EXPECT_TRUE(start.handedOutput.startsWith("/dev/fd/")) << start.handedOutput.toStdString();
        EXPECT_EQ(start.input(), c.when == When::BeforeEncoderStart ? aside : source);

        // The private file is as it was: neither written nor given other permissions.
        struct stat secretAfter {};
        ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &secretAfter), 0);
        EXPECT_EQ(readFile(secret), secretBytes);
        EXPECT_EQ(secretAfter.st_mode, secretBefore.st_mode);
        EXPECT_EQ(secretAfter.st_ino, secretBefore.st_ino);

        // The user's song is untouched, and whatever the other user left at its name is still
        // there: no new file took its place.
        const QString song = c.swap == Swap::OutputToPrivateFile ? source : aside;
        EXPECT_EQ(readFile(song), sourceBytes);
        EXPECT_EQ(QFileInfo(source).isSymLink(), c.swap != Swap::OutputToPrivateFile);
        EXPECT_FALSE(QFileInfo::exists(path("out/" + name)));
    }
}

// A source that is a symbolic link is not replaced: the new file would take the place of the
// link and leave the linked file as it was. Writing its new file elsewhere reads the linked file.
TEST_F(WorkerSafety, SourceThatIsASymbolicLinkIsLeftOutOfReplacingOnly)
{
    const QByteArray songBytes(400000, 'x');
    ASSERT_TRUE(writeFile(path("library/song.mp3"), songBytes));
    QDir().mkpath(path("music"));
    ASSERT_EQ(::symlink(QFile::encodeName(path("library/song.mp3")).constData(),
                        QFile::encodeName(path("music/linked.mp3")).constData()),
              0);
    const int id = listFile("music/linked.mp3");

    job.settings.outputMode = 2;
    runWorker();
    EXPECT_EQ(resultFor(id).status, FileStatus::LeftOut);
    EXPECT_EQ(resultFor(id).errorText, QStringLiteral("T%1").arg(TextId::SymbolicLinkSourceReason));
    EXPECT_TRUE(encoderStarts().isEmpty());
    EXPECT_EQ(QFileInfo(path("music/linked.mp3")).symLinkTarget(), path("library/song.mp3"));
    EXPECT_EQ(readFile(path("library/song.mp3")), songBytes);
    EXPECT_EQ(outputsLeft("music"), QStringList());

    results.clear();
    job.settings.outputMode = 0;
    encoderControl("copy=1\n");
    runWorker();
    EXPECT_EQ(resultFor(id).status, FileStatus::Done);
    EXPECT_EQ(readFile(path("out/linked.mp3")), songBytes);
    EXPECT_EQ(QFileInfo(path("music/linked.mp3")).symLinkTarget(), path("library/song.mp3"));
}

} // namespace
