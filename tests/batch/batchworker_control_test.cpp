// Pause, skip and stop while the encoder runs, and what each leaves in the results.
#include "batchfixture.h"

#include "batch/batchclock.h"
#include "support/testsupport.h"

#include <QDir>

#include <cerrno>
#include <csignal>
#include <thread>

namespace {

class WorkerControl : public BatchFixture
{
protected:
    // Waits until `condition` holds; false after `timeoutMs`.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
    {
        const qint64 end = BatchClockMs() + timeoutMs;
        while (!condition()) {
            if (BatchClockMs() > end)
                return false;
            BatchSleepMs(2);
        }
        return true;
    }

    static bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

    // Starts the worker on its own thread with a slow first file and waits for its encoder.
    qint64 startWithSlowFirstFile(const QByteArray &source = QByteArray(8192, 'x'))
    {
        encoderControl("[first]\nlines=40\ndelay_ms=50\n");
        first = addSource("music/first.mp3", source);
        second = addSource("music/second.mp3", source);
        worker = std::thread([this] { runWorker(); });
        EXPECT_TRUE(waitFor([this] { return !encoderStarts().isEmpty(); }));
        return encoderStarts().value(0).pid;
    }

    int startsOf(const QString &name) const
    {
        int count = 0;
        for (const EncoderStart &start : encoderStarts())
            count += start.input().endsWith(name) ? 1 : 0;
        return count;
    }

    std::thread worker;
    int first = 0;
    int second = 0;
};

struct RequestCase
{
    const char *name;
    RequestFlag BatchState::*press;
    // What the user does once the encoder was ended.
    std::function<void(BatchState &)> then;
    int firstRuns;
    bool firstRecorded;
    bool secondRecorded;
};

class WorkerRequest : public WorkerControl, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(WorkerRequest, EndsTheEncoderAndActsOnTheRequest)
{
    const RequestCase &c = GetParam();
    const qint64 pid = startWithSlowFirstFile();
    (state.*c.press) = 1;
    ASSERT_TRUE(waitFor([pid] { return processGone(pid); }));
    if (c.press == &BatchState::pauseRequested || c.press == &BatchState::stopQuestionOpen) {
        // A held request keeps the worker waiting; nothing starts meanwhile.
        BatchSleepMs(300);
        EXPECT_EQ(encoderStarts().size(), 1);
    }
    c.then(state);
    worker.join();

    EXPECT_EQ(startsOf("first.mp3"), c.firstRuns);
    EXPECT_EQ(startsOf("second.mp3"), c.secondRecorded ? 1 : 0);
    EXPECT_EQ(results.size(), (c.firstRecorded ? 1 : 0) + (c.secondRecorded ? 1 : 0));
    if (c.firstRecorded) {
        EXPECT_EQ(resultFor(first).status, FileStatus::Done);
    }
    if (c.secondRecorded) {
        EXPECT_EQ(resultFor(second).status, FileStatus::Done);
    }
    // A skip is consumed; no output of an ended run is left.
    EXPECT_EQ(state.skipRequested.load(), 0);
    EXPECT_FALSE(QFile::exists(path("out/first.mp3.out")));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WorkerRequest,
    ::testing::Values(
        RequestCase{"PauseThenResume", &BatchState::pauseRequested,
                    [](BatchState &s) { s.pauseRequested = 0; }, 2, true, true},
        RequestCase{"StopQuestionAnsweredNo", &BatchState::stopQuestionOpen,
                    [](BatchState &s) { s.stopQuestionOpen = 0; }, 2, true, true},
        RequestCase{"StopQuestionAnsweredYes", &BatchState::stopQuestionOpen,
                    [](BatchState &s) {
                        s.stopRequested = 1;
                        s.stopQuestionOpen = 0;
                    },
                    1, false, false},
        RequestCase{"PauseThenSkip", &BatchState::pauseRequested,
                    [](BatchState &s) {
                        s.skipRequested = 1;
                        s.pauseRequested = 0;
                    },
                    1, false, true},
        RequestCase{"Skip", &BatchState::skipRequested, [](BatchState &) {}, 1, false, true},
        RequestCase{"Stop", &BatchState::stopRequested, [](BatchState &) {}, 1, false, false}),
    [](const ::testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.name); });

TEST_F(WorkerControl, PauseReleasedBeforeTheWorkerLooksLeavesTheFileUnfinished)
{
    // The user resumes between the end of the encoder and the worker's next look.
    encoderEndedOnRequest = [this](int) { state.pauseRequested = 0; };
    startWithSlowFirstFile();
    state.pauseRequested = 1;
    worker.join();

    EXPECT_EQ(startsOf("first.mp3"), 1);
    EXPECT_EQ(resultFor(first).status, FileStatus::Unfinished);
    EXPECT_EQ(resultFor(first).outputSize, -1);
    EXPECT_EQ(resultFor(second).status, FileStatus::Done);
}

// The encoder says one status line and then nothing, and never ends by itself; the worker has
// no timer. Each request still reaches it, and a held file wakes on the request that ends the
// hold. Before each request the worker has taken the line and gone back to sleep.
TEST_F(WorkerControl, RequestsWakeASilentEncoderAndAHeldFile)
{
    // The second status line (10 %) comes late enough to be shown: the first half second of a
    // run shows nothing.
    encoderControl(QStringLiteral("delay_ms=600\nhold=%1\nhold_line=1\n").arg(path("never")));
    first = addSource("music/first.mp3");
    second = addSource("music/second.mp3");
    std::atomic<bool> ended{false};
    worker = std::thread([this, &ended] {
        runWorker();
        ended = true;
    });
    // Only a wake that never comes runs into this.
    constexpr int WatchdogMs = 120000;
    const auto lineShown = [this](const QString &name) {
        return waitFor([&] {
            for (const BatchState::FileInWork &file : state.filesInWork()) {
                if (file.fileName == name && file.progress > 0.0f)
                    return true;
            }
            return false;
        }, WatchdogMs);
    };

    // A failed look lets the encoders go on, so the worker ends and joins.
    struct AtEnd
    {
        std::function<void()> act;
        ~AtEnd() { act(); }
    } release{[this] {
        testsupport::writeFile(path("never"), "");
        if (worker.joinable())
            worker.join();
    }};
    ASSERT_TRUE(lineShown("first.mp3"));
    const qint64 firstRun = encoderStarts().value(0).pid;
    state.pauseRequested = 1;
    EXPECT_TRUE(waitFor([&] { return processGone(firstRun); }, WatchdogMs)) << "the pause reached the encoder";
    EXPECT_TRUE(waitFor([this] { return state.filesHolding.load() == 1; }, WatchdogMs));

    // Skip while paused, then resume: the held file wakes and takes the skip.
    state.skipRequested = 1;
    state.pauseRequested = 0;
    ASSERT_TRUE(lineShown("second.mp3")) << "the resume woke the held file";
    const qint64 secondRun = encoderStarts().value(1).pid;

    state.stopRequested = 1;
    EXPECT_TRUE(waitFor([&] { return ended.load(); }, WatchdogMs)) << "the stop reached the encoder";
    worker.join();
    EXPECT_TRUE(processGone(secondRun));
    EXPECT_EQ(startsOf("first.mp3"), 1);
    EXPECT_EQ(startsOf("second.mp3"), 1);
    EXPECT_TRUE(results.isEmpty()); // the first skipped, the second stopped
    EXPECT_EQ(state.skipRequested.load(), 0);
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(WorkerControl, EncoderKilledFromOutsideFailsAndLeavesTheSourceAlone)
{
    job.settings.outputMode = 2;
    // Larger than the encoder's output, so that the second file's new file may replace it.
    const QByteArray source(400000, 'x');
    const qint64 pid = startWithSlowFirstFile(source);
    BatchSleepMs(200);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    worker.join();

    EXPECT_EQ(resultFor(first).status, FileStatus::EncodingFailed);
    EXPECT_EQ(testsupport::readFile(path("music/first.mp3")), source);
    EXPECT_EQ(resultFor(second).status, FileStatus::Done);
    EXPECT_EQ(QDir(path("music")).entryList({"*.out"}, QDir::Files), QStringList());
}

TEST_F(WorkerControl, ProgressFollowsTheStatusLineOnlyWhenItsTotalCanBeFound)
{
    struct Case
    {
        const char *frames;
        bool moves;
    } cases[] = {{"1000", true}, {"10000000000000000", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frames);
        results.clear();
        job.queue.clear();
        encoderControl(QStringLiteral("frames=%1\nlines=12\ndelay_ms=100\n").arg(c.frames));
        const int id = addSource(QStringLiteral("music/%1.mp3").arg(c.frames));
        state.fileProgress = 0.0f; // the previous case's last reading must not count
        std::atomic<bool> running{true};
        float highest = 0.0f;
        std::thread watcher([&] {
            while (running.load()) {
                highest = std::max(highest, state.fileProgress.load());
                BatchSleepMs(5);
            }
        });
        runWorker();
        running = false;
        watcher.join();
        EXPECT_EQ(resultFor(id).status, FileStatus::Done);
        EXPECT_GE(state.secondsLeft.load(), 1);
        EXPECT_LE(state.secondsLeft.load(), 86399);
        if (c.moves) {
            EXPECT_GT(highest, 10.0f);
            EXPECT_NE(state.secondsLeft.load(), BatchState::InitialSecondsLeft);
        } else {
            EXPECT_EQ(highest, 0.0f);
        }
    }
}

} // namespace
