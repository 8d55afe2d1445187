/*
 * Runs the adding. An AddWalk yields steps in order. A StepRunner hands the audio files among them
 * to an ExaminePool ahead of time, then takes the steps one by one from the front, entering each
 * examined file and building one PathReport per named path. The counters in AddContext carry
 * across calls, and each report is made from how much they grew since its NamedPath step. AddFile
 * enters a single file without the pool.
 */
#include "joblist/addfiles.h"

#include "joblist/addwalk.h"
#include "joblist/createentry.h"
#include "joblist/examinepool.h"
#include "joblist/joblist.h"

#include <QStringList>

#include <deque>

namespace {

// How many files the walk may run ahead of the adding, per examining thread.
constexpr int64_t kLookaheadPerThread = 8;

// A walk step waiting in the window, with the ticket the pool gave it.
struct PendingStep
{
    AddStep step;
    int64_t ticket = -1; // the file's ticket with the pool, -1 when it needs no examining
};

// Adds the walk's files to the list in the walk's order, examining those ahead on every core
// the program may use, and reports each named path with what it brought.
class StepRunner
{
public:
    StepRunner(AddContext &context, AddWalk &walk)
        : context_(context), walk_(walk), pool_(context.options, context.list, context.options.threads)
    {
    }

    void run()
    {
        // With 4 threads the walk may run 32 steps ahead; steps that are not files also count
        // against the window.
        const int64_t lookahead = kLookaheadPerThread * pool_.threads();
        std::deque<PendingStep> window;
        bool walking = true;
        while (!context_.aborted()) {
            // Hand files to the pool ahead of the one to add now.
            while (walking && int64_t(window.size()) < lookahead) {
                PendingStep pending;
                walking = walk_.next(pending.step);
                if (!walking)
                    break;
                // Only files with an audio extension go to the pool; the others keep ticket -1 and
                // come out WrongExtension in take.
                if (pending.step.kind == AddStep::Kind::File && HasAudioExtension(pending.step.path))
                    pending.ticket = pool_.submit(pending.step.path, pending.step.facts);
                window.push_back(std::move(pending));
            }
            // Empty only once the walk has ended and every step has been taken.
            if (window.empty())
                break;
            PendingStep pending = std::move(window.front());
            window.pop_front();
            // Steps leave only from the front, so entries join the list in walk order.
            take(pending);
        }
        // Sends the report of the last named path, also after an abort.
        finishReport();
    }

private:
    void take(PendingStep &pending)
    {
        AddStep &step = pending.step;
        switch (step.kind) {
        case AddStep::Kind::NamedPath:
            // A new named path closes the previous path's report; the counter snapshots let
            // finishReport count only what this path brought.
            finishReport();
            report_ = PathReport();
            report_.path = step.path;
            reporting_ = true;
            reportAdded_ = context_.added;
            reportListed_ = context_.listed;
            reportLeftOut_ = context_.leftOut.size();
            break;
        case AddStep::Kind::FolderPath:
            report_.kind = PathReport::Kind::Folder;
            break;
        case AddStep::Kind::PlaylistPath:
            report_.kind = PathReport::Kind::Playlist;
            break;
        case AddStep::Kind::LeftOut:
            context_.leftOut.append({step.path, step.reason});
            break;
        case AddStep::Kind::OutputsLeftOut:
            context_.leftOut.append({step.path, LeftOutReason::OutputFolder, step.count});
            context_.leftOutOutputs += step.count;
            break;
        case AddStep::Kind::File: {
            EntryOutcome outcome = EntryOutcome::WrongExtension;
            if (pending.ticket >= 0) {
                FileExam exam = pool_.take(pending.ticket);
                outcome = enter(step.path, exam);
            }
            if (step.named)
                report_.outcome = step.facts && step.facts->exists ? outcome : EntryOutcome::Missing;
            break;
        }
        }
    }

    EntryOutcome enter(const QString &path, FileExam &exam)
    {
        FileEntry entry;
        const EntryOutcome outcome = EnterExaminedFile(context_, path, exam, &entry);
        if (outcome == EntryOutcome::Added) {
            ++context_.added;
            if (context_.listener)
                context_.listener->entryAdded(entry, context_.options.checkNewFiles);
        } else if (outcome == EntryOutcome::AlreadyListed) {
            ++context_.listed;
        }
        return outcome;
    }

    // Does nothing when no named path is open; otherwise reports the growth since the snapshots,
    // so added going from 5 to 8 reports 3.
    void finishReport()
    {
        if (!reporting_)
            return;
        report_.added = context_.added - reportAdded_;
        report_.listed = context_.listed - reportListed_;
        // Only the items appended since this path began, in order.
        report_.leftOut = context_.leftOut.mid(reportLeftOut_);
        if (context_.listener)
            context_.listener->pathDone(report_);
        reporting_ = false;
    }

    AddContext &context_;
    AddWalk &walk_;
    ExaminePool pool_;
    PathReport report_;
    bool reporting_ = false;
    int reportAdded_ = 0;
    int reportListed_ = 0;
    qsizetype reportLeftOut_ = 0;
};

} // namespace

// Counts and notifies as enter does, but CreateEntry decides on the calling thread, without the
// pool.
EntryOutcome AddFile(AddContext &context, const QString &path, const platform::FileFacts *facts)
{
    if (!HasAudioExtension(path))
        return EntryOutcome::WrongExtension;
    FileEntry entry;
    const EntryOutcome outcome = CreateEntry(context, path, facts, &entry);
    if (outcome == EntryOutcome::Added) {
        ++context.added;
        if (context.listener)
            context.listener->entryAdded(entry, context.options.checkNewFiles);
    } else if (outcome == EntryOutcome::AlreadyListed) {
        ++context.listed;
    }
    return outcome;
}

void AddFolder(AddContext &context, const QString &folder, bool recursive)
{
    AddWalk walk(folder, recursive, context.abortRequest);
    StepRunner(context, walk).run();
}

int AddPaths(AddContext &context, const QStringList &paths)
{
    const int addedBefore = context.added;
    AddWalk walk(paths, context.options.recurseFolders, context.abortRequest);
    StepRunner(context, walk).run();
    // A difference, since the context may already hold entries from earlier calls in the same run.
    return context.added - addedBefore;
}
