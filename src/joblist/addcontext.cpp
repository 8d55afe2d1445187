/*
 * Binds the stream validator as the repair step and turns left-out reasons into the words the
 * front ends show.
 */
#include "joblist/addcontext.h"

#include "encoder/validator.h"

void AddOptions::useValidator(const QString &validatorPath)
{
    // The lambda holds its own copy of the path, so the step outlives the caller's string.
    repair = [validatorPath](const QString &file, qint64 limitMs, const std::atomic<bool> *stop) {
        return RepairWithValidator(validatorPath, file, limitMs, stop);
    };
}

QString LeftOutReasonText(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::FolderInPlaylist:
        return QStringLiteral("a playlist entry that names a folder");
    case LeftOutReason::LinkedFolder:
        return QStringLiteral("a link to a folder, not followed");
    case LeftOutReason::OutputFolder:
        return QStringLiteral("a folder this program made for its new files");
    case LeftOutReason::PathTooLong:
        return QStringLiteral("the path is longer than the system can open");
    case LeftOutReason::WebAddress:
        return QStringLiteral("a playlist entry that is a web address, not a file");
    }
    // Reached only for a value outside the listed cases; gives an empty string.
    return {};
}

QString LeftOutText(const LeftOut &item)
{
    const QString reason = LeftOutReasonText(item.reason);
    if (item.reason != LeftOutReason::OutputFolder)
        return reason;
    // Only output folders carry a count: 1 gives ", 1 file" after the reason, 3 gives ", 3 files".
    return item.files == 1 ? reason + QStringLiteral(", 1 file") : reason + QStringLiteral(", %1 files").arg(item.files);
}
