#pragma once

#include "batch/batchresult.h"
#include "joblist/fileentry.h"
#include "platform/texttable.h"

#include <QList>
#include <QString>

#include <optional>

// The numbers a finished batch is summed up with, as the results window shows them and the
// terminal front end prints them.

// A byte count in megabytes with two decimals ("3.50"), without the unit.
QString SizeText(qint64 bytes);

// The change from `before` to `after` bytes in per cent with two decimals and "+" in front of a
// growth ("-65.71", "+100.00", "0.00"); nothing when `before` is not positive.
std::optional<double> SizeChange(qint64 before, qint64 after);
QString ChangeText(double change);

// One result with the entry it belongs to (the entry may have left the job list).
struct SummaryRow
{
    FileResult result;
    std::optional<FileEntry> entry;
};

// "- <233>: <count>  (<MB of the sources> MB)", then "  <234>: <n>" when `totalFiles` exceeds the
// count (files that left no result), then "  <235>: <n>" for results that are not Done.
QString SummaryCountLine(const QList<SummaryRow> &rows, int totalFiles, const TextTable &texts);

// Over Done and Restored results: "- <236>: <before> MB -> <after> MB  (<change>%)", or
// "- <237>" when there is nothing to compare.
QString SummarySizeLine(const QList<SummaryRow> &rows, const TextTable &texts);
