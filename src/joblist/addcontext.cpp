#include "joblist/addcontext.h"

#include "encoder/validator.h"

void AddOptions::useValidator(const QString &validatorPath)
{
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
    }
    return {};
}
