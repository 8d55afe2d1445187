/*
 * Prints the dry-run table. Each job's PlanFile result becomes a tab-separated row, and output
 * folders that were left out add rows without sizes. EstimateBatch supplies the totals line, and
 * the whole text is built into one string and written once through WriteTerminalText.
 */
#include "cli/dryrun.h"

#include "batch/batchplan.h"
#include "batch/batchsummary.h"
#include "batch/batchterminal.h"
#include "joblist/joblist.h"
#include "platform/terminaltext.h"

namespace {

// Keep reuses the not-smaller status text after "encode, ", and LeaveOut adds the plan's reason in
// parentheses. A value outside the four cases gives empty text.
QString actionText(const FilePlan &plan, const TextTable &texts)
{
    switch (plan.action) {
    case PlannedAction::Encode: return QStringLiteral("encode");
    case PlannedAction::Replace: return QStringLiteral("encode, replace the source");
    case PlannedAction::Keep: return QStringLiteral("encode, ") + texts.text(FileStatusTextEntry(FileStatus::NotSmaller));
    case PlannedAction::LeaveOut:
        return texts.text(TextId::StatusLeftOut) + QStringLiteral(" (") + LeaveOutText(plan, texts) + QLatin1Char(')');
    }
    return {};
}

} // namespace

bool PrintDryRun(std::FILE *stream, const JobList &jobs, const QList<LeftOut> &leftOut, const EncoderSettings &settings,
                 const TextTable &texts)
{
    QString text;
    // The entries are copied into a list that EstimateBatch then totals.
    QList<FileEntry> entries;
    for (const FileEntry &entry : jobs.entries()) {
        entries << entry;
        const FilePlan plan = PlanFile(entry, settings);
        const std::optional<double> change = SizeChange(plan.sourceBytes, plan.newBytes);
        // The change column shows "-" where SizeChange gives nothing.
        text += QStringList{platform::terminalText(entry.path), platform::terminalText(actionText(plan, texts)), SizeText(plan.sourceBytes),
                            SizeText(plan.newBytes), change ? ChangeText(*change) + QLatin1Char('%') : QStringLiteral("-")}
                    .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    BatchEstimate estimate = EstimateBatch(entries, settings);
    for (const LeftOut &item : leftOut) {
        if (item.reason != LeftOutReason::OutputFolder)
            continue;
        text += QStringList{platform::terminalText(item.path),
                            texts.text(TextId::StatusLeftOut) + QStringLiteral(" (") + LeftOutText(item) + QLatin1Char(')'),
                            QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}
                    .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
        // A left-out folder adds its file count to both files and leftOut but nothing to before or
        // after, so the sizes stay those of the planned jobs.
        estimate.files += item.files;
        estimate.leftOut += item.files;
    }
    // With no change to compute, the totals line shows 0.00.
    const std::optional<double> change = SizeChange(estimate.before, estimate.after);
    text += QStringLiteral("\nDry run, nothing was changed. Estimated for %1 files (%2 left out): %3 MB -> %4 MB"
                           "  (%5%), saving %6 MB\n")
                .arg(estimate.files)
                .arg(estimate.leftOut)
                .arg(SizeText(estimate.before), SizeText(estimate.after),
                     change ? ChangeText(*change) : QStringLiteral("0.00"), SizeText(estimate.saving()));
    return WriteTerminalText(stream, text);
}
