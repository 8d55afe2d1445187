#include "joblist/addcontext.h"

#include "encoder/validator.h"

void AddOptions::useValidator(const QString &validatorPath)
{
    repair = [validatorPath](const QString &file) { RepairWithValidator(validatorPath, file); };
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
