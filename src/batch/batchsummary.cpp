/*
 * Sums a batch's results into the summary's lines. SizeText and ChangeText format megabytes and
 * per cent, and SizeChange derives the per cent from two byte counts. SummaryCountLine and
 * SummarySizeLine walk the rows, add up the entries' source sizes and the results' output sizes,
 * and build each line from the text table's entries.
 */
#include "batch/batchsummary.h"

QString SizeText(qint64 bytes)
{
    // Divides by 1048576 (bytes per MB), so 3670016 bytes gives "3.50".
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2);
}

std::optional<double> SizeChange(qint64 before, qint64 after)
{
    // A zero or negative `before` gives no value rather than a division by zero.
    if (before <= 0)
        return std::nullopt;
    // Example: 350 bytes before and 120 after give 120 / 350 * 100 - 100 = -65.71.
    return static_cast<double>(after) * 1.0 / static_cast<double>(before) * 100.0 - 100.0;
}

QString ChangeText(double change)
{
    QString text = QString::number(change, 'f', 2);
    // A small negative change rounds to "-0.00"; it is shown without the sign.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    if (change > 0)
        text.prepend(QLatin1Char('+'));
    return text;
}

QString SummaryCountLine(const QList<SummaryRow> &rows, int totalFiles, const TextTable &texts)
{
    qint64 sourceBytes = 0;
    int notDone = 0;
    for (const SummaryRow &row : rows) {
        if (row.entry)
            sourceBytes += row.entry->size;
        // Counts every result that is neither Done nor a source kept as it was, Restored ones
        // included.
        if (row.result.status != FileStatus::Done && !SourceKeptAsItWas(row.result.status))
            ++notDone;
    }
    const int count = static_cast<int>(rows.size());
    QString line = QStringLiteral("- ") + texts.text(TextId::FilesProcessed) + QStringLiteral(": ") + QString::number(count)
        + QStringLiteral("  (") + SizeText(sourceBytes) + QStringLiteral(" MB)");
    if (totalFiles > count)
        line += QStringLiteral("  ") + texts.text(TextId::FilesSkipped) + QStringLiteral(": ") + QString::number(totalFiles - count);
    if (notDone > 0)
        line += QStringLiteral("  ") + texts.text(TextId::FilesFailed) + QStringLiteral(": ") + QString::number(notDone);
    return line;
}

QString SummarySizeLine(const QList<SummaryRow> &rows, const TextTable &texts)
{
    qint64 before = 0;
    qint64 after = 0;
    for (const SummaryRow &row : rows) {
        const FileStatus status = row.result.status;
        // Rows without an entry are left out, since their source size is unknown.
        if ((status != FileStatus::Done && status != FileStatus::Restored && !SourceKeptAsItWas(status))
            || !row.entry)
            continue;
        before += row.entry->size;
        // A source kept as it was counts with its own size on both sides, so it changes nothing.
        after += SourceKeptAsItWas(status) ? row.entry->size : row.result.outputSize;
    }
    // Both sums must be positive, so SizeChange below always has a value.
    if (before <= 0 || after <= 0)
        return QStringLiteral("- ") + texts.text(TextId::NothingToCompare);
    return QStringLiteral("- ") + texts.text(TextId::TotalSize) + QStringLiteral(": ") + SizeText(before)
        + QStringLiteral(" MB -> ") + SizeText(after) + QStringLiteral(" MB  (")
        + ChangeText(*SizeChange(before, after)) + QStringLiteral("%)");
}
