#pragma once

#include "batch/batchterminal.h"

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
    // A name that is not valid UTF-8, given as its bytes: it cannot be opened by name.
    void leftOutNative(const QByteArray &native);

    // How many paths added nothing.
    int leftOutCount() const { return leftOutPaths; }

private:
    void writeJson(ResultList &results);

    bool json;
    const std::atomic<int> &interruptingSignal;
    int leftOutPaths = 0;
};
