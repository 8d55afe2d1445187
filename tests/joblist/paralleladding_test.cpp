// Adding on several threads must give exactly the list that one thread gives, and stop when asked.
#include "joblist/addfiles.h"
#include "joblist/addingjob.h"
#include "joblist/examinepool.h"
#include "joblist/joblist.h"

#include "mpegfixture.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Marks a file that the stand-in validator mends.
const QByteArray MendMark = QByteArrayLiteral("MEND-ME");

// Everything the adding reports, in the order it reports it.
struct Record : AddListener
{
    QStringList events;
    std::atomic<bool> *abortAfter3 = nullptr;
    int added = 0;

    void entryAdded(const FileEntry &entry, bool checked) override
    {
        events << QStringLiteral("added %1 %2 %3").arg(entry.id).arg(entry.path).arg(int(checked));
        if (++added == 3 && abortAfter3)
            abortAfter3->store(true);
    }
    void pathDone(const PathReport &report) override
    {
        QString line = QStringLiteral("path %1 kind %2 outcome %3 added %4 listed %5")
                           .arg(report.path)
                           .arg(int(report.kind))
                           .arg(int(report.outcome))
                           .arg(report.added)
                           .arg(report.listed);
        for (const LeftOut &item : report.leftOut)
            line += QStringLiteral(" | left out %1 (%2)").arg(item.path).arg(int(item.reason));
        events << line;
    }
};

// One entry as a line with every field that adding fills.
QString describe(const FileEntry &e)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
        .arg(e.id)
        .arg(e.path, e.fileName, e.folder)
        .arg(e.attributes)
        .arg(e.size)
        .arg(e.needsRepair ? QStringLiteral("repaired") : QStringLiteral("as found"))
        .arg(e.title, e.artist, e.album, e.rowText);
}

// A varied stream: frames of 104 bytes (32 kbps) and 417 bytes (128 kbps) in a pattern of its
// own, so that files differ in bitrate kind and average.
QByteArray stream(int number, int frames)
{
    QByteArray low(104, '\0');
    low[0] = char(0xFF);
    low[1] = char(0xFB);
    low[2] = char(0x10);
    QByteArray high(417, '\0');
    high[0] = char(0xFF);
    high[1] = char(0xFB);
    high[2] = char(0x90);
    QByteArray bytes;
    for (int i = 0; i < frames; ++i)
        bytes += (number % 3 != 0 && i % (2 + number % 5) == 0) ? high : low;
    return bytes;
}

struct ParallelAddingTest : ::testing::Test
{
    QTemporaryDir dir;
    QString root;
    QString music;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
        music = root + QStringLiteral("music/");
    }

    void file(const QString &relative, const QByteArray &bytes) { ASSERT_TRUE(writeFile(music + relative, bytes)); }

    void hardLink(const QString &from, const QString &to)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(music + to).path()));
        ASSERT_EQ(::link(QFile::encodeName(music + from).constData(), QFile::encodeName(music + to).constData()), 0);
    }

    // Good songs with and without tags, damaged and mendable ones, duplicates through hard
    // links and other paths, files named .mp3 that are no MPEG audio, a playlist and a link to
    // a folder, spread over several folders.
    void makeMixedFolder()
    {
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("disc %1/track %2.mp3").arg(i % 3).arg(i, 2, 10, QLatin1Char('0'));
            QByteArray bytes = stream(i, 60 + i * 7);
            if (i % 4 == 0)
                bytes += fixture::id3v1("Title " + QByteArray::number(i), "Artist", "Album");
            file(name, bytes);
        }
        file("damaged/noise.mp3", fixture::noise(20000));
        file("damaged/short.mp3", stream(1, 20).left(3000));
        file("damaged/cut.mp3", stream(2, 200).left(900)); // too small
        // A few frames, too few for the scan: the validator gets to mend it.
        file("damaged/mendable.mp3", MendMark + stream(3, 5) + fixture::noise(9000));
        file("damaged/junk inside.mp3", fixture::noise(7000) + stream(5, 150));
        file("not mpeg/wave.mp3", QByteArray("RIFF\x24\x10\x00\x00WAVEfmt ", 16) + fixture::noise(8000));
        file("not mpeg/text.mp3", QByteArray("just some text\n").repeated(600));
        file("not mpeg/.hidden.mp3", stream(7, 100));
        file("not mpeg/cover.jpg", stream(8, 100));
        hardLink("disc 0/track 00.mp3", "links/same as 00.mp3");
        hardLink("disc 1/track 10.mp3", "a first/same as 10.mp3"); // met before its other name
        hardLink("disc 2/track 05.mp3", "links/same as 05.mp3");
        file("lists/mix.m3u", "../disc 1/track 04.mp3\n../links\n../damaged/noise.mp3\n../disc 0/track 33.mp3\n");
        ASSERT_TRUE(QFile::link(music + "disc 2", music + "links/to disc 2"));
    }

    QStringList paths() const
    {
        return {music, music + "lists/mix.m3u", music + "disc 0/track 03.mp3", music + "missing.mp3",
                music + "damaged/noise.mp3", music + "not mpeg/cover.jpg"};
    }

    AddOptions options(int threads) const
    {
        AddOptions o;
        o.threads = threads;
        o.repairInvalid = true;
        o.tempFolder = root + QStringLiteral("repair/");
        // A stand-in validator: mends marked files into a clean stream, leaves the rest.
        o.repair = [](const QString &copy, qint64, const std::atomic<bool> *) {
            if (readFile(copy).startsWith(MendMark))
                writeFile(copy, stream(4, 120));
            return RepairRun::Ended;
        };
        return o;
    }

    // The list and everything reported when adding the mixed folder with `threads` threads.
    std::pair<QStringList, QStringList> addAll(int threads)
    {
        JobList list;
        Record record;
        AddContext context(list);
        context.options = options(threads);
        context.listener = &record;
        AddPaths(context, paths());
        QStringList entries;
        for (const FileEntry &e : list.entries())
            entries << describe(e);
        record.events << QStringLiteral("added %1 listed %2 left out %3")
                             .arg(context.added)
                             .arg(context.listed)
                             .arg(context.leftOut.size());
        return {entries, record.events};
    }
};

TEST_F(ParallelAddingTest, ManyThreadsGiveTheListOfOneThread)
{
    makeMixedFolder();
    const auto [entries, events] = addAll(1);

    // The folder is a fair test: it adds, refuses, repairs and finds duplicates.
    ASSERT_GT(entries.size(), 30);
    const QString all = entries.join('\n');
    const QStringList mended = entries.filter("/mendable.mp3|");
    ASSERT_EQ(mended.size(), 1);
    EXPECT_TRUE(mended[0].contains("|repaired|"));
    EXPECT_TRUE(all.contains("a first/same as 10.mp3"));
    EXPECT_FALSE(all.contains("disc 1/track 10.mp3")) << "the same file, met first under another name";
    EXPECT_FALSE(all.contains("links/same as"));
    EXPECT_FALSE(all.contains("noise.mp3"));
    EXPECT_FALSE(all.contains("wave.mp3"));

    // More threads than cores, so that files are finished out of order; several runs, since
    // the order in which threads finish changes from run to run.
    for (int threads : {2, 3, 8, 2, 8}) {
        SCOPED_TRACE(threads);
        const auto [parallelEntries, parallelEvents] = addAll(threads);
        EXPECT_EQ(parallelEntries, entries);
        EXPECT_EQ(parallelEvents, events);
    }
    EXPECT_TRUE(QDir(root + "repair").isEmpty()) << "a repair copy outlived the adding";
}

TEST_F(ParallelAddingTest, FilesListedBeforeTheRunAreNotAddedAgain)
{
    makeMixedFolder();
    JobList list;
    AddContext first(list);
    first.options = options(4);
    AddPaths(first, {music + "disc 1"});
    const int before = list.count();
    ASSERT_GT(before, 0);

    AddContext second(list);
    second.options = options(4);
    AddPaths(second, {music + "a first", music + "disc 1", music + "disc 2"});
    EXPECT_EQ(second.listed, before + 1); // disc 1 again, and its hard link in "a first"
    std::vector<std::int32_t> ids;
    for (const FileEntry &e : list.entries())
        ids.push_back(e.id);
    ASSERT_EQ(int(ids.size()), before + second.added);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], std::int32_t(i + 1));
}

TEST_F(ParallelAddingTest, AbortStopsAddingRightAfterTheFileAtHand)
{
    for (int i = 0; i < 120; ++i)
        file(QStringLiteral("many/%1.mp3").arg(i, 3, 10, QLatin1Char('0')), stream(i, 80));

    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        JobList list;
        Record record;
        std::atomic<bool> abort{false};
        record.abortAfter3 = &abort;
        AddContext context(list);
        context.options = options(threads);
        context.abortRequest = &abort;
        context.listener = &record;
        EXPECT_EQ(AddPaths(context, {music + "many", music + "many/000.mp3"}), 3);
        EXPECT_EQ(list.count(), 3);
        // The examining threads are gone: nothing joins the list behind the caller's back.
        QThread::msleep(50);
        EXPECT_EQ(list.count(), 3);
        ASSERT_FALSE(record.events.isEmpty());
        EXPECT_TRUE(record.events.last().startsWith("path ")); // the cut path is still reported
    }

    // An abort requested before the run adds nothing at all.
    JobList list;
    std::atomic<bool> abort{true};
    AddContext context(list);
    context.options = options(4);
    context.abortRequest = &abort;
    EXPECT_EQ(AddPaths(context, {music + "many"}), 0);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ParallelAddingTest, TheAddingJobCancelsOnSeveralThreads)
{
    for (int i = 0; i < 150; ++i)
        file(QStringLiteral("many/%1.mp3").arg(i, 3, 10, QLatin1Char('0')), stream(i, 80));
    JobList list;
    AddingJob job(list);
    bool finished = false;
    bool wasAborted = false;
    QObject window;
    QObject::connect(&job, &AddingJob::finished, &window, [&](bool aborted) {
        finished = true;
        wasAborted = aborted;
    });
    QObject::connect(&job, &AddingJob::entryAdded, &job, [&] { job.requestAbort(); }, Qt::DirectConnection);
    AddOptions o = options(4);
    job.addPaths({music + "many"}, o);
    QElapsedTimer timer;
    timer.start();
    while ((job.isBusy() || !finished) && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(wasAborted);
    EXPECT_EQ(list.count(), 1);
}

TEST(UsableCores, FollowsTheAffinityOfTheThread)
{
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&saved));
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(UsableCores(), 1);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(saved), &saved), 0);
}

} // namespace
