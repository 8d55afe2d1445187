#pragma once

#include "batch/batchfrontend.h"
#include "batch/batchui.h"
#include "platform/texttable.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

class JobList;

// A batch in a terminal: the file in work and its progress on `progress` (rewritten in place
// when that is a terminal, one line per file otherwise), one result line per file on `report`,
// and the summary after the progress on `progress`. There are no windows to hide or show.
class TerminalFrontEnd : public BatchFrontEnd
{
public:
    TerminalFrontEnd(std::FILE *progress, std::FILE *report, const JobList &jobs, const TextTable &texts);
    ~TerminalFrontEnd() override;

    void hideMainWindow() override {}
    void openProgress(BatchState &state) override;
    void closeProgress() override;
    void showResults(ResultList &results) override;
    void showNoResultsNotice() override;
    void showMainWindow() override {}
    void endProgram() override {}
    void showFatalError(const QString &text) override;

    // True when the batch recorded a result for every queued file and each one is Done.
    bool everyFileDone() const { return allDone.load(); }
    // True when a write to either stream failed (a closed pipe, a terminal that went away).
    // The batch in work was then asked to stop in order: nobody reads what it would report.
    bool streamFailed() const { return progressFailed.load() || reportFailed.load(); }

protected:
    // Writes to one of the two streams; a failed write stops the batch in order (see streamFailed).
    void write(std::FILE *stream, const QString &text);
    void setEveryFileDone(bool done) { allDone = done; }
    // The batch in work, once the progress display opened; null before.
    BatchState *batchState() const { return state; }

    std::FILE *progressStream;
    std::FILE *reportStream;
    const JobList &jobs;
    const TextTable &texts;

private:
    void report(BatchState &state);

    bool interactive;
    BatchState *state = nullptr;
    std::thread reporter;
    std::atomic<bool> reporting{false};
    // Wakes the reporter at once when the batch ends, so the command does not wait out a tick.
    std::mutex reportingMutex;
    std::condition_variable reportingEnded;
    std::atomic<bool> allDone{false};
    std::atomic<bool> progressFailed{false};
    std::atomic<bool> reportFailed{false};
};

// The batch's questions answered without asking: an existing output is kept, or replaced when
// the user said so in advance; a full disk stops the batch. Each answer is noted on `stream`.
class TerminalUi : public BatchUi
{
public:
    TerminalUi(std::FILE *stream, bool replaceExisting) : stream(stream), replaceExisting(replaceExisting) {}

    OverwriteAnswer askOverwrite(const OverwriteRequest &request) override;
    bool askYesNo(const QString &title, const QString &text) override;

private:
    std::FILE *stream;
    bool replaceExisting;
    std::mutex lock;
};

// Writes text to a standard stream as UTF-8 and flushes it. False when the stream took less than
// all of it (with SIGPIPE ignored, a pipe whose reader has gone fails with EPIPE).
bool WriteTerminalText(std::FILE *stream, const QString &text);
