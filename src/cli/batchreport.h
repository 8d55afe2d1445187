#pragma once

#include "batch/batchterminal.h"
#include "joblist/addcontext.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// What the terminal batch prints, for people or, with --json, for programs.
//
// For people: one tab-separated line per file on standard output (new file, result, MB before,
// MB after, change), and the summary block on standard error, so the data can be cut and sorted.
// With --json: one JSON object per file on standard output, then one summary object (see
// jsonlines.h for paths). The summary says so when a signal interrupted the batch.
class BatchReport : public TerminalFrontEnd
{
public:
    BatchReport(const JobList &jobs, const TextTable &texts, bool json, const std::atomic<int> &interruptingSignal);

    void showResults(ResultList &results) override;
    void showNoResultsNotice() override;

    // A path that added nothing (`counts`: the command then ends with 1), or that the adding
    // left out on purpose, with its reason. The message goes to standard error; with --json an
    // object goes to standard output too.
    void leftOut(const QString &path, const QString &key, const QString &reason, bool counts);
    // Something the adding left out on its way, with its reason; an output folder's files count
    // as left out in the summary, but do not make the command end with 1.
    void leftOut(const LeftOut &item);
    // A name that is not valid UTF-8, given as its bytes: it cannot be opened by name.
    void leftOutNative(const QByteArray &native);

    // How many paths added nothing.
    int leftOutCount() const { return leftOutPaths; }

private:
    void writeJson(ResultList &results);
    // The message on standard error and, with --json, the object; `files` only when not negative.
    void writeLeftOut(const QString &path, const QString &key, const QString &message, const QString &reason, int files);

    bool json;
    const std::atomic<int> &interruptingSignal;
    int leftOutPaths = 0;
    int leftOutFiles = 0; // in output folders of this program
};
