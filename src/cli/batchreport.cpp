/*
 * Turns a batch's outcome into the batch command's terminal output. BatchReport extends
 * TerminalFrontEnd: without json it keeps the base's output, and with json it writes JSON lines
 * instead. The leftOut overloads count skipped items in leftOutPaths and leftOutFiles, which
 * writeJson folds into the summary, so they must be called before the results are shown. A nonzero
 * value in the shared atomic signal marks the run as interrupted, and each way of showing results
 * sets whether every file was done.
 */
#include "cli/batchreport.h"

#include "batch/batchresult.h"
#include "batch/batchstate.h"
#include "batch/batchsummary.h"
#include "cli/jsonlines.h"
#include "cli/pathrefusal.h"
#include "joblist/joblist.h"
#include "platform/terminaltext.h"

#include <QJsonValue>

namespace {

// Only the output for people prints this note; the JSON summary reports an interruption through
// its interrupted and signal fields.
QString interruptedText(int signalNumber)
{
    return QStringLiteral("- the batch was interrupted (signal %1); the file in work was ended in order").arg(signalNumber);
}

} // namespace

// The signal is held by reference, so a value stored after construction is seen by every later
// load, and the caller's atomic must outlive this object.
BatchReport::BatchReport(const JobList &jobs, const TextTable &texts, bool json,
                         const std::atomic<int> &interruptingSignal)
    : TerminalFrontEnd(stderr, stdout, jobs, texts), json(json), interruptingSignal(interruptingSignal)
{
}

void BatchReport::showResults(ResultList &results)
{
    // With json the base output is skipped entirely, and so is the interruption note.
    if (json) {
        writeJson(results);
        return;
    }
    TerminalFrontEnd::showResults(results);
    if (const int signalNumber = interruptingSignal.load())
        write(progressStream, interruptedText(signalNumber) + QLatin1Char('\n'));
}

void BatchReport::showNoResultsNotice()
{
    const int signalNumber = interruptingSignal.load();
    // JSON output must still end with a summary object, and an interruption must still be
    // reported, even when there are no results.
    if (json || signalNumber) {
        ResultList none;
        // An empty list still makes writeJson emit its summary, with processed 0 and not_processed
        // equal to the batch's total.
        if (json)
            writeJson(none);
        else
            write(progressStream, QLatin1Char('\n') + texts.text(TextId::SummaryFrame) + QLatin1Char('\n') + interruptedText(signalNumber) + QLatin1Char('\n'));
        setEveryFileDone(false);
        return;
    }
    TerminalFrontEnd::showNoResultsNotice();
}

// File objects are gathered in lines and written in one go after the summary object is appended,
// so the summary always comes last.
void BatchReport::writeJson(ResultList &results)
{
    QList<SummaryRow> rows;
    bool done = true;
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
    int settledCount = 0;
    int leftOutResults = 0; // files of the batch left out at their target
    QByteArray lines;
    for (const FileResult &result : results.all()) {
        // An id missing from jobs leaves entry empty: the object then has no source field, and
        // size_before is null.
        const std::optional<FileEntry> entry = jobs.find(result.id);
        rows << SummaryRow{result, entry};
        // A source kept as it was (not smaller, or left out at its target) is a file done with.
        const bool settled = result.status == FileStatus::Done || SourceKeptAsItWas(result.status);
        done = done && settled;
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("file")}};
        if (entry)
            PutPath(object, QStringLiteral("source"), entry->path);
        PutPath(object, QStringLiteral("output"), result.outputPath);
        object.insert(QStringLiteral("status"), FileStatusKey(result.status));
        object.insert(QStringLiteral("status_text"), texts.text(FileStatusTextEntry(result.status)));
        object.insert(QStringLiteral("error"), result.errorText.isEmpty() ? QJsonValue() : QJsonValue(result.errorText));
        object.insert(QStringLiteral("repaired"), result.repaired);
        const qint64 before = entry ? entry->size : -1;
        object.insert(QStringLiteral("size_before"), before >= 0 ? QJsonValue(before) : QJsonValue());
        // Restored files count toward the size totals but, being unsettled, get no size_after or
        // change_percent of their own.
        const bool measured = settled || result.status == FileStatus::Restored;
        const qint64 after = SourceKeptAsItWas(result.status) ? before : result.outputSize;
        object.insert(QStringLiteral("size_after"), settled && after >= 0 ? QJsonValue(after) : QJsonValue());
        const std::optional<double> change = settled ? SizeChange(before, after) : std::nullopt;
        object.insert(QStringLiteral("change_percent"), change ? QJsonValue(*change) : QJsonValue());
        // Only sizes that are known and above zero enter the totals. For example, a Done file that
        // goes from 1000 to 800 bytes adds 1000 and 800.
        if (measured && before > 0 && after > 0) {
            sizeBefore += before;
            sizeAfter += after;
        }
        // A file left out at its target is neither done nor failed: the summary counts it as left out.
        if (result.status == FileStatus::LeftOut)
            ++leftOutResults;
        else if (settled)
            ++settledCount;
        lines += JsonLine(object);
    }
    // With a shared batch state its total includes files that were never processed; without one,
    // the processed rows are the total.
    const int total = batchState() ? batchState()->totalFiles.load() : int(rows.size());
    // Example: a total of 10 with 7 rows, all settled, is not every file done, and not_processed
    // comes out as 3. An empty result list is never every file done.
    setEveryFileDone(!rows.isEmpty() && done && rows.size() >= total);
    const int signalNumber = interruptingSignal.load();
    // A LeftOut result is counted only in left_out, so failed is what remains. Three Done, one
    // LeftOut and one failure give done 3 and failed 1.
    QJsonObject summary{
        {QStringLiteral("type"), QStringLiteral("summary")},
        {QStringLiteral("files"), total},
        {QStringLiteral("processed"), int(rows.size())},
        {QStringLiteral("done"), settledCount},
        {QStringLiteral("failed"), int(rows.size()) - settledCount - leftOutResults},
        {QStringLiteral("not_processed"), qMax(0, total - int(rows.size()))},
        {QStringLiteral("left_out"), leftOutPaths + leftOutFiles + leftOutResults},
        {QStringLiteral("size_before"), sizeBefore},
        {QStringLiteral("size_after"), sizeAfter},
        {QStringLiteral("interrupted"), signalNumber != 0},
        {QStringLiteral("signal"), signalNumber != 0 ? QJsonValue(signalNumber) : QJsonValue()},
    };
    lines += JsonLine(summary);
    write(reportStream, QString::fromUtf8(lines));
}

// Only a path with counts set raises leftOutPaths, the number leftOutCount reports. The reason
// serves as both message and reason_text, and -1 omits the files field.
void BatchReport::leftOut(const QString &path, const QString &key, const QString &reason, bool counts)
{
    leftOutPaths += counts ? 1 : 0;
    writeLeftOut(path, key, reason, reason, -1);
}

void BatchReport::leftOut(const LeftOut &item)
{
    // Only output-folder items carry a file count. It goes into leftOutFiles, which feeds the
    // summary's left_out but not leftOutCount.
    const bool outputFolder = item.reason == LeftOutReason::OutputFolder;
    leftOutFiles += outputFolder ? item.files : 0;
    writeLeftOut(item.path, LeftOutReasonKey(item.reason), LeftOutText(item), LeftOutReasonText(item.reason),
                 outputFolder ? item.files : -1);
}

void BatchReport::writeLeftOut(const QString &path, const QString &key, const QString &message, const QString &reason,
                               int files)
{
    // The message line is printed in both modes; the JSON object follows only with json.
    write(progressStream, QStringLiteral("sonivex-cli batch: left out, %1: %2\n").arg(message, platform::terminalText(path)));
    if (!json)
        return;
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("left_out")}};
    PutPath(object, QStringLiteral("path"), path);
    object.insert(QStringLiteral("reason"), key);
    object.insert(QStringLiteral("reason_text"), reason);
    if (files >= 0)
        object.insert(QStringLiteral("files"), files);
    write(reportStream, QString::fromUtf8(JsonLine(object)));
}

// Unlike the path overload, an invalid name always counts. Its raw bytes go to PutNativePath
// rather than a decoded name.
void BatchReport::leftOutNative(const QByteArray &native)
{
    ++leftOutPaths;
    // The name's bytes as they stand could steer the terminal: they are shown, not sent.
    write(progressStream, QStringLiteral("sonivex-cli batch: left out, the name is not valid UTF-8: %1\n")
                              .arg(platform::terminalText(native)));
    if (!json)
        return;
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("left_out")}};
    PutNativePath(object, QStringLiteral("path"), native);
    object.insert(QStringLiteral("reason"), QStringLiteral("not_utf8"));
    object.insert(QStringLiteral("reason_text"), QStringLiteral("the name is not valid UTF-8"));
    write(reportStream, QString::fromUtf8(JsonLine(object)));
}
