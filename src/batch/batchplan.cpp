/*
 * Plans each file of a batch before it runs: the settings give a target rate, which decides
 * whether a file is left out and how large its new file should be. PlanFile joins the leave-out
 * decision and the size estimate into one FilePlan, and everything below builds on it.
 * EstimateBatch sums plans for the status bar, and TakeLeftOutFiles moves planned leave-outs off
 * the queue into results. After the batch, AddEstimates and EstimateComparisonText set the planned
 * sizes against what was written.
 */
#include "batch/batchplan.h"

#include "batch/batchsummary.h"
#include "batch/outputcheck.h"
#include "encoder/leveltables.h"
#include "joblist/joblist.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The typical average kbps of the encoder's variable-bitrate levels -V 0 .. -V 9 on 44.1 kHz
// stereo music, as the encoder's documentation gives them.
constexpr double TypicalVariableRates[10] = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};

// Kilobits per second times 1000, divided by 8 for bytes and rounded: 60 s at 128 kbps gives
// 960000 bytes.
qint64 bytesAt(double seconds, int kbps)
{
    return std::llround(seconds * kbps * 1000.0 / 8.0);
}

} // namespace

double TypicalVariableKbps(double level)
{
    // The negated test also sends NaN, zero and negative levels to the level 0 rate.
    if (!(level > 0))
        return TypicalVariableRates[0];
    if (level >= 9)
        return TypicalVariableRates[9];
    // Linear interpolation between neighbouring levels: 2.5 gives 190 * 0.5 + 175 * 0.5 = 182.5.
    // Since level is below 9 here, lower + 1 stays within the table.
    const int lower = int(level);
    const double share = level - lower;
    return TypicalVariableRates[lower] * (1 - share) + TypicalVariableRates[lower + 1] * share;
}

int TargetKbps(const EncoderSettings &s)
{
    // Modes 0, 1 and 2 are constant, average and variable; any other mode yields 0, which
    // LeaveOutReasonFor takes as no known target.
    switch (s.bitrateMode) {
    case 0:
        return LevelKbps(ConstantTable, s.bitrateIndex);
    case 1:
        return LevelKbps(AverageTable, s.bitrateIndex);
    case 2:
        if (s.vbrAdvanced == 1) {
            // Quality 0..100 maps in reverse onto levels 10..0: quality 80 gives level 2, so 190
            // kbps. With a 128..160 range that becomes 160. Using max(lowest, highest) as the
            // upper bound keeps std::clamp valid when the minimum exceeds the maximum.
            const double typical = TypicalVariableKbps((100 - s.vbrQuality) / 10.0);
            const int lowest = LevelKbps(ConstantTable, s.vbrMinBitrate);
            const int highest = LevelKbps(ConstantTable, s.vbrMaxBitrate);
            return int(std::lround(std::clamp(typical, double(lowest), double(std::max(lowest, highest)))));
        }
        // Index 10 maps to level 0 (245 kbps) and index 1 to level 9 (65 kbps); index 0 gives
        // level 10, held at 65.
        return int(std::lround(TypicalVariableKbps(10 - s.bitrateIndex)));
    default:
        return 0;
    }
}

QString TargetMarkText(const EncoderSettings &settings)
{
    static const char *const modes[] = {"cbr", "abr", "vbr"};
    // Out-of-range modes give no mark, which also keeps the modes[] index valid.
    if (settings.bitrateMode < 0 || settings.bitrateMode > 2)
        return {};
    return QStringLiteral("%1 %2").arg(QLatin1String(modes[settings.bitrateMode])).arg(TargetKbps(settings));
}

std::optional<int> MarkedTargetKbps(const QString &mark)
{
    // The whole mark must match, with one to three digits; "vbr 999" matches but fails the 8..320
    // range below.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("(?:cbr|abr|vbr) ([0-9]{1,3})")));
    const QRegularExpressionMatch match = form.match(mark);
    if (!match.hasMatch())
        return std::nullopt;
    const int kbps = match.captured(1).toInt();
    if (kbps < 8 || kbps > 320)
        return std::nullopt;
    return kbps;
}

LeaveOutReason LeaveOutReasonFor(const FileEntry &entry, const EncoderSettings &settings)
{
    const int target = TargetKbps(settings);
    // Files are left out only when skipSmaller is 1 and the target is known.
    if (settings.skipSmaller != 1 || target <= 0)
        return LeaveOutReason::None;
    // The mark is checked first. A file written at "vbr 128" is left out for any target of 128 or
    // more, even when its measured average is higher.
    if (const std::optional<int> marked = MarkedTargetKbps(entry.writtenTarget); marked && *marked <= target)
        return LeaveOutReason::WrittenAtTarget;
    // An average of 0 counts as unknown and never causes a leave-out.
    if (entry.averageKbps > 0 && entry.averageKbps <= target)
        return LeaveOutReason::AtOrBelowTarget;
    return LeaveOutReason::None;
}

qint64 EstimatedNewBytes(const FileEntry &entry, const EncoderSettings &settings)
{
    // The encoder carries the source's ID3v2 tag over and the batch appends its ID3v1 tag, or
    // neither when tags are not copied.
    const qint64 tags = settings.copyTags == 1 ? entry.tagBytes : 0;
    return bytesAt(entry.seconds, TargetKbps(settings)) + tags;
}

FilePlan PlanFile(const FileEntry &entry, const EncoderSettings &settings)
{
    FilePlan plan;
    plan.targetKbps = TargetKbps(settings);
    plan.sourceKbps = entry.averageKbps;
    plan.sourceBytes = entry.size;
    plan.reason = LeaveOutReasonFor(entry, settings);
    if (plan.reason != LeaveOutReason::None) {
        plan.action = PlannedAction::LeaveOut;
        if (plan.reason == LeaveOutReason::WrittenAtTarget)
            plan.sourceKbps = MarkedTargetKbps(entry.writtenTarget).value_or(0);
        // Left-out files keep their size as the new size, so they add nothing to the saving.
        plan.newBytes = entry.size;
        return plan;
    }
    plan.newBytes = EstimatedNewBytes(entry, settings);
    // Only output mode 2 can choose between replacing and keeping; other modes stay Encode. A kept
    // source counts at its own size.
    if (settings.outputMode == 2) {
        plan.action = SavesRoom(entry.size, plan.newBytes) ? PlannedAction::Replace : PlannedAction::Keep;
        if (plan.action == PlannedAction::Keep)
            plan.newBytes = entry.size;
    }
    return plan;
}

BatchEstimate EstimateBatch(const QList<FileEntry> &entries, const EncoderSettings &settings)
{
    BatchEstimate estimate;
    for (const FileEntry &entry : entries) {
        const FilePlan plan = PlanFile(entry, settings);
        ++estimate.files;
        if (plan.action == PlannedAction::LeaveOut)
            ++estimate.leftOut;
        estimate.before += plan.sourceBytes;
        estimate.after += plan.newBytes;
    }
    return estimate;
}

QString EstimateStatusText(const JobList &jobs, const std::vector<std::int32_t> &ids,
                           const EncoderSettings &settings, const TextTable &texts)
{
    if (ids.empty())
        return {};
    // One pass over the list, whatever the number of checked rows.
    QHash<std::int32_t, const FileEntry *> byId;
    // byId points into this local copy, which stays alive for the whole function.
    const std::vector<FileEntry> all = jobs.entries();
    byId.reserve(qsizetype(all.size()));
    for (const FileEntry &entry : all)
        byId.insert(entry.id, &entry);
    QList<FileEntry> checked;
    for (std::int32_t id : ids) {
        if (const FileEntry *entry = byId.value(id))
            checked << *entry;
    }
    if (checked.isEmpty())
        return {};
    const BatchEstimate estimate = EstimateBatch(checked, settings);
    return texts.text(TextId::SavingEstimate)
        .arg(estimate.files)
        .arg(SizeText(estimate.after), SizeText(estimate.saving()));
}

QString LeaveOutText(const FilePlan &plan, const TextTable &texts)
{
    switch (plan.reason) {
    case LeaveOutReason::AtOrBelowTarget:
        return texts.text(TextId::AtOrBelowTargetReason).arg(plan.sourceKbps).arg(plan.targetKbps);
    case LeaveOutReason::WrittenAtTarget:
        return texts.text(TextId::WrittenAtTargetReason).arg(plan.sourceKbps).arg(plan.targetKbps);
    case LeaveOutReason::None:
        break;
    }
    return {};
}

QList<FileResult> TakeLeftOutFiles(const JobList &jobs, BatchQueue &queue, const EncoderSettings &settings,
                                   const TextTable &texts)
{
    QList<FileResult> leftOut;
    BatchQueue kept;
    // Ids missing from jobs get a default plan (Encode) and so stay queued.
    for (int id : std::as_const(queue)) {
        const std::optional<FileEntry> entry = jobs.find(id);
        const FilePlan plan = entry ? PlanFile(*entry, settings) : FilePlan();
        if (plan.action != PlannedAction::LeaveOut) {
            kept << id;
            continue;
        }
        // No output path: nothing was written, and nothing of the user's may be taken for a new
        // file that the results window would open or send to the trash.
        FileResult result;
        result.id = id;
        result.status = FileStatus::LeftOut;
        result.errorText = LeaveOutText(plan, texts);
        result.estimatedSize = plan.newBytes;
        leftOut << result;
    }
    // The kept ids keep their original queue order.
    queue = kept;
    return leftOut;
}

void AddEstimates(ResultList &results, const JobList &jobs, const EncoderSettings &settings)
{
    const QList<FileResult> all = results.all();
    for (int i = 0; i < all.size(); ++i) {
        FileResult result = all.at(i);
        // A negative size means not yet estimated; left-out results already carry one from
        // TakeLeftOutFiles. Results whose id is gone from jobs stay negative.
        if (result.estimatedSize >= 0)
            continue;
        if (const std::optional<FileEntry> entry = jobs.find(result.id)) {
            result.estimatedSize = PlanFile(*entry, settings).newBytes;
            // Indices into the copy `all` match `results` because nothing else changes the list in
            // between.
            results.replace(i, result);
        }
    }
}

QString EstimateComparisonText(const QList<FileResult> &results, const JobList &jobs, const TextTable &texts)
{
    qint64 estimated = 0;
    qint64 actual = 0;
    bool any = false;
    for (const FileResult &result : results) {
        const std::optional<FileEntry> entry = jobs.find(result.id);
        if (!entry || result.estimatedSize < 0)
            continue;
        any = true;
        // A 5000000-byte source estimated at 3000000 adds 2000000. Left-out results add 0, since
        // their estimate equals the source size.
        estimated += entry->size - result.estimatedSize;
        // Only a new file in the source's place or beside it saved anything; a failed, kept or
        // left-out file saved nothing.
        if ((result.status == FileStatus::Done || result.status == FileStatus::Restored) && result.outputSize >= 0)
            actual += entry->size - result.outputSize;
    }
    // Returns empty when no result had both a job entry and an estimate.
    if (!any)
        return {};
    return texts.text(TextId::EstimateAndActual).arg(SizeText(estimated), SizeText(actual));
}
