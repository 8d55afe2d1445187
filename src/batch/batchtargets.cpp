#include "batch/batchtargets.h"

#include "batch/outputfiles.h"
#include "joblist/joblist.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QStringList>

#include <sys/stat.h>

namespace {

using Identity = QPair<quint64, quint64>; // device, inode

// The device and inode of the file at `path`, when there is one (links followed, as a write to
// the name would).
bool identityOf(const QString &path, Identity &identity)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    identity = {quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}

FileResult collisionResult(const FileEntry &entry, const QString &reason)
{
    // No output path: nothing was written, and nothing of the user's may be taken for a new file
    // that the results window would open or send to the trash.
    FileResult result;
    result.id = entry.id;
    result.status = FileStatus::LeftOut;
    result.errorText = reason;
    result.estimatedSize = entry.size;
    return result;
}

} // namespace

QString BatchBaseFolder(const JobList &jobs, const EncoderSettings &settings, const QString &structureBase)
{
    if (settings.keepFolderStructure != 1)
        return {};
    if (!structureBase.isEmpty())
        return structureBase;
    QStringList paths;
    for (const FileEntry &listed : jobs.entries())
        paths << listed.path;
    return CommonBaseFolder(paths);
}

QString OutputFolderFor(const FileEntry &entry, const EncoderSettings &settings, const QString &baseFolder)
{
    switch (settings.outputMode) {
    case 0: {
        const QString relative = baseFolder.isEmpty() ? QString() : RelativeFolder(entry.folder, baseFolder);
        return settings.outputFolder + relative;
    }
    case 1:
        return entry.folder + QStringLiteral("output/");
    default:
        return entry.folder;
    }
}

QList<FileResult> TakeCollidingFiles(const JobList &jobs, BatchQueue &queue, const EncoderSettings &settings,
                                     const QString &baseFolder, const TextTable &texts)
{
    // The queue's files in order; an id the job list no longer holds stays for the worker to
    // report as it does.
    QList<std::optional<FileEntry>> entries;
    entries.reserve(queue.size());
    for (int id : std::as_const(queue))
        entries << jobs.find(id);

    // Every source of the queue, by name and by the file it was when added.
    QHash<QString, int> sourceByPath;
    QHash<Identity, int> sourceByIdentity;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i])
            continue;
        sourceByPath.insert(QDir::cleanPath(entries[i]->path), i);
        if (entries[i]->device != 0 || entries[i]->inode != 0)
            sourceByIdentity.insert({entries[i]->device, entries[i]->inode}, i);
    }

    QList<FileResult> colliding;
    BatchQueue kept;
    QHash<QString, int> targetByPath;
    QHash<Identity, int> targetByIdentity;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i]) {
            kept << queue[i];
            continue;
        }
        const FileEntry &entry = *entries[i];
        const QString target = QDir::cleanPath(OutputFolderFor(entry, settings, baseFolder) + entry.fileName);
        Identity identity;
        const bool exists = identityOf(target, identity);

        // Onto another file's source (in replace mode the target is the file's own source).
        int source = sourceByPath.value(target, -1);
        if (source < 0 && exists)
            source = sourceByIdentity.value(identity, -1);
        if (source >= 0 && source != i) {
            colliding << collisionResult(entry, texts.text(TextId::TargetIsBatchSource).arg(target));
            continue;
        }
        // Onto the name an earlier file writes to.
        if (targetByPath.contains(target) || (exists && targetByIdentity.contains(identity))) {
            colliding << collisionResult(entry, texts.text(TextId::TargetOfAnotherFile).arg(target));
            continue;
        }
        targetByPath.insert(target, i);
        if (exists)
            targetByIdentity.insert(identity, i);
        kept << entry.id;
    }
    queue = kept;
    return colliding;
}
