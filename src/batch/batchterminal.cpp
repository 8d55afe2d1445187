/*
 * Runs a batch in a terminal. openProgress starts a reporter thread that looks at the BatchState
 * every tick, prints a header line for each new file and, on a terminal, rewrites a progress line;
 * closeProgress stops that thread and joins it. showResults writes one tab-separated line per
 * result to the report stream and the summary to the progress stream. Every write goes through
 * write(), which on a failure marks that stream failed and asks the batch to skip its file and
 * stop. TerminalUi answers the batch's questions itself and notes each answer.
 */
#include "batch/batchterminal.h"

#include "batch/batchclock.h"
#include "batch/batchplan.h"
#include "batch/batchresult.h"
#include "batch/batchstate.h"
#include "batch/batchsummary.h"
#include "joblist/joblist.h"
#include "platform/terminaltext.h"

#include <chrono>
#include <unistd.h>

namespace {

// The reporter's sleep between looks; RefreshMs is the least time between two rewrites of the
// progress line.
constexpr int ReporterTickMs = 100;
constexpr int RefreshMs = 500;

} // namespace

bool WriteTerminalText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushes even after a short write; the text counts as written only when both succeed.
    const bool flushed = std::fflush(stream) == 0;
    return written == static_cast<size_t>(bytes.size()) && flushed;
}

void TerminalFrontEnd::write(std::FILE *stream, const QString &text)
{
    // The flag is picked by stream: any stream other than the report counts as the progress
    // stream.
    std::atomic<bool> &failed = stream == reportStream ? reportFailed : progressFailed;
    // Once a stream has failed, nothing more is tried on it.
    if (failed.load() || WriteTerminalText(stream, text))
        return;
    // Whoever read the stream is gone: the file in work and the batch end in order, as on an
    // interrupt, and nothing more is written to that stream.
    failed = true;
    // Before openProgress there is no batch to stop; only the flag is set.
    if (state) {
        state->skipRequested.store(1);
        state->stopRequested.store(1);
    }
}

TerminalFrontEnd::TerminalFrontEnd(std::FILE *progress, std::FILE *report, const JobList &jobs,
                                   const TextTable &texts)
    : progressStream(progress), reportStream(report), jobs(jobs), texts(texts),
      interactive(::isatty(::fileno(progress)) == 1)
{
}

TerminalFrontEnd::~TerminalFrontEnd()
{
    closeProgress();
}

void TerminalFrontEnd::openProgress(BatchState &batchState)
{
    state = &batchState;
    // Set before the thread starts, or its loop could end at once.
    reporting = true;
    reporter = std::thread([this] { report(*state); });
}

void TerminalFrontEnd::closeProgress()
{
    {
        // Cleared under the reporter's mutex, so the reporter cannot check its wait's condition
        // and miss this notify.
        std::lock_guard lock(reportingMutex);
        reporting = false;
    }
    reportingEnded.notify_all();
    // The joinable check lets closeProgress run again from the destructor, or without
    // openProgress.
    if (reporter.joinable())
        reporter.join();
}

void TerminalFrontEnd::report(BatchState &batchState)
{
    int shownId = 0;
    qint64 lastRefresh = 0;
    bool lineOpen = false;
    // Ends when closeProgress clears `reporting` or `running` leaves 1.
    while (reporting.load() && batchState.running.load() == 1) {
        const BatchState::CurrentFile current = batchState.currentFile();
        // Id 0 means no file has been published yet.
        if (current.id != 0 && current.id != shownId) {
            shownId = current.id;
            const int total = batchState.totalFiles.load();
            // Example: 10 files with 7 left gives the header "[3/10]".
            const int number = total - batchState.filesLeft.load();
            // The leading newline ends a progress line left open by "\r".
            write(progressStream, QStringLiteral("%1[%2/%3] %4\n")
                                                  .arg(lineOpen ? QStringLiteral("\n") : QString())
                                                  .arg(number)
                                                  .arg(total)
                                                  .arg(platform::terminalText(current.folder + current.fileName)));
            lineOpen = false;
        }
        const qint64 now = BatchClockMs();
        // Off a terminal only the header lines are written.
        if (interactive && shownId != 0 && now - lastRefresh > RefreshMs) {
            lastRefresh = now;
            // "\r" goes back to the line's start; the width 5 keeps the numbers in place, as in "
            // 42.5".
            write(progressStream, QStringLiteral("\r  file %1%   all %2%   ")
                                                  .arg(batchState.fileProgress.load(), 5, 'f', 1)
                                                  .arg(batchState.overallProgress.load(), 5, 'f', 1));
            lineOpen = true;
        }
        std::unique_lock lock(reportingMutex);
        // Sleeps one tick, or less when closeProgress clears `reporting`.
        reportingEnded.wait_for(lock, std::chrono::milliseconds(ReporterTickMs), [this] { return !reporting.load(); });
    }
    // Closes an open progress line so later output starts on a line of its own.
    if (lineOpen)
        write(progressStream, QStringLiteral("\n"));
}

void TerminalFrontEnd::showResults(ResultList &results)
{
    QList<SummaryRow> rows;
    bool done = true;
    QString text;
    for (const FileResult &result : results.all()) {
        const std::optional<FileEntry> entry = jobs.find(result.id);
        rows << SummaryRow{result, entry};
        // A source kept because its new file would not have been smaller is a file done with.
        const bool settled = result.status == FileStatus::Done || SourceKeptAsItWas(result.status);
        done = done && settled;

        QString status = texts.text(FileStatusTextEntry(result.status));
        if (!result.errorText.isEmpty())
            status += QStringLiteral(" (") + result.errorText + QLatin1Char(')');
        if (result.repaired)
            status += QStringLiteral(" (") + texts.text(TextId::RepairedFirstNote) + QLatin1Char(')');
        // -1 marks a result whose entry has left the job list; the size columns then show "-".
        const qint64 before = entry ? entry->size : -1;
        QString after = QStringLiteral("-");
        QString change = QStringLiteral("-");
        if (settled) {
            // A kept source is its own result, so its size is both before and after.
            const qint64 size = SourceKeptAsItWas(result.status) && entry ? entry->size : result.outputSize;
            after = SizeText(size);
            if (const std::optional<double> percent = SizeChange(before, size))
                change = ChangeText(*percent) + QLatin1Char('%');
        }
        // A left-out file has no new file: its line names the source.
        const QString named = result.outputPath.isEmpty() && entry ? entry->path : result.outputPath;
        text += QStringList{platform::terminalText(named), platform::terminalText(status),
                            before >= 0 ? SizeText(before) : QStringLiteral("-"), after, change}
                    .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    // Without a batch state the row count is the total, so only the statuses decide allDone.
    const int total = state ? state->totalFiles.load() : static_cast<int>(rows.size());
    // Fewer results than queued files means some file left no result: not all done.
    allDone = done && rows.size() >= total;
    write(reportStream, text);
    // The summary is for people: it goes with the progress, so the report holds only data.
    QString summary = QLatin1Char('\n') + texts.text(TextId::SummaryFrame) + QLatin1Char('\n') + SummaryCountLine(rows, total, texts)
        + QLatin1Char('\n') + SummarySizeLine(rows, texts) + QLatin1Char('\n');
    const QString estimate = EstimateComparisonText(results.all(), jobs, texts);
    if (!estimate.isEmpty())
        summary += QStringLiteral("- ") + estimate + QLatin1Char('\n');
    write(progressStream, summary);
}

void TerminalFrontEnd::showNoResultsNotice()
{
    // A batch that processed nothing does not count as every file done.
    allDone = false;
    write(progressStream, texts.text(TextId::ResultsTitle) + QStringLiteral(": ") + texts.text(TextId::NothingProcessedNotice) + QLatin1Char('\n'));
}

void TerminalFrontEnd::showFatalError(const QString &text)
{
    write(progressStream, platform::terminalText(text) + QLatin1Char('\n'));
}

OverwriteAnswer TerminalUi::askOverwrite(const OverwriteRequest &request)
{
    // Serialises the notes of threads that ask at the same time.
    std::lock_guard<std::mutex> guard(lock);
    const QString answer = replaceExisting ? request.replaceText : request.keepText;
    WriteTerminalText(stream, QStringLiteral("%1: %2 (%3)\n").arg(request.heading, platform::terminalText(request.path), answer));
    // Every question gets the same answer; ReplaceAll covers the batch's further existing files
    // too.
    return replaceExisting ? OverwriteAnswer::ReplaceAll : OverwriteAnswer::Keep;
}

bool TerminalUi::askYesNo(const QString &title, const QString &text)
{
    std::lock_guard<std::mutex> guard(lock);
    // Unattended, a full disk will not empty itself: the batch stops.
    QString flat = text;
    // Newlines are flattened so each note stays on one line.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    WriteTerminalText(stream, QStringLiteral("%1: %2 (yes)\n").arg(title, platform::terminalText(flat)));
    return true;
}
