/*
 * Carries out the results window's file actions. A source is copied back over its target through a
 * temporary file that PlaceOutput puts in place, and a file goes to the trash through
 * MoveToRecycleBin.
 */
#include "batch/resultfiles.h"

#include "batch/batchplacement.h"
#include "batch/outputfiles.h"
#include "platform/fileinfo.h"

#include <QFile>
#include <QTemporaryFile>

namespace {

bool copyContents(QFile &from, QFile &to)
{
    // The copy is streamed in 1 MiB chunks. A read of 0 ends it, so an empty source gives an empty
    // copy, and a short write counts as a failure.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = from.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (to.write(buffer.constData(), got) != got)
            return false;
    }
}

} // namespace

bool RestoreSourceOver(const QString &source, const QString &target)
{
    const platform::FileFacts facts = platform::queryFile(source);
    // A source that is missing or that queryFile marks as system is refused, and so is an empty
    // target.
    if (!facts.exists || facts.system || target.isEmpty())
        return false;
    const QString folder = FolderPart(target);
    if (!folder.isEmpty() && !CreateFolderChain(folder))
        return false;
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    // The temporary file is named from the target's folder and name. On any failed return,
    // QTemporaryFile removes it.
    QTemporaryFile copy(folder + QLatin1Char('.') + NamePart(target) + QStringLiteral(".XXXXXX"));
    if (!copy.open() || !copyContents(from, copy) || !copy.flush())
        return false;
    copy.close();
    const QString copyPath = copy.fileName();
    if (!platform::copyPermissions(source, copyPath) || !platform::setFileTimes(copyPath, facts.accessed, facts.modified))
        return false;
    if (PlaceOutput(copyPath, target) != 0)
        return false;
    // Without this, the QTemporaryFile destructor would delete the path that is now the target.
    copy.setAutoRemove(false); // it is the target now
    return true;
}

TrashOutcome TrashFile(const QString &path)
{
    // A missing file is reported before any attempt, so a file removed meanwhile is not a failure.
    // Any MoveToRecycleBin result other than 1 counts as Failed.
    if (path.isEmpty() || !platform::queryFile(path).exists)
        return TrashOutcome::Missing;
    return MoveToRecycleBin(path) == 1 ? TrashOutcome::Trashed : TrashOutcome::Failed;
}
