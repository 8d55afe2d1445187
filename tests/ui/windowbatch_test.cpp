// A batch as the user runs it from the window program: Start in the main window, the progress
// window, the batch's questions as dialogs, the results window, and the main window again, with
// the real encoder on generated songs.
#include "batch/batchshutdown.h"
#include "batch/parallelfilesoption.h"
#include "batch/taskbarprogress.h"
#include "joblist/addcontext.h"
#include "joblist/addfiles.h"
#include "mainwindowfixture.h"
#include "support/testsupport.h"
#include "uitestsupport.h"
#include "ui/elidedlabel.h"
#include "ui/overwritedialog.h"
#include "ui/pictures.h"
#include "ui/progresswindow.h"
#include "ui/resultsmodel.h"
#include "ui/resultswindow.h"
#include "ui/windowbatch.h"
#include "platform/terminationwatcher.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <csignal>
#include <unistd.h>
#include <thread>

namespace {

constexpr int WaitMs = 120000;

// Shuts nothing down; counts the requests.
class CountingShutdown : public SystemShutdown
{
public:
    void powerOff() override { ++requests; }
    std::atomic<int> requests{0};
};

// The main window's host with the batch started by WindowBatch.
class BatchHost : public FakeHost
{
public:
    std::function<void(const PreparedBatch &)> starter;
    void startBatch(const PreparedBatch &batch) override
    {
        FakeHost::startBatch(batch);
        starter(batch);
    }
};

// The window program's batches, noting every call of the batch's front end and its thread.
class NotingWindowBatch : public WindowBatch
{
public:
    using WindowBatch::WindowBatch;

    void hideMainWindow() override { note("hide", [&] { WindowBatch::hideMainWindow(); }); }
    void openProgress(BatchState &state) override { note("open", [&] { WindowBatch::openProgress(state); }); }
    void closeProgress() override { note("close", [&] { WindowBatch::closeProgress(); }); }
    void showResults(ResultList &results) override { note("results", [&] { WindowBatch::showResults(results); }); }
    void showNoResultsNotice() override { note("notice", [&] { WindowBatch::showNoResultsNotice(); }); }
    void showMainWindow() override { note("show", [&] { WindowBatch::showMainWindow(); }); }
    void endProgram() override { note("end", [&] { WindowBatch::endProgram(); }); }
    void showFatalError(const QString &text) override { note("fatal", [&] { WindowBatch::showFatalError(text); }); }

    QStringList calls;
    // The calls made on a thread other than the application's.
    QStringList callsOffTheMainThread;

private:
    void note(const QString &call, const std::function<void()> &act)
    {
        // Only the main thread may touch these lists; a call from elsewhere is noted apart.
        if (QThread::currentThread() != qApp->thread()) {
            std::lock_guard<std::mutex> guard(offLock);
            callsOffTheMainThread << call;
        } else {
            calls << call;
        }
        act();
    }
    std::mutex offLock;
};

class AddToWindow : public AddListener
{
public:
    explicit AddToWindow(MainWindow &window) : window(window) {}
    void entryAdded(const FileEntry &entry, bool checked) override { window.appendEntry(entry, checked); }
    MainWindow &window;
};

// Clicks `button` of the message box that is the active modal window; returns its title and text.
QString answerMessageBox(QWidget *modal, QMessageBox::StandardButton button, QMessageBox::Icon *icon = nullptr)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return QStringLiteral("not a message box: ") + modal->metaObject()->className();
    if (icon)
        *icon = box->icon();
    const QString seen = box->windowTitle() + QLatin1Char('|') + box->text();
    box->button(button)->click();
    return seen;
}

class WindowBatchTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        songs = new QTemporaryDir;
        const QString wav = songs->filePath("tone.wav");
        for (int i = 0; i < 3; ++i) {
            testsupport::runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "3", "sine",
                                            QString::number(300 + 100 * i), "pinknoise", "vol", "0.4"});
            testsupport::runProgram("lame", {"--quiet", "-b", "256", "--tt", QStringLiteral("Title %1").arg(i), wav,
                                             songs->filePath(QStringLiteral("song%1.mp3").arg(i))});
        }
    }
    static void TearDownTestSuite()
    {
        delete songs;
        songs = nullptr;
    }

    void SetUp() override
    {
        encoder = QStandardPaths::findExecutable("lame");
        if (encoder.isEmpty() || !QFile::exists(songs->filePath("song2.mp3")))
            GTEST_SKIP() << "lame and sox are needed";
        ASSERT_TRUE(LoadProgramPictures(ProgramIconFile().toByteArray(), 2, pictures));
        for (int i = 0; i < TextTable::EntryCount; ++i)
            texts.entries.append(QStringLiteral("T%1").arg(i));
        for (int i = 0; i < InfoTable::EntryCount; ++i)
            info.entries.append(QStringLiteral("I%1").arg(i));
        options = DefaultProgramOptions(QSize(1280, 1024));
        const PresetDefaults defaults = PresetDefaults::fromTexts(texts, path("desktop/"));
        for (int n = 0; n < BuiltInPresetCount; ++n)
            presets.presets.append(BuiltInPreset(n, defaults));
        settings = presets.presets.first().settings;
        settings.outputMode = 0;
        settings.outputFolder = path("out/");
        settings.keepFolderStructure = 0;
        settings.exitAfterBatch = 0;
        QDir().mkpath(path("out"));

        MainWindowContext context{texts, info, 2, jobList, options, settings, presets, &pictures, {}};
        window = std::make_unique<MainWindow>(context, host);
        window->writeSettingsPanel();
        window->applyProgramOptions();

        makeBatch(encoder);
        host.starter = [this](const PreparedBatch &prepared) { EXPECT_TRUE(batch->start(prepared)); };
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [this] { ++lastWindowClosings; });
        window->show();
    }

    // The window program's batches, with the encoder at `encoderPath`.
    void makeBatch(const QString &encoderPath)
    {
        WindowBatchContext batchContext(texts, info, jobList, options);
        batchContext.pictures = &pictures;
        batchContext.programName = QStringLiteral("Sonivex");
        batchContext.encoderPath = encoderPath;
        batchContext.validatorPath = QStandardPaths::findExecutable("mp3val");
        batchContext.tempFolder = path("temp/");
        // One file at a time, so the questions and the progress come in a known order.
        batchContext.optionsFile = path("options.ini");
        WriteParallelFilesOption(batchContext.optionsFile, 1);
        batchContext.mainWindow = window.get();
        batchContext.jobRows = &window->rows();
        batchContext.endProgram = [this] { ++programEnds; };
        batchContext.shutdown = &shutdown;
        batchContext.programActive = [this] { return programActive; };
        batchContext.notify = [this](const BatchNotice &notice) { notices.append(notice); };
        auto noting = std::make_unique<NotingWindowBatch>(batchContext);
        notingBatch = noting.get();
        batch = std::move(noting);
        batch->makeTaskbar = [] { return nullptr; };
        batch->setRandomSeed(11);
        QObject::connect(batch.get(), &WindowBatch::finished, [this] { ++finishedBatches; });
    }

    void TearDown() override
    {
        if (batch) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !batch->running(); }, WaitMs));
            // Every batch of every case: its front end ran on the main thread only.
            EXPECT_EQ(notingBatch->callsOffTheMainThread, QStringList());
        }
        batch.reset();
        window.reset();
    }

    QString path(const QString &relative) const { return root.filePath(relative); }

    // Copies of the songs in a source folder, added to the job list and the window.
    void addSongs(int count)
    {
        QDir().mkpath(path("music"));
        QStringList pending;
        for (int i = 0; i < count; ++i) {
            const QString source = path(QStringLiteral("music/song%1.mp3").arg(i));
            ASSERT_TRUE(QFile::copy(songs->filePath(QStringLiteral("song%1.mp3").arg(i)), source));
            pending << source;
        }
        AddContext adding(jobList);
        AddToWindow listener(*window);
        adding.listener = &listener;
        adding.options.repairInvalid = false;
        ASSERT_EQ(AddPaths(adding, pending), count);
    }

    // Waits for the next modal window of class T and hands it to `action`, which must close it.
    template <typename T>
    void whenOpen(std::function<void(T *)> action)
    {
        uitest::onNextModal([action](QWidget *modal) {
            auto *wanted = qobject_cast<T *>(modal);
            if (!wanted) {
                ADD_FAILURE() << "unexpected window " << modal->metaObject()->className() << " "
                              << modal->windowTitle().toStdString();
                modal->close();
                return;
            }
            action(wanted);
        });
    }

    bool waitForEnd() { return QTest::qWaitFor([this] { return finishedBatches > 0; }, WaitMs); }

    inline static QTemporaryDir *songs = nullptr;
    QString encoder;
    QTemporaryDir root;
    TextTable texts;
    InfoTable info;
    ProgramPictures pictures;
    JobList jobList;
    ProgramOptions options;
    EncoderSettings settings;
    PresetStore presets;
    BatchHost host;
    CountingShutdown shutdown;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowBatch> batch;
    NotingWindowBatch *notingBatch = nullptr; // the same as batch
    int programEnds = 0;
    bool programActive = true; // whether a window of the program is active when the batch ends
    QList<BatchNotice> notices;
    int finishedBatches = 0;
    int lastWindowClosings = 0;
};

TEST_F(WindowBatchTest, StartRunsTheBatchAndShowsItsResults)
{
    addSongs(3);
    // An output from an earlier run is there for the second song.
    const QByteArray earlier(5000, 'e');
    ASSERT_TRUE(testsupport::writeFile(path("out/song1.mp3"), earlier));

    bool mainWindowHidden = false;
    bool progressShown = false;
    QString overwritePath;
    whenOpen<OverwriteDialog>([&](OverwriteDialog *dialog) {
        mainWindowHidden = !window->isVisible();
        progressShown = batch->progressWindow() && batch->progressWindow()->isVisible();
        overwritePath = dialog->folderLabel()->toolTip() + dialog->nameLabel()->toolTip();
        // The question waits for the worker: the next file has not started meanwhile.
        EXPECT_EQ(QFileInfo::exists(path("out/song2.mp3")), false);
        // The progress window shows the file in question, even when the first file went by
        // between two of the reporter's looks.
        ProgressWindow *progress = batch->progressWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress->fileNameField()->fullText() == "song1.mp3"; }, 2000));
        EXPECT_EQ(progress->folderField()->fullText(), path("music/"));
        EXPECT_EQ(progress->filesLeftField()->text(), "1");
        dialog->replaceButton()->click();
        whenOpen<ResultsWindow>([&](ResultsWindow *results) {
            ResultsModel *model = results->model();
            EXPECT_EQ(model->rowCount(), 3);
            for (int row = 0; row < model->rowCount(); ++row)
                EXPECT_EQ(model->row(row).status, FileStatus::Done) << model->row(row).name.toStdString();
            EXPECT_TRUE(results->countText().contains(QStringLiteral("T%1: 3").arg(TextId::FilesProcessed)))
                << results->countText().toStdString();
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(batch->progressWindow() == nullptr);
            results->okButton()->click();
        });
    });

    const QList<PreparedBatch> before = host.batches;
    window->dispatch(22);
    ASSERT_EQ(host.batches.size(), before.size() + 1) << host.messages.join(", ").toStdString();
    EXPECT_TRUE(batch->running()); // Start returned while the batch runs
    ASSERT_TRUE(waitForEnd());

    EXPECT_TRUE(mainWindowHidden);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(overwritePath, path("out/song1.mp3"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(shutdown.requests.load(), 0);
    EXPECT_EQ(lastWindowClosings, 0);
    EXPECT_TRUE(notices.isEmpty()) << "the user watched the batch end";
    for (int i = 0; i < 3; ++i) {
        const QString output = path(QStringLiteral("out/song%1.mp3").arg(i));
        SCOPED_TRACE(output.toStdString());
        const qint64 size = QFileInfo(output).size();
        // Re-encoded at the preset's lower bitrate: smaller than the source, but a real song.
        EXPECT_GT(size, 20000);
        EXPECT_LT(size, QFileInfo(path(QStringLiteral("music/song%1.mp3").arg(i))).size());
        EXPECT_NE(testsupport::readFile(output).left(5000), earlier);
    }
    // Nothing temporary stays beside the outputs.
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files).size(), 3);
    // The window's place was kept for the next batch.
    EXPECT_GE(options.progressWidth, 360);
}

// The batch's frame runs on the main thread: the begin step while Start is handled, the finish
// step (results, main window) through the event loop once the files have ended; the main thread
// is free meanwhile. (TearDown checks every other case's calls for their thread too.)
TEST_F(WindowBatchTest, FrontEndRunsOnTheMainThread)
{
    addSongs(1);
    whenOpen<ResultsWindow>([](ResultsWindow *results) { results->okButton()->click(); });
    window->dispatch(22);
    // Start has returned with the begin step done; the rest comes later.
    EXPECT_TRUE(batch->running());
    EXPECT_EQ(notingBatch->calls, (QStringList{"hide", "open"}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(notingBatch->calls, (QStringList{"hide", "open", "close", "results", "show"}));
    EXPECT_EQ(notingBatch->callsOffTheMainThread, QStringList());
}

// A batch that ends while the user looks elsewhere says so on the desktop, with the results
// window's numbers; one that ends in front of the user does not.
TEST_F(WindowBatchTest, BatchEndingUnwatchedSendsADesktopNotification)
{
    addSongs(2);
    programActive = false;
    whenOpen<ResultsWindow>([](ResultsWindow *results) { results->okButton()->click(); });
    window->dispatch(22);
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].summary, QStringLiteral("Sonivex"));
    const QStringList lines = notices[0].body.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << notices[0].body.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("T%1").arg(TextId::SummaryFrame));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("T%1: 2  (").arg(TextId::FilesProcessed))) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(QStringLiteral("T%1").arg(TextId::FilesFailed))) << "no failures";
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("T%1: ").arg(TextId::TotalSize))) << lines[2].toStdString();
}

TEST_F(WindowBatchTest, EveryFileKeptLeavesOnlyANotice)
{
    addSongs(2);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(testsupport::writeFile(path(QStringLiteral("out/song%1.mp3").arg(i)), QByteArray(100, 'k')));
    QString notice;
    whenOpen<OverwriteDialog>([&](OverwriteDialog *dialog) {
        dialog->keepAllButton()->click();
        whenOpen<QMessageBox>([&](QMessageBox *box) { notice = answerMessageBox(box, QMessageBox::Ok); });
    });
    window->dispatch(22);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(notice, QStringLiteral("T%1|T%2").arg(TextId::ResultsTitle).arg(TextId::NothingProcessedNotice));
    EXPECT_EQ(lastWindowClosings, 0); // the notice has no owner, yet closing it does not end the program
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(QFileInfo(path(QStringLiteral("out/song%1.mp3").arg(i))).size(), 100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(programEnds, 0);
}

// Closing the progress window (confirmed) stops the batch; the program goes on.
TEST_F(WindowBatchTest, ClosingTheProgressWindowStopsTheBatch)
{
    addSongs(2);
    QString notice;
    ASSERT_TRUE(testsupport::writeFile(path("out/song0.mp3"), QByteArray(100, 'k')));
    QString question;
    whenOpen<OverwriteDialog>([&](OverwriteDialog *dialog) {
        // While the worker waits for this answer, the user closes the progress window.
        whenOpen<QMessageBox>([&](QMessageBox *box) { question = answerMessageBox(box, QMessageBox::Yes); });
        batch->progressWindow()->close();
        dialog->keepButton()->click();
        // The stopped batch kept its only file: the notice that nothing was processed follows.
        whenOpen<QMessageBox>([&](QMessageBox *box) { notice = answerMessageBox(box, QMessageBox::Ok); });
    });
    window->dispatch(22);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(question, QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::StopBatchQuestion));
    EXPECT_EQ(notice, QStringLiteral("T%1|T%2").arg(TextId::ResultsTitle).arg(TextId::NothingProcessedNotice));
    EXPECT_TRUE(window->isVisible()) << "the program goes on after the batch";
    EXPECT_EQ(programEnds, 0);
    EXPECT_FALSE(QFileInfo::exists(path("out/song1.mp3"))); // the batch stopped before it
    EXPECT_EQ(QFileInfo(path("out/song0.mp3")).size(), 100);
}

// SIGTERM, SIGINT or SIGHUP while a batch runs: the batch ends in order (its encoder ended, its
// output removed) before the program does.
TEST_F(WindowBatchTest, TerminationRequestEndsTheRunningBatchFirst)
{
    addSongs(1);
    const QByteArray sourceBefore = testsupport::readFile(path("music/song0.mp3"));
    const QString log = path("encoder.log");
    // The encoder holds before it writes, until a file appears that never does.
    qputenv("FAKE_ENCODER_HOLD", QFile::encodeName(path("never")));
    qputenv("FAKE_ENCODER_LOG", QFile::encodeName(log));
    const auto alive = [](const QByteArray &pid) {
        const QByteArray stat = testsupport::readFile("/proc/" + QString::fromLatin1(pid) + "/stat");
        return !stat.isEmpty() && !stat.contains(") Z ");
    };

    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QFile::remove(log);
        programEnds = 0;
        makeBatch(testsupport::helperPath("fake_encoder"));
        platform::TerminationWatcher watcher;
        ASSERT_TRUE(watcher.active());
        int ends = 0;
        bool encoderAliveAtEnd = true;
        bool outputAtEnd = true;
        QByteArray pid;
        // As the window program wires it.
        QObject::connect(&watcher, &platform::TerminationWatcher::terminationRequested, [&] {
            batch->endProgramInOrder([&] {
                ++ends;
                encoderAliveAtEnd = alive(pid);
                outputAtEnd = QFileInfo::exists(path("out/song0.mp3.out"));
            });
        });

        window->dispatch(22);
        ASSERT_TRUE(QTest::qWaitFor([&] { return testsupport::readFile(log).contains("start\t"); }, WaitMs));
        pid = testsupport::readFile(log).split('\t').value(1);
        ASSERT_TRUE(alive(pid));
        ::kill(::getpid(), signalNumber);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, WaitMs));

        EXPECT_EQ(ends, 1);
        EXPECT_EQ(programEnds, 1);
        EXPECT_FALSE(encoderAliveAtEnd);
        EXPECT_FALSE(outputAtEnd);
        EXPECT_FALSE(batch->running());
        EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), QStringList());
        EXPECT_EQ(testsupport::readFile(path("music/song0.mp3")), sourceBefore);
    }
    qunsetenv("FAKE_ENCODER_HOLD");
    qunsetenv("FAKE_ENCODER_LOG");
}

// The shutdown box checked and the batch run to its end: the computer is shut down, the program
// ends, and no results are shown.
TEST_F(WindowBatchTest, ShutdownWhenDoneShutsDownAndEnds)
{
    addSongs(1);
    ASSERT_TRUE(testsupport::writeFile(path("out/song0.mp3"), QByteArray(100, 'k')));
    whenOpen<OverwriteDialog>([&](OverwriteDialog *dialog) {
        whenOpen<QMessageBox>([](QMessageBox *box) { answerMessageBox(box, QMessageBox::Yes); });
        batch->progressWindow()->shutdownBox()->click();
        EXPECT_TRUE(batch->progressWindow()->shutdownBox()->isChecked());
        dialog->replaceButton()->click();
    });
    window->dispatch(22);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(shutdown.requests.load(), 1);
    EXPECT_EQ(programEnds, 1);
    EXPECT_GT(QFileInfo(path("out/song0.mp3")).size(), 20000);
}

// The shut-down question still on screen when the last file is done: the progress window stays
// until it is answered (it is the question's parent), and the answer counts.
TEST_F(WindowBatchTest, ShutdownQuestionOpenAsTheBatchEndsIsWaitedFor)
{
    addSongs(1);
    bool placedWhileAsking = false;
    whenOpen<QMessageBox>([&](QMessageBox *box) {
        // The batch runs to its end under the open question.
        placedWhileAsking =
            QTest::qWaitFor([&] { return QFileInfo(path("out/song0.mp3")).size() > 20000; }, WaitMs);
        QTest::qWait(500);
        answerMessageBox(box, QMessageBox::Yes);
    });
    window->dispatch(22);
    ASSERT_NE(batch->progressWindow(), nullptr);
    batch->progressWindow()->shutdownBox()->click();
    EXPECT_TRUE(placedWhileAsking);
    ASSERT_NE(batch->progressWindow(), nullptr);
    EXPECT_TRUE(batch->progressWindow()->shutdownBox()->isChecked());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(shutdown.requests.load(), 1);
    EXPECT_EQ(programEnds, 1);
}

// Start pressed the moment the main window is back, before the last batch has quite ended,
// starts the next batch.
TEST_F(WindowBatchTest, StartRightAfterABatchStartsTheNext)
{
    addSongs(1);
    ASSERT_TRUE(testsupport::writeFile(path("out/song0.mp3"), QByteArray(100, 'k')));
    int shows = 0;
    class ShowWatch : public QObject
    {
    public:
        std::function<void()> onShow;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                onShow();
            return false;
        }
    } watch;
    watch.onShow = [&] {
        if (++shows == 1) // the batch brings the window back: Start at the next turn of the loop
            QTimer::singleShot(0, window.get(), [this] { window->dispatch(22); });
    };
    window->installEventFilter(&watch);
    // Both batches keep the existing output: each ends with the notice.
    int notices = 0;
    std::function<void()> keepAndNotice = [&] {
        whenOpen<OverwriteDialog>([&](OverwriteDialog *dialog) {
            dialog->keepButton()->click();
            whenOpen<QMessageBox>([&](QMessageBox *box) {
                answerMessageBox(box, QMessageBox::Ok);
                if (++notices == 1)
                    keepAndNotice();
            });
        });
    };
    keepAndNotice();
    window->dispatch(22);
    ASSERT_TRUE(QTest::qWaitFor([this] { return finishedBatches >= 2; }, WaitMs));
    window->removeEventFilter(&watch);
    EXPECT_EQ(host.batches.size(), 2);
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(window->isVisible());
}

// The worker's questions are asked on the main thread while the worker's thread waits.
TEST_F(WindowBatchTest, QuestionsFromAnotherThreadWaitForTheAnswer)
{
    struct Case
    {
        QMessageBox::StandardButton button;
        bool expected;
    };
    for (const Case &c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false}}) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString seen;
        whenOpen<QMessageBox>([&](QMessageBox *box) { seen = answerMessageBox(box, c.button, &icon); });
        std::atomic<int> answer{-1};
        std::thread worker([&] {
            answer
                = batch->askYesNo(
                      QStringLiteral("T%1").arg(TextId::QuestionTitle),
                      QStringLiteral("T%1: \"/\"\r\nT%2").arg(TextId::DiskFullHeading).arg(TextId::StopBatchQuestion))
                ? 1
                : 0;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() >= 0; }, 10000));
        worker.join();
        EXPECT_EQ(answer.load(), c.expected ? 1 : 0);
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(seen,
                  QStringLiteral("T%1|T%2: \"/\"\nT%3")
                      .arg(TextId::QuestionTitle)
                      .arg(TextId::DiskFullHeading)
                      .arg(TextId::StopBatchQuestion));
    }

    whenOpen<OverwriteDialog>([](OverwriteDialog *dialog) { dialog->replaceAllButton()->click(); });
    std::atomic<int> overwrite{-5};
    std::thread worker([&] {
        overwrite = static_cast<int>(batch->askOverwrite(MakeOverwriteRequest(texts, path("out/x.mp3"))));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return overwrite.load() != -5; }, 10000));
    worker.join();
    EXPECT_EQ(overwrite.load(), static_cast<int>(OverwriteAnswer::ReplaceAll));
}

} // namespace
