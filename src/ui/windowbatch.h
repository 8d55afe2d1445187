#pragma once

#include "batch/batchcontroller.h"
#include "batch/batchfrontend.h"
#include "batch/batchresult.h"
#include "batch/batchstate.h"
#include "batch/batchui.h"
#include "settings/programoptions.h"
#include "platform/texttable.h"
#include "ui/desktopnotifier.h"
#include "ui/randomsource.h"

#include <QFont>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class JobList;
class ProgressReporter;
class ProgressWindow;
class RowModel;
class SystemShutdown;
class TaskbarProgress;
class QWidget;
struct PreparedBatch;
struct ProgramPictures;

// What a batch of the window program works with; everything referenced outlives the batch.
struct WindowBatchContext
{
    WindowBatchContext(const TextTable &texts, const InfoTable &info, JobList &jobList, ProgramOptions &options)
        : texts(texts), info(info), jobList(jobList), options(options)
    {
    }

    const TextTable &texts;
    const InfoTable &info;
    JobList &jobList;
    ProgramOptions &options;              // progress and results window placement
    int language = 2;
    const ProgramPictures *pictures = nullptr; // the banner's offer pictures; no banner without
    QString programName;                  // in the progress window's title
    QString encoderPath;
    QString validatorPath;                // empty: damaged files are encoded as they are
    QString tempFolder;                   // private, ending in "/"; made when a batch starts
    QString repairFolder;                 // private, on disk, ending in "/"; empty: tempFolder
    QString optionsFile;                  // how many files at once (parallelfilesoption.h)
    QWidget *mainWindow = nullptr;        // hidden while the batch runs
    RowModel *jobRows = nullptr;          // the main window's rows, for the results window
    std::function<void()> jobListChanged; // after the results window removed entries
    std::optional<QFont> messageFont;
    // The program's orderly end (closing the progress window, exit after the batch, after a
    // shutdown). Called on the main thread; a real program does not return from it.
    std::function<void()> endProgram;
    SystemShutdown *shutdown = nullptr;   // the computer's power-off; logind when null
    // A desktop notification for a batch that ends while none of the program's windows is
    // active; none when unset. `programActive` tells (by default the application's active window).
    std::function<void(const BatchNotice &)> notify;
    std::function<bool()> programActive;
};

// Runs the batches of the window program: a BatchController per batch, whose begin and finish
// steps run on the main thread and whose files run on a thread of their own; the progress window
// with its banner and reporter, the batch's questions as dialogs over the progress window, then
// the results and the main window again. The batch's slot threads wait while the main thread
// shows a dialog for them; the main thread never waits for the batch.
class WindowBatch : public QObject, public BatchFrontEnd, public BatchUi
{
    Q_OBJECT
public:
    explicit WindowBatch(const WindowBatchContext &context, QObject *parent = nullptr);
    // Waits for the files' thread of a batch still running; call it only once the batch is over
    // or the program ends (a worker's question on screen would keep it waiting).
    ~WindowBatch() override;

    // Starts a batch that the start command accepted and returns at once; false while another
    // batch is still running.
    bool start(const PreparedBatch &batch);
    bool running() const { return m_controller && !m_mainWindowBack && !m_controller->finished(); }

    // A request to end the program from outside (SIGTERM, SIGINT, SIGHUP): a running batch is
    // stopped in order first (its encoder ended, its output removed, a question on screen
    // closed), and `end` runs once it is over; without a batch, or on a second request, `end`
    // runs at once.
    void endProgramInOrder(const std::function<void()> &end);

    // The progress window while a batch shows it; null otherwise.
    ProgressWindow *progressWindow() const;
    const BatchState &state() const { return m_state; }

    // Test seams: the random choices of banner and variant, and the taskbar entry (none when the
    // factory gives null).
    void setRandomSeed(quint32 seed) { m_random = RandomSource(seed); }
    std::function<std::unique_ptr<TaskbarProgress>()> makeTaskbar;

    // BatchFrontEnd, called on the main thread (the controller's begin and finish steps).
    void hideMainWindow() override;
    void openProgress(BatchState &state) override;
    void closeProgress() override;
    void showResults(ResultList &results) override;
    void showNoResultsNotice() override;
    void showMainWindow() override;
    void endProgram() override;
    void showFatalError(const QString &text) override;

    // BatchUi, called on a slot's thread; the dialog is shown on the main thread meanwhile.
    OverwriteAnswer askOverwrite(const OverwriteRequest &request) override;
    bool askYesNo(const QString &title, const QString &text) override;

signals:
    // The batch is over and the main window is back (on the main thread).
    void finished();

private:
    // Runs a question of a slot's thread on the main thread and waits for its answer (no
    // wait when called on the main thread).
    void askOnMainThread(const std::function<void()> &ask);
    void batchEnded(int generation);

    WindowBatchContext m_context;
    std::unique_ptr<SystemShutdown> m_ownShutdown;
    RandomSource m_random;

    BatchQueue m_queue;
    BatchState m_state;
    ResultList m_results;
    bool m_sourcesReplaced = false;
    std::unique_ptr<BatchController> m_controller;
    int m_generation = 0; // counts the batches started
    bool m_mainWindowBack = false; // the batch has shown the main window again (main thread)
    bool m_activeAtEnd = true;     // a window of the program was active when the batch ended
    void notifyIfAway(const ResultList *results);

    std::function<void()> m_endAfterBatch; // set by endProgramInOrder while a batch ends
    QPointer<ProgressWindow> m_window;
    ProgressReporter *m_reporter = nullptr;
};
