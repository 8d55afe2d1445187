/*
 * Drives a ProgressReporter with hand-built snapshots and fixed clock times, and records through a
 * fake display which fields it sets and in what order. The tests cover when showing starts, the
 * time-left text before an estimate, and the pacing of title and time against bars updated on
 * every call. They also cover pause and resume, the end of a batch, following a live BatchState on
 * the reporter's own timer, and per-file lines while several files are in work. Taskbar entries
 * are built on a connection that was never opened, so their stored values can be read back.
 */
#include "batch/progressformat.h"
#include "batch/progressreporter.h"
#include "batch/taskbarprogress.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes down every field the reporter sets, in order.
class RecordingDisplay : public ProgressDisplay
{
public:
    // Each call is kept as "<field> <text>" in call order; take() hands the list over and empties
    // it, so every check sees only the calls since the previous one.
    QStringList calls;
    void setTitle(const QString &t) override { calls << "title " + t; }
    void setTimeLeft(const QString &t) override { calls << "time " + t; }
    void setFileName(const QString &t) override { calls << "name " + t; }
    void setFolder(const QString &t) override { calls << "folder " + t; }
    void setFilesLeft(const QString &t) override { calls << "left " + t; }
    void setFileBar(int p) override { calls << "file " + QString::number(p); }
    void setOverallBar(int p) override { calls << "overall " + QString::number(p); }
    QStringList take()
    {
        QStringList taken = calls;
        calls.clear();
        return taken;
    }
};

// The tests pass id 0 for snapshots taken before any file has started.
ProgressSnapshot snapshot(int total, int left, double file, double overall, int seconds, int id,
                          const QString &name = QString(), const QString &folder = QString())
{
    ProgressSnapshot s;
    s.running = true;
    s.totalFiles = total;
    s.filesLeft = left;
    s.fileProgress = file;
    s.overallProgress = overall;
    s.secondsLeft = seconds;
    s.current.id = id;
    s.current.fileName = name;
    s.current.folder = folder;
    return s;
}

// A taskbar entry without a bus: it keeps its values, sends nothing.
std::unique_ptr<TaskbarProgress> offlineTaskbar()
{
    return std::make_unique<TaskbarProgress>(0, 100, TaskbarProgress::Normal, QStringLiteral("application://x.desktop"),
                                             QDBusConnection(QStringLiteral("no such connection")));
}

} // namespace

TEST(ProgressReporter, ShowsNothingUntilTheFirstFileStarts)
{
    RecordingDisplay display;
    ProgressReporter reporter(display, nullptr, "Sonivex", "Paused");
    // A batch of 3 with no current file, then an empty batch, leave the display untouched, yet
    // refresh still returns true because the batch is running.
    EXPECT_TRUE(reporter.refresh(snapshot(3, 3, 0, 0, 35999, 0), 1000));
    EXPECT_TRUE(reporter.refresh(snapshot(0, 0, 0, 0, 35999, 0), 1100));
    EXPECT_EQ(display.take(), QStringList());
    // The first file brings all seven fields in a fixed order, with ampersands doubled in name and
    // folder; 35999 seconds shows as the window's own text, not a clock.
    EXPECT_TRUE(reporter.refresh(snapshot(3, 2, 0, 0, 35999, 7, "a & b.mp3", "/Music/R&B/"), 1200));
    EXPECT_EQ(display.take(), (QStringList{"title 0.00% - Sonivex", "time 9:59:59", "name a && b.mp3",
                                           "folder /Music/R&&B/", "left 2", "file 0", "overall 0"}));
}

// Before the first estimate the field shows what the window opened with ("9:59:59", not the
// clock's "09:59:59"); an estimate, even one of that very value, is shown as a clock.
TEST(ProgressReporter, TheTimeLeftBeforeTheFirstEstimateIsTheWindowsOwnText)
{
    RecordingDisplay display;
    ProgressReporter reporter(display, nullptr, "Sonivex", "Paused");
    // 7260 seconds is 2 h 1 min, shown as 02:01:00; after that estimate, 35999 in the last step
    // comes out as the clock's 09:59:59.
    const struct
    {
        int seconds;
        const char *shown;
    } steps[] = {
        {35999, "time 9:59:59"}, {35999, "time 9:59:59"}, {7260, "time 02:01:00"}, {35999, "time 09:59:59"},
    };
    qint64 now = 1000;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.shown);
        EXPECT_TRUE(reporter.refresh(snapshot(3, 2, 0, 0, step.seconds, 1, "a.mp3", "/m/"), now));
        // Moving the clock past RefreshMs makes title and time due again on every step.
        now += ProgressReporter::RefreshMs + 1;
        EXPECT_TRUE(display.take().contains(step.shown));
    }
    EXPECT_EQ(UnestimatedTimeLeftText(), "9:59:59");
}

// The first files may end between two of the reporter's looks; it starts with the file it finds.
TEST(ProgressReporter, StartsWithALaterFileWhenTheFirstWentByUnseen)
{
    RecordingDisplay display;
    ProgressReporter reporter(display, nullptr, "Sonivex", "Paused");
    EXPECT_TRUE(reporter.refresh(snapshot(5, 5, 0, 0, 35999, 0), 1000));
    EXPECT_EQ(display.take(), QStringList());
    // Five files with three already gone: the file with id 9, at 10% with 42% overall, is the
    // first one seen, and all fields come with it.
    EXPECT_TRUE(reporter.refresh(snapshot(5, 2, 10, 42, 60, 9, "c.mp3", "/m/"), 1100));
    EXPECT_EQ(display.take(), (QStringList{"title 42.00% - Sonivex", "time 01:00", "name c.mp3", "folder /m/",
                                           "left 2", "file 10", "overall 42"}));
}

TEST(ProgressReporter, RefreshesTitleAndTimeHalfSecondlyAndLabelsOnAFileChange)
{
    RecordingDisplay display;
    auto taskbar = offlineTaskbar();
    TaskbarProgress *bar = taskbar.get();
    ProgressReporter reporter(display, std::move(taskbar), "Sonivex", "Paused");
    const struct
    {
        ProgressSnapshot snapshot;
        qint64 now;
        QStringList calls;
    } steps[] = {
        {snapshot(2, 1, 10, 5, 100, 1, "one.mp3", "/m/"), 1000,
         {"title 5.00% - Sonivex", "time 01:40", "name one.mp3", "folder /m/", "left 1", "file 10", "overall 5"}},
        {snapshot(2, 1, 20.4, 10.2, 90, 1, "one.mp3", "/m/"), 1100, {"file 20", "overall 10"}},
        {snapshot(2, 1, 30.5, 15.25, 80, 1, "one.mp3", "/m/"), 1500, {"file 31", "overall 15"}},
        {snapshot(2, 1, 40, 20, 3600, 1, "one.mp3", "/m/"), 1501,
         {"title 20.00% - Sonivex", "time 01:00:00", "file 40", "overall 20"}},
        {snapshot(2, 0, 0, 50, 60, 2, "two.mp3", "/n/"), 1600,
         {"name two.mp3", "folder /n/", "left 0", "file 0", "overall 50"}},
    };
    // Bars follow every snapshot, rounded to whole percent (20.4 to 20, 30.5 to 31). Title and
    // time wait: 500 ms after the full update at 1000 is not enough, 501 ms is. The file change at
    // 1600 sends name, folder, files left and bars, but not title or time.
    int i = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(i++);
        EXPECT_TRUE(reporter.refresh(step.snapshot, step.now));
        EXPECT_EQ(display.take(), step.calls);
    }
    // The taskbar holds the overall 20 from the title refresh at 1501, not the 50 of the file
    // change at 1600.
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(bar->state(), TaskbarProgress::Normal);
}

TEST(ProgressReporter, APauseChangesTheTitleOnceAndFreezesTheFields)
{
    RecordingDisplay display;
    auto taskbar = offlineTaskbar();
    TaskbarProgress *bar = taskbar.get();
    ProgressReporter reporter(display, std::move(taskbar), "Sonivex", "Paused");
    ProgressSnapshot s = snapshot(1, 0, 40, 40, 100, 1, "one.mp3", "/m/");
    reporter.refresh(s, 1000);
    display.take();

    s.holding = true;
    s.fileProgress = 0; // the killed run's progress must not show while paused
    EXPECT_TRUE(reporter.refresh(s, 1100));
    // While held, only the title changes, keeping the last overall 40%; the dropped file progress
    // is not sent.
    EXPECT_EQ(display.take(), QStringList{"title 40.00% Paused - Sonivex"});
    EXPECT_EQ(bar->state(), TaskbarProgress::Paused);
    EXPECT_TRUE(reporter.refresh(s, 1200));
    EXPECT_TRUE(reporter.refresh(s, 5000));
    EXPECT_EQ(display.take(), QStringList());

    s.holding = false;
    // Resuming sends title and time at once, together with both bars.
    EXPECT_TRUE(reporter.refresh(s, 5100));
    EXPECT_EQ(display.take(), (QStringList{"title 40.00% - Sonivex", "time 01:40", "file 0", "overall 40"}));
    EXPECT_EQ(bar->state(), TaskbarProgress::Normal);

    // A second pause shows its title again.
    s.holding = true;
    reporter.refresh(s, 5200);
    EXPECT_EQ(display.take(), QStringList{"title 40.00% Paused - Sonivex"});
}

TEST(ProgressReporter, EndsWhenTheBatchStopsRunning)
{
    RecordingDisplay display;
    auto taskbar = offlineTaskbar();
    TaskbarProgress *bar = taskbar.get();
    ProgressReporter reporter(display, std::move(taskbar), "Sonivex", "Paused");
    reporter.refresh(snapshot(1, 0, 50, 50, 10, 1), 1000);
    display.take();
    ProgressSnapshot ended = snapshot(1, 0, 100, 100, 1, 1);
    ended.running = false;
    // A stopped batch makes refresh return false and takes the taskbar entry to NoProgress.
    EXPECT_FALSE(reporter.refresh(ended, 1100));
    EXPECT_EQ(bar->state(), TaskbarProgress::NoProgress);
    // Once ended the reporter stays ended: a running snapshot with a new file still returns false
    // and shows nothing.
    EXPECT_FALSE(reporter.refresh(snapshot(1, 0, 0, 0, 1, 2), 1200));
    EXPECT_EQ(display.take(), QStringList());
}

TEST(ProgressReporter, FollowsABatchStateOnItsTimer)
{
    RecordingDisplay display;
    ProgressReporter reporter(display, offlineTaskbar(), "Sonivex", "Paused");
    BatchState state;
    state.running = 1;
    state.totalFiles = 2;
    state.filesLeft = 1;
    state.overallProgress = 25.0f;
    state.setCurrentFile(4, "file.mp3", "/music/");
    bool finished = false;
    QObject::connect(&reporter, &ProgressReporter::finished, [&] { finished = true; });
    // From here the reporter reads state on its own timer; the loop spins events for up to 5 s
    // until the file name appears.
    reporter.start(state);

    QElapsedTimer timer;
    timer.start();
    while (!display.calls.contains("name file.mp3") && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(display.calls.contains("title 25.00% - Sonivex"));
    // Clearing running lets the next timer tick end the run and emit finished, which is awaited
    // for up to 10 s in all.
    state.running = 0;
    while (!finished && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(finished);
}

TEST(ProgressReporter, ALinePerFileInWorkWhileSeveralAre)
{
    struct LineDisplay : RecordingDisplay
    {
        // Lines are recorded as name and rounded percent joined by commas, so one call reads as a
        // single string.
        void setFilesInWork(const QList<FileLine> &lines) override
        {
            QStringList shown;
            for (const FileLine &line : lines)
                shown << line.name + ' ' + QString::number(line.percent);
            calls << "lines " + shown.join(", ");
        }
    } display;
    ProgressReporter reporter(display, nullptr, "Sonivex", "Paused");
    ProgressSnapshot s = snapshot(4, 2, 40, 30, 100, 1, "one.mp3", "/m/");
    // 40.4 rounds to 40 and 7.6 to 8; these lines keep the single ampersand in a name.
    s.inWork = {{1, "one.mp3", "/m/", 40.4f}, {2, "two & more.mp3", "/m/", 7.6f}};
    reporter.refresh(s, 1000);
    EXPECT_TRUE(display.take().contains("lines one.mp3 40, two & more.mp3 8"));

    // Unchanged lines are not sent again; a change is.
    reporter.refresh(s, 1100);
    EXPECT_FALSE(display.take().join('|').contains("lines"));
    s.inWork[1].progress = 50.0f;
    reporter.refresh(s, 1200);
    EXPECT_TRUE(display.take().contains("lines one.mp3 40, two & more.mp3 50"));

    // Down to one file in work: no lines.
    s.inWork.pop_back();
    reporter.refresh(s, 1300);
    // The lines are cleared with an empty list, recorded as "lines ".
    EXPECT_TRUE(display.take().contains("lines "));
}
