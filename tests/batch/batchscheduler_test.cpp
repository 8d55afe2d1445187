// The batch with one file in work and with several at once: the user's requests, questions,
// repair, targets two files share, the order of the results and the encoder's priority. Each case
// runs with 1 and with 3 slots; encoders wait on a file the test makes, never on time.
#include "batchfixture.h"

#include "batch/batchclock.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Polls every 2 ms on the batch clock and gives up once the deadline (60 s by default) has passed;
// the tests wait on events, and the deadline only bounds a hang.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    const qint64 end = BatchClockMs() + timeoutMs;
    while (!condition()) {
        if (BatchClockMs() > end)
            return false;
        BatchSleepMs(2);
    }
    return true;
}

bool processGone(qint64 pid)
{
    // Signal 0 only probes for the process. Only ESRCH counts as gone, so an error such as EPERM
    // keeps the process counted as present. A child that has not yet been reaped still exists, so
    // this turns true only after it has been collected.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Takes the right to raise priority from this thread (and the threads and children it starts)
// while it lives, so that a program run by root is held to what a normal user may do.
class WithoutNiceRight
{
public:
    // If reading the sets fails or CAP_SYS_NICE is not effective, there is nothing to drop and
    // dropped stays false. Otherwise only that bit is cleared, in the first data word, which holds
    // capabilities 0 to 31.
    WithoutNiceRight()
    {
        if (::syscall(SYS_capget, &header, saved) != 0 || (saved[0].effective & (1u << CAP_SYS_NICE)) == 0)
            return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~(1u << CAP_SYS_NICE);
        dropped = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    // Restores the saved sets only when the drop succeeded, so a failed drop never writes anything
    // back.
    ~WithoutNiceRight()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }

private:
    // Version 3 of the interface uses two data words, hence saved[2]; pid 0 addresses the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
};

class Slots : public BatchFixture, public ::testing::WithParamInterface<int>
{
protected:
    // The parameter is the number of files in work at once; it is copied into the job after the
    // base fixture has set up.
    void SetUp() override
    {
        BatchFixture::SetUp();
        job.parallelFiles = GetParam();
    }

    // Lists `count` sources named file0.mp3, file1.mp3, ... in a folder of their own (a job list
    // takes a file once).
    void addFiles(int count, const QString &folder = QStringLiteral("music"))
    {
        for (int n = 0; n < count; ++n)
            ids << addSource(QStringLiteral("%1/file%2.mp3").arg(folder).arg(n));
    }

    // Encoders of inputs whose names contain `section` (all with an empty one) wait for the
    // release file once they have started.
    void holdEncoders(const QString &section = QString(), const QString &more = QString())
    {
        // With an empty section no header is written, so the hold line applies to every encoder;
        // `more` is placed ahead of any header.
        const QString header = section.isEmpty() ? QString() : QStringLiteral("[%1]\n").arg(section);
        encoderControl(more + header + QStringLiteral("hold=") + path("release") + QLatin1Char('\n'));
    }
    // The release file is only removed between request cases, so once written it stays in place
    // for the rest of a run.
    void release() { ASSERT_TRUE(testsupport::writeFile(path("release"), "go")); }

    void startBatch()
    {
        // The worker runs on its own thread so the test can watch encoders and set requests
        // meanwhile; join() or TearDown must end it.
        batch = std::thread([this] { runWorker(); });
    }
    void join()
    {
        if (batch.joinable())
            batch.join();
    }
    // A batch still running after a failed assertion is stopped and released before joining, since
    // destroying a joinable std::thread terminates the program.
    void TearDown() override
    {
        if (batch.joinable()) {
            state.stopRequested = 1;
            release();
            batch.join();
        }
    }

    // Counts logged starts whose input ends with the name, so a restarted file counts twice.
    int startsOf(const QString &name) const
    {
        int count = 0;
        for (const EncoderStart &start : encoderStarts())
            count += start.input().endsWith(name) ? 1 : 0;
        return count;
    }
    // For example, 3 slots with 2 files give 2, and 1 slot with 5 files gives 1.
    int inWorkAtOnce() const { return std::min(GetParam(), static_cast<int>(ids.size())); }
    // Waits until the first `count` encoders are running and returns their process ids.
    QList<qint64> waitForStarts(int count)
    {
        // Uses EXPECT so the test continues after a timeout; the result lists every logged pid,
        // which can be more than count.
        EXPECT_TRUE(waitFor([&] { return encoderStarts().size() >= count; }));
        QList<qint64> pids;
        for (const EncoderStart &start : encoderStarts())
            pids << start.pid;
        return pids;
    }
    QList<int> resultIds() const
    {
        QList<int> order;
        for (const FileResult &result : results.all())
            order << result.id;
        return order;
    }

    QList<int> ids;
    std::thread batch;
};

TEST_P(Slots, FilesInWorkAtOnceAndResultsInListOrder)
{
    // The first file is held until the others are through: they end first, yet are listed after it.
    addFiles(5);
    // Only file0's encoder waits. With 3 slots the other four files start and end while it holds,
    // yet the results must keep list order.
    holdEncoders(QStringLiteral("file0"));
    startBatch();
    waitForStarts(inWorkAtOnce());
    // With one slot the later files cannot start until file0 ends, so waiting for four ends would
    // only time out.
    if (GetParam() > 1) {
        ASSERT_TRUE(waitFor([&] { return encoderEnds() >= 4; }));
    }
    release();
    join();

    EXPECT_EQ(resultIds(), ids);
    for (int id : ids)
        EXPECT_EQ(resultFor(id).status, FileStatus::Done);
    EXPECT_EQ(state.filesLeft.load(), 0);
    EXPECT_EQ(state.overallProgress.load(), 100.0f);
}

struct RequestCase
{
    const char *name;
    std::function<void(BatchState &)> press;
    std::function<void(BatchState &)> then; // once every encoder in work has ended
    bool restarts;                          // the files in work run again
    bool firstRecorded;                     // the oldest file in work keeps its result
    bool restRecorded;
};

class SlotRequest : public Slots
{
protected:
    void runCase(const RequestCase &c)
    {
        // jobs is not cleared between cases and a job list takes a path only once, so each case
        // lists its files under a folder of its own.
        addFiles(4, QString::fromLatin1(c.name));
        holdEncoders();
        startBatch();
        const QList<qint64> pids = waitForStarts(inWorkAtOnce());
        c.press(state);
        // Every encoder started before the request must be ended by the batch itself before the
        // case goes on.
        for (qint64 pid : pids)
            ASSERT_TRUE(waitFor([pid] { return processGone(pid); }));
        if (c.restarts) {
            ASSERT_TRUE(waitFor([&] { return state.filesHolding.load() == inWorkAtOnce(); }));
        }
        c.then(state);
        release();
        join();

        // A file in work runs once, or twice when it is restarted; a file not yet in work runs
        // only if it is recorded. For example, PauseThenSkip with 3 slots expects file0 to run
        // once with no result, file1 and file2 to run twice, and file3 once.
        const int inWork = inWorkAtOnce();
        for (int n = 0; n < ids.size(); ++n) {
            SCOPED_TRACE(n);
            const QString name = QStringLiteral("file%1.mp3").arg(n);
            const bool recorded = n == 0 ? c.firstRecorded : c.restRecorded;
            int runs = recorded ? 1 : 0;
            if (n < inWork)
                runs = (c.restarts && (n > 0 || c.firstRecorded)) ? 2 : 1;
            EXPECT_EQ(startsOf(name), runs);
            // resultFor gives id 0 when a file has no result.
            EXPECT_EQ(resultFor(ids[n]).id, recorded ? ids[n] : 0);
            if (recorded) {
                EXPECT_EQ(resultFor(ids[n]).status, FileStatus::Done);
            }
        }
        EXPECT_EQ(state.skipRequested.load(), 0);
        // No reserved output name ("*.out*") and no hidden file may be left in the output folder
        // after any request.
        EXPECT_EQ(QDir(path("out")).entryList({"*.out*", ".*"}, QDir::Files | QDir::Hidden), QStringList());
    }
};

TEST_P(SlotRequest, EndsTheEncodersAndActsOnTheRequest)
{
    // An open stop question without a stop request acts like a pause, and closing it resumes. A
    // stop ends the batch with no result even for files never started.
    const RequestCase cases[] = {
        {"PauseThenResume", [](BatchState &s) { s.pauseRequested = 1; },
         [](BatchState &s) { s.pauseRequested = 0; }, true, true, true},
        {"StopQuestionAnsweredNo", [](BatchState &s) { s.stopQuestionOpen = 1; },
         [](BatchState &s) { s.stopQuestionOpen = 0; }, true, true, true},
        {"PauseThenSkip", [](BatchState &s) { s.pauseRequested = 1; },
         [](BatchState &s) {
             s.skipRequested = 1;
             s.pauseRequested = 0;
         },
         true, false, true},
        {"Stop", [](BatchState &s) { s.stopRequested = 1; }, [](BatchState &) {}, false, false, false},
        {"StopQuestionAnsweredYes", [](BatchState &s) { s.stopQuestionOpen = 1; },
         [](BatchState &s) {
             s.stopRequested = 1;
             s.stopQuestionOpen = 0;
         },
         false, false, false},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the state from SetUp. Each later case ends the previous batch, then
        // clears the queue, results, state, output folder, release file and encoder log.
        if (!ids.isEmpty()) {
            // A fresh batch in a fresh folder for each case.
            TearDown();
            ids.clear();
            job.queue.clear();
            results.clear();
            state.reset();
            QDir(path("out")).removeRecursively();
            QFile::remove(path("release"));
            QFile::remove(path("bin/encoder.log"));
        }
        runCase(c);
    }
}

TEST_P(SlotRequest, SkipEndsOnlyTheOldestFileInWork)
{
    addFiles(4);
    holdEncoders();
    startBatch();
    waitForStarts(inWorkAtOnce());
    qint64 oldest = 0;
    for (const EncoderStart &start : encoderStarts())
        oldest = start.input().endsWith("file0.mp3") ? start.pid : oldest;
    // Only the oldest file is ended. With 3 slots, file1 and file2 keep running and are started
    // only once.
    state.skipRequested = 1;
    ASSERT_TRUE(waitFor([&] { return processGone(oldest); }));
    release();
    join();

    EXPECT_EQ(startsOf("file0.mp3"), 1);
    EXPECT_EQ(resultFor(ids[0]).id, 0);
    EXPECT_EQ(resultIds(), ids.mid(1));
    for (int n = 1; n < ids.size(); ++n)
        EXPECT_EQ(startsOf(QStringLiteral("file%1.mp3").arg(n)), 1);
    // The request is cleared once it has been handled.
    EXPECT_EQ(state.skipRequested.load(), 0);
}

TEST_P(Slots, EncoderEndedWithTheUserStopIsNoFailure)
{
    // Ctrl+C reaches the encoder too: it may die before the batch ends it. Neither a repair nor
    // a second run follows.
    job.settings.repairInvalid = 1;
    addFiles(2);
    holdEncoders();
    startBatch();
    const QList<qint64> pids = waitForStarts(inWorkAtOnce());
    // The stop is set before the encoders are signalled, so when they die of SIGINT the request is
    // already there; neither a repair, a rerun nor any result may follow.
    state.stopRequested = 1;
    for (qint64 pid : pids)
        ::kill(static_cast<pid_t>(pid), SIGINT);
    join();

    EXPECT_EQ(encoderStarts().size(), inWorkAtOnce());
    EXPECT_TRUE(repairCalls().isEmpty());
    EXPECT_TRUE(results.isEmpty());
}

TEST_P(Slots, FailedFileIsRepairedAndRetriedWhileOthersRun)
{
    job.settings.repairInvalid = 1;
    // "[file1]" matches the source only, not its repair copy.
    encoderControl("[file1]\nexit=1\n");
    addFiles(4);
    runWorker();

    EXPECT_EQ(resultIds(), ids);
    for (int id : ids)
        EXPECT_EQ(resultFor(id).status, FileStatus::Done);
    EXPECT_TRUE(resultFor(ids[1]).repaired);
    ASSERT_EQ(repairCalls().size(), 1);
    // Four files plus the one rerun of file1 after its repair.
    EXPECT_EQ(encoderStarts().size(), 5);
    // The repair copy must be gone from the temporary folder afterwards.
    EXPECT_EQ(QDir(job.tempFolder).entryList(QDir::Files), QStringList());
}

TEST_P(Slots, OverwriteQuestionHoldsOnlyItsOwnFile)
{
    addFiles(3);
    QDir().mkpath(path("out"));
    ASSERT_TRUE(testsupport::writeFile(path("out/file1.mp3"), "existing"));
    holdEncoders();
    int runningWhileAsked = -1;
    // Runs on the thread that asks about file1. With 3 slots it waits for the other encoders and
    // counts those still running (starts minus ends), which should be file0 and file2. With one
    // slot, file0 has already ended, so the count is 0.
    ui.whileAsking = [&] {
        // The other two files go on while the question is open.
        if (GetParam() > 1) {
            EXPECT_TRUE(waitFor([&] { return encoderStarts().size() >= 2; }));
        }
        runningWhileAsked = static_cast<int>(encoderStarts().size()) - encoderEnds();
        release();
    };
    ui.answerOverwrite({OverwriteAnswer::Replace});
    if (GetParam() == 1)
        release(); // one at a time, the first file ends before the second asks
    runWorker();

    EXPECT_EQ(ui.overwriteAsked(), QStringList{path("out/file1.mp3")});
    EXPECT_EQ(runningWhileAsked, GetParam() > 1 ? 2 : 0);
    EXPECT_EQ(resultIds(), ids);
    for (int id : ids)
        EXPECT_EQ(resultFor(id).status, FileStatus::Done);
    // The Replace answer puts the encoded file in place of the existing one.
    EXPECT_NE(testsupport::readFile(path("out/file1.mp3")), QByteArray("existing"));
}

TEST_P(Slots, AnswerForAllHoldsForEveryFileInWorkAndAfter)
{
    struct Case
    {
        OverwriteAnswer answer;
        bool replaced;
    } cases[] = {{OverwriteAnswer::ReplaceAll, true}, {OverwriteAnswer::KeepAll, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // A folder per answer keeps the two cases' targets apart.
        const QString folder = QStringLiteral("out%1").arg(int(c.answer));
        job.settings.outputFolder = path(folder) + QLatin1Char('/');
        job.queue.clear();
        ids.clear();
        results.clear();
        // A separate ScriptedUi per case, handed straight to the scheduler, so each case counts
        // only its own questions.
        ScriptedUi answers;
        answers.answerOverwrite({c.answer});
        QDir().mkpath(path(folder));
        for (int n = 0; n < 5; ++n) {
            const QString name = QStringLiteral("%1-%2.mp3").arg(folder).arg(n);
            ids << addSource("music/" + name);
            ASSERT_TRUE(testsupport::writeFile(path(folder + "/" + name), "existing"));
        }
        BatchScheduler scheduler(job, state, results, answers, texts);
        state.running = 1;
        scheduler.run();

        // Five existing targets get one question: the "all" answer covers the files already in
        // work and every later one. KeepAll leaves every target as it was and records no result.
        EXPECT_EQ(answers.overwriteAsked().size(), 1);
        EXPECT_EQ(resultIds(), c.replaced ? ids : QList<int>());
        for (int n = 0; n < 5; ++n) {
            const QByteArray now = testsupport::readFile(path(QStringLiteral("%1/%1-%2.mp3").arg(folder).arg(n)));
            EXPECT_EQ(now == "existing", !c.replaced) << n;
        }
    }
}

TEST_P(Slots, TwoFilesForOneTargetNeverWriteItAtOnce)
{
    struct Case
    {
        OverwriteAnswer answer;
        bool secondRecorded;
    } cases[] = {{OverwriteAnswer::Replace, true}, {OverwriteAnswer::Keep, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The two song.mp3 sources in different folders map to one target in the shared output
        // folder.
        const QString folder = QStringLiteral("clash%1").arg(int(c.answer));
        job.settings.outputFolder = path(folder) + QLatin1Char('/');
        job.queue.clear();
        results.clear();
        QFile::remove(path("bin/encoder.log"));
        ScriptedUi answers;
        answers.answerOverwrite({c.answer});
        const int first = addSource(folder + "/a/song.mp3");
        const int second = addSource(folder + "/b/song.mp3");
        const int other = addSource(folder + "/a/other.mp3");
        BatchScheduler scheduler(job, state, results, answers, texts);
        state.running = 1;
        scheduler.run();

        // The second file waits for the first and then finds its new file like any existing one.
        EXPECT_EQ(answers.overwriteAsked(), QStringList{path(folder + "/song.mp3")});
        // Log lines are tab-separated, beginning "start" or "end" followed by the pid. The loop
        // finds the first song's pid, the line where that encoder ended, and the line where the
        // second song started.
        const QList<QByteArray> log = testsupport::readFile(path("bin/encoder.log")).split('\n');
        qint64 firstPid = 0;
        int firstEnd = -1, secondStart = -1;
        for (int n = 0; n < log.size(); ++n) {
            const QList<QByteArray> fields = log[n].split('\t');
            if (fields.value(0) == "start" && log[n].contains("/a/song.mp3"))
                firstPid = fields.value(1).toLongLong();
            if (fields.value(0) == "end" && fields.value(1).toLongLong() == firstPid)
                firstEnd = n;
            if (fields.value(0) == "start" && log[n].contains("/b/song.mp3"))
                secondStart = n;
        }
        // With Replace, the second encoder starts only after the first has ended; with Keep, it
        // never starts.
        if (c.secondRecorded) {
            EXPECT_GT(secondStart, firstEnd);
            EXPECT_GE(firstEnd, 0);
        } else {
            EXPECT_EQ(secondStart, -1);
        }
        QList<int> expected{first};
        if (c.secondRecorded)
            expected << second;
        expected << other;
        EXPECT_EQ(resultIds(), expected);
        EXPECT_EQ(resultFor(first).status, FileStatus::Done);
        // Only the two targets remain; no reserved output or hidden file is left behind.
        EXPECT_EQ(QDir(path(folder)).entryList(QDir::Files | QDir::Hidden), (QStringList{"other.mp3", "song.mp3"}));
    }
}

TEST_P(Slots, EncoderRunsAtItsOwnPriorityAlthoughTheSlotsRunLower)
{
    errno = 0;
    // getpriority can return -1 legitimately, so errno is cleared beforehand and checked
    // afterwards.
    const int base = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    if (base > 12)
        GTEST_SKIP() << "the test runs too nice to lower a thread below it";
    // Each run wants the base niceness, then two above it. Without the nice right, an encoder that
    // inherited its slot's lower priority could not return to the wanted value.
    for (int wanted : {base, base + 2}) {
        SCOPED_TRACE(wanted);
        // The job list and encoder log persist across runs, so each run's sources carry a name of
        // their own and starts are filtered by it.
        job.queue.clear();
        job.encoderNice = wanted;
        const QString name = QStringLiteral("nice%1").arg(wanted);
        addSource("music/" + name + "a.mp3");
        addSource("music/" + name + "b.mp3");
        // The files are worked on in slots that lowered their priority; their encoders must not
        // inherit it.
        const WithoutNiceRight normalUser;
        runWorker();
        int starts = 0;
        for (const EncoderStart &start : encoderStarts()) {
            if (!start.input().contains(name))
                continue;
            ++starts;
            EXPECT_EQ(start.nice, wanted);
        }
        EXPECT_EQ(starts, 2);
    }
}

// Both suites run with 1 and with 3 slots, named jobs1 and jobs3.
INSTANTIATE_TEST_SUITE_P(OneAndThreeAtOnce, Slots, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int> &info) { return "jobs" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(OneAndThreeAtOnce, SlotRequest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int> &info) { return "jobs" + std::to_string(info.param); });

} // namespace
