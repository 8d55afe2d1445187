// The frame around a batch: what the user is shown, in which order, and how it ends.
#include "batch/batchcontroller.h"

#include "batch/batchfrontend.h"
#include "batch/batchshutdown.h"
#include "batchfixture.h"

#include "support/testsupport.h"

#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include <thread>

namespace {

TEST(BatchCompletion, FlagsAndSettingChooseTheAction)
{
    struct Case
    {
        int stop, quit, shutdown;
        bool exitAfterBatch;
        CompletionAction action;
    } cases[] = {
        {0, 0, 0, false, CompletionAction::ShowResults},
        {0, 0, 1, false, CompletionAction::ShutDown},
        {0, 0, 1, true, CompletionAction::ShutDown},
        {0, 0, 0, true, CompletionAction::EndProgram},
        // A confirmed stop shows what was done, whatever was asked for afterwards.
        {1, 0, 1, false, CompletionAction::ShowResults},
        {1, 0, 0, true, CompletionAction::ShowResults},
        // Closing the progress window ends the program without results.
        {1, 1, 0, false, CompletionAction::EndProgram},
        {1, 1, 1, true, CompletionAction::EndProgram},
        {0, 1, 1, false, CompletionAction::ShowResults},
    };
    for (const Case &c : cases) {
        BatchState state;
        state.stopRequested = c.stop;
        state.quitRequested = c.quit;
        state.shutdownWhenDone = c.shutdown;
        EXPECT_EQ(DecideCompletion(state, c.exitAfterBatch), c.action)
            << c.stop << c.quit << c.shutdown << c.exitAfterBatch;
    }
}

// Notes every call with the state it saw; `onOpen` plays the user at the progress window.
class RecordingFrontEnd : public BatchFrontEnd
{
public:
    void hideMainWindow() override { note("hide"); }
    void openProgress(BatchState &state) override
    {
        note(QStringLiteral("open running=%1").arg(state.running.load()));
        if (onOpen)
            onOpen(state);
    }
    void closeProgress() override { note("close"); }
    void showResults(ResultList &results) override
    {
        note(QStringLiteral("results %1").arg(results.size()));
        shown = results.all();
    }
    void showNoResultsNotice() override { note("notice"); }
    void showMainWindow() override { note("show"); }
    void endProgram() override { note("end"); }
    void showFatalError(const QString &text) override { note("fatal " + text); }

    QStringList calls() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return noted;
    }

    // The threads the calls came on.
    QSet<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return callers;
    }

    void forget()
    {
        std::lock_guard<std::mutex> guard(lock);
        noted.clear();
    }

    std::function<void(BatchState &)> onOpen;
    QList<FileResult> shown;

private:
    void note(const QString &call)
    {
        std::lock_guard<std::mutex> guard(lock);
        noted << call;
        callers.insert(std::this_thread::get_id());
    }
    mutable std::mutex lock;
    QStringList noted;
    QSet<std::thread::id> callers;
};

class CountingShutdown : public SystemShutdown
{
public:
    void powerOff() override { ++calls; }
    std::atomic<int> calls{0};
};

class Controller : public BatchFixture
{
protected:
    void runBatch()
    {
        BatchController::Parts parts{&queue, &state, &results, &ui, &texts, &frontEnd, &shutdown};
        queue = job.queue;
        job.queue.clear();
        BatchController controller(job, parts);
        controller.start();
        controller.wait();
        EXPECT_TRUE(controller.finished());
    }

    BatchQueue queue;
    RecordingFrontEnd frontEnd;
    CountingShutdown shutdown;
};

TEST_F(Controller, RunsTheBatchAndShowsItsResults)
{
    addSource("music/one.mp3");
    addSource("music/two.mp3");
    runBatch();

    EXPECT_EQ(frontEnd.calls(),
              (QStringList{"hide", "open running=1", "close", "results 2", "show"}));
    EXPECT_EQ(frontEnd.shown.size(), 2);
    EXPECT_EQ(frontEnd.shown.value(0).status, FileStatus::Done);
    // The batch's collections are emptied once the results were seen.
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(state.running.load(), 0);
    EXPECT_EQ(shutdown.calls.load(), 0);
}

TEST_F(Controller, CompletionActions)
{
    struct Case
    {
        const char *name;
        std::function<void(BatchState &)> user;
        bool exitAfterBatch;
        QStringList calls;
        int powerOffs;
    } cases[] = {
        {"shut down when done", [](BatchState &s) { s.shutdownWhenDone = 1; }, false,
         {"hide", "open running=1", "close", "end"}, 1},
        {"end after the batch", [](BatchState &) {}, true, {"hide", "open running=1", "close", "end"}, 0},
        {"window closed", [](BatchState &s) {
             s.stopRequested = 1;
             s.quitRequested = 1;
         },
         false, {"hide", "open running=1", "close", "end"}, 0},
        // Stopped before the first file was done: nothing to show but the notice.
        {"stopped", [](BatchState &s) { s.stopRequested = 1; }, true,
         {"hide", "open running=1", "close", "notice", "show"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frontEnd.forget();
        shutdown.calls = 0;
        frontEnd.onOpen = c.user;
        job.settings.exitAfterBatch = c.exitAfterBatch ? 1 : 0;
        job.queue.clear();
        addSource(QStringLiteral("music/%1.mp3").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        runBatch();
        EXPECT_EQ(frontEnd.calls(), c.calls);
        EXPECT_EQ(shutdown.calls.load(), c.powerOffs);
    }
}

TEST_F(Controller, EveryFileKeptGivesTheNotice)
{
    addSource("music/one.mp3");
    testsupport::writeFile(path("out/one.mp3"), "existing");
    ui.answerOverwrite({OverwriteAnswer::KeepAll});
    runBatch();
    EXPECT_EQ(frontEnd.calls(), (QStringList{"hide", "open running=1", "close", "notice", "show"}));
}

// start() runs the begin step and returns while the files run elsewhere; the finish step comes
// back through the caller's event loop. Every call of the front end is made on the caller's
// thread, and so is the last word.
TEST_F(Controller, StartReturnsAndFinishesOnTheCallingThread)
{
    encoderControl("lines=10\ndelay_ms=50\n");
    addSource("music/slow.mp3");
    queue = job.queue;
    BatchController::Parts parts{&queue, &state, &results, &ui, &texts, &frontEnd, &shutdown};
    BatchController controller(job, parts);
    QEventLoop loop;
    std::thread::id finishedOn;
    controller.start([&] {
        finishedOn = std::this_thread::get_id();
        loop.quit();
    });
    EXPECT_FALSE(controller.finished());
    EXPECT_EQ(frontEnd.calls(), (QStringList{"hide", "open running=1"}));
    // Only a finish step that never comes runs into this.
    QTimer::singleShot(120000, &loop, [&] {
        ADD_FAILURE() << "the finish step did not come";
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(controller.finished());
    EXPECT_EQ(finishedOn, std::this_thread::get_id());
    EXPECT_EQ(frontEnd.calls(), (QStringList{"hide", "open running=1", "close", "results 1", "show"}));
    EXPECT_EQ(frontEnd.threads(), QSet<std::thread::id>{std::this_thread::get_id()});
}

// A stop question the user opens on the caller's thread once the files have ended, before the
// queued finish step was served there: the finish step waits until it is answered, then comes
// without any timer.
// A question of the progress display opened just as the files end (the stop question, or the
// shut-down question, which holds no file) keeps the display until it is answered.
TEST_F(Controller, FinishWaitsForAQuestionOpenedLate)
{
    struct Case
    {
        const char *name;
        RequestFlag BatchState::*flag;
        const char *source;
    };
    for (const Case &c : {Case{"stop question", &BatchState::stopQuestionOpen, "music/one.mp3"},
                          Case{"other question", &BatchState::questionOpen, "music/two.mp3"}}) {
        SCOPED_TRACE(c.name);
        frontEnd.forget();
        job.queue.clear();
        addSource(c.source);
        queue = job.queue;
        BatchController::Parts parts{&queue, &state, &results, &ui, &texts, &frontEnd, &shutdown};
        BatchController controller(job, parts);
        QEventLoop loop;
        controller.start([&] { loop.quit(); });
        // This thread serves no event meanwhile: the finish step is queued, not yet run.
        const auto watchdog = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!controller.filesEnded() && std::chrono::steady_clock::now() < watchdog)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(controller.filesEnded());

        // The question's own event loop serves the queued finish step first, then the answer.
        state.*c.flag = 1;
        QEventLoop question;
        bool closedWhileAsking = true;
        QMetaObject::invokeMethod(&question, [&] {
            closedWhileAsking = frontEnd.calls().contains("close");
            state.*c.flag = 0;
            question.quit();
        }, Qt::QueuedConnection);
        question.exec();
        EXPECT_FALSE(closedWhileAsking);

        QTimer::singleShot(120000, &loop, [&] {
            ADD_FAILURE() << "the finish step did not come";
            loop.quit();
        });
        if (!controller.finished())
            loop.exec();
        EXPECT_TRUE(controller.finished());
        EXPECT_EQ(frontEnd.calls(), (QStringList{"hide", "open running=1", "close", "results 1", "show"}));
    }
}

} // namespace
