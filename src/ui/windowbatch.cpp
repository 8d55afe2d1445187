#include "ui/windowbatch.h"

#include "batch/batchsetup.h"
#include "batch/batchshutdown.h"
#include "batch/parallelfilesoption.h"
#include "batch/progressreporter.h"
#include "batch/taskbarprogress.h"
#include "encoder/preparebatch.h"
#include "joblist/joblist.h"
#include "platform/privatefolder.h"
#include "ui/banner.h"
#include "ui/overwritedialog.h"
#include "ui/pictures.h"
#include "ui/progresswindow.h"
#include "ui/queuedquestion.h"
#include "ui/resultswindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QThread>
#include <QWidget>

#include <future>
#include <memory>
#include <utility>

WindowBatch::WindowBatch(const WindowBatchContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    if (!m_context.shutdown) {
        m_ownShutdown = std::make_unique<LogindShutdown>();
        m_context.shutdown = m_ownShutdown.get();
    }
    makeTaskbar = [] { return std::make_unique<TaskbarProgress>(0, 100, TaskbarProgress::Normal); };
}

WindowBatch::~WindowBatch()
{
    m_controller.reset();
    delete m_reporter;
    delete m_window;
}

ProgressWindow *WindowBatch::progressWindow() const
{
    return m_window.data();
}

bool WindowBatch::start(const PreparedBatch &batch)
{
    // Once the main window is back the last batch's finish step has run and its files' thread
    // has ended or only ends: joining it takes a moment. Before that a batch is still running.
    if (m_controller) {
        if (!m_mainWindowBack)
            return false;
        m_controller.reset();
    }
    m_mainWindowBack = false;
    // The private temp folder is made here, with its owner-only mode, before the worker would
    // make it as an ordinary folder.
    if (!m_context.tempFolder.isEmpty())
        platform::createPrivateFolder(m_context.tempFolder);

    BatchPlaces places;
    places.encoderPath = m_context.encoderPath;
    places.validatorPath = m_context.validatorPath;
    places.tempFolder = m_context.tempFolder;
    places.repairFolder = m_context.repairFolder;
    places.parallelFiles = ReadParallelFilesOption(m_context.optionsFile);
    const BatchJob job = MakeBatchJob(batch.settings, places, &m_context.jobList);
    m_sourcesReplaced = batch.settings.outputMode == 2;

    m_queue = batch.queue;
    m_controller = std::make_unique<BatchController>(
        job, BatchController::Parts{&m_queue, &m_state, &m_results, this, &m_context.texts, this, m_context.shutdown});
    const int generation = ++m_generation;
    // The begin step runs here and now; the finish step comes back to this thread through its
    // event loop, and ends with this call. The controller is not deleted from within its own
    // call: batchEnded follows at the next turn of the loop.
    m_controller->start([this, generation] {
        QMetaObject::invokeMethod(this, [this, generation] { batchEnded(generation); }, Qt::QueuedConnection);
    });
    return true;
}

void WindowBatch::batchEnded(int generation)
{
    // Its finish step has run; this only joins its files' thread, which has ended or is ending.
    // A newer batch may have taken its place already.
    if (generation == m_generation)
        m_controller.reset();
    emit finished();
    if (m_endAfterBatch)
        std::exchange(m_endAfterBatch, nullptr)();
}

void WindowBatch::endProgramInOrder(const std::function<void()> &end)
{
    if (!running() || m_endAfterBatch) {
        end();
        return;
    }
    m_endAfterBatch = end;
    // Stop and end the program, as the user's "yes" to closing the progress window does; the
    // worker ends its encoder and removes its output before the batch ends.
    m_state.pauseRequested = 0;
    m_state.quitRequested = 1;
    m_state.stopRequested = 1;
    // A question of the batch on screen is closed unanswered; the stop stands either way.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

void WindowBatch::askOnMainThread(const std::function<void()> &ask)
{
    if (thread() == QThread::currentThread()) {
        ask();
        return;
    }
    // The slot's thread waits for the answer, never for the window. If this object goes before
    // the call has run, the call is dropped with its promise, and the wait ends with the question
    // unanswered: the caller's default answer stands.
    std::future<void> answer = PostQuestion(this, ask);
    WaitForAnswer(answer);
}

void WindowBatch::hideMainWindow()
{
    if (m_context.mainWindow)
        m_context.mainWindow->hide();
}

void WindowBatch::openProgress(BatchState &state)
{
    Banner banner;
    bool haveBanner = false;
    if (m_context.pictures) {
        BannerColors colors;
        colors.windowText = QApplication::palette().color(QPalette::WindowText);
        colors.buttonFace = QApplication::palette().color(QPalette::Button);
        haveBanner = buildBanner(m_context.texts, *m_context.pictures, m_random, colors, banner);
    }
    const ProgressWindow::Variant variant = ProgressWindow::chooseVariant(m_random, haveBanner);
    m_window = new ProgressWindow({m_context.texts, m_context.info, m_context.language, m_context.options, state},
                                  variant, banner.image, banner.offer);
    // The main window is hidden meanwhile: closing this one must not count as closing the
    // program's last window.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    if (m_context.pictures)
        m_window->setWindowIcon(ProgramWindowIcon(m_context.pictures->icon));
    m_window->open();
    m_reporter = new ProgressReporter(*m_window, makeTaskbar ? makeTaskbar() : nullptr, m_context.programName,
                                      m_context.texts.text(TextId::PausedMarker), this);
    m_reporter->start(state);
}

void WindowBatch::closeProgress()
{
    m_activeAtEnd = m_context.programActive ? m_context.programActive() : QApplication::activeWindow() != nullptr;
    delete m_reporter;
    m_reporter = nullptr;
    if (m_window) {
        m_window->finish();
        delete m_window;
    }
}

void WindowBatch::notifyIfAway(const ResultList *results)
{
    if (m_activeAtEnd || !m_context.notify)
        return;
    QList<SummaryRow> rows;
    if (results) {
        for (const FileResult &result : results->all())
            rows.append({result, m_context.jobList.find(result.id)});
    }
    m_context.notify(MakeBatchNotice(m_context.programName, rows, m_state.totalFiles.load(), m_context.texts));
}

void WindowBatch::showResults(ResultList &results)
{
    notifyIfAway(&results);
    ResultsContext context(m_context.texts, results, m_context.jobList, m_context.options);
    context.totalFiles = m_state.totalFiles.load();
    context.sourcesReplaced = m_sourcesReplaced;
    context.messageFont = m_context.messageFont;
    context.jobRows = m_context.jobRows;
    context.jobListChanged = m_context.jobListChanged;
    ResultsWindow window(context);
    window.setAttribute(Qt::WA_QuitOnClose, false);
    window.setWindowIcon(ProgramWindowIcon(m_context.pictures ? m_context.pictures->icon : QImage()));
    window.exec();
}

void WindowBatch::showNoResultsNotice()
{
    notifyIfAway(nullptr);
    QMessageBox box(QMessageBox::NoIcon, m_context.texts.text(TextId::ResultsTitle), m_context.texts.text(TextId::NothingProcessedNotice), QMessageBox::Ok);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}

void WindowBatch::showMainWindow()
{
    if (QWidget *window = m_context.mainWindow) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    m_mainWindowBack = true;
}

void WindowBatch::endProgram()
{
    if (m_context.endProgram)
        m_context.endProgram();
}

void WindowBatch::showFatalError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, m_context.programName, text, QMessageBox::Ok);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}

OverwriteAnswer WindowBatch::askOverwrite(const OverwriteRequest &request)
{
    OverwriteAnswer answer = OverwriteAnswer::Closed;
    askOnMainThread([this, &request, &answer] {
        OverwriteDialog dialog(request, m_window);
        answer = dialog.ask();
    });
    return answer;
}

bool WindowBatch::askYesNo(const QString &title, const QString &text)
{
    bool yes = false;
    askOnMainThread([this, &title, &text, &yes] {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(QMessageBox::Question, title, shown, QMessageBox::Yes | QMessageBox::No, m_window);
        box.setDefaultButton(QMessageBox::No); // Return never says yes to a risky question
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}
