#include "joblist/createentry.h"

#include "analysis/audiolength.h"
#include "analysis/bytesource.h"
#include "analysis/columntexts.h"
#include "analysis/streamscan.h"
#include "analysis/tagtexts.h"
#include "joblist/joblist.h"
#include "platform/pathrules.h"
#include "joblist/rowtext.h"
#include "platform/outputmark.h"
#include "platform/privatefolder.h"
#include "platform/roombudget.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Writes all bytes, going on after short writes and interruptions.
bool writeAll(int fd, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}

// A fresh file in `folder` named after a random number, created exclusively so that nothing
// already there is ever overwritten. Returns its descriptor (or -1) and sets `path`.
int createCopyFile(const QString &folder, QString &path)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = folder + QString::number(QRandomGenerator::global()->bounded(2147483647u)) + QStringLiteral(".mp3");
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Copies the whole source into a new file; 0, or the system's reason for a failure (and then
// nothing is left behind).
int copySource(ByteSource &source, const QString &folder, QString &copyPath)
{
    const int fd = createCopyFile(folder, copyPath);
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    constexpr qint64 ChunkSize = 1 << 20;
    const std::unique_ptr<char[]> chunk(new (std::nothrow) char[ChunkSize]);
    int error = chunk != nullptr ? 0 : ENOMEM;
    for (qint64 offset = 0; error == 0 && offset < source.size();) {
        const qint64 got = source.readAt(offset, chunk.get(), std::min(ChunkSize, source.size() - offset));
        if (got <= 0)
            error = EIO;
        else if (!writeAll(fd, chunk.get(), got))
            error = errno != 0 ? errno : EIO;
        offset += got;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0)
        QFile::remove(copyPath);
    return error;
}

// Lets the validator repair a copy of the file and scans the copy: Added when the repaired copy
// is MPEG audio, NotMpeg when it is not (or there is nothing to repair, or no validator), and the
// reason when no repair was possible. The copy is removed in any case; its room is held in the
// shared budget of repair copies while it exists.
EntryOutcome scanRepairedCopy(const AddOptions &options, ByteSource &source, StreamInfo &summary)
{
    if (!options.repair || options.tempFolder.isEmpty() || (options.stopRepair && options.stopRepair->load()))
        return EntryOutcome::NotMpeg;
    // A file without a single frame that is followed by the next one cannot be MPEG audio: the
    // validator has nothing to mend, and copying it (a sparse file of many GB, say) is waste.
    if (WalkAudioLength(source, 1).frames == 0)
        return EntryOutcome::NotMpeg;
    if (!platform::createPrivateFolder(options.tempFolder))
        return EntryOutcome::RepairCopyUnwritable;
    platform::RoomBudget &budget = options.repairRoom ? *options.repairRoom : platform::RoomBudget::repairCopies();
    const platform::RoomBudget::Claim room = budget.claim(options.tempFolder, source.size());
    if (!room)
        return EntryOutcome::NoRoomToRepair;
    QString copyPath;
    if (const int error = copySource(source, options.tempFolder, copyPath))
        return error == ENOSPC || error == EDQUOT ? EntryOutcome::NoRoomToRepair : EntryOutcome::RepairCopyUnwritable;
    const RepairRun run = options.repair(copyPath, options.repairLimit.msFor(source.size()), options.stopRepair);
    bool accepted = false;
    if (run == RepairRun::Ended || run == RepairRun::NotStarted) {
        InputFile copy;
        if (copy.open(copyPath)) {
            FileSource copySource = copy.source();
            accepted = ScanStream(copySource, summary) == 1;
        }
    }
    QFile::remove(copyPath);
    if (run == RepairRun::TimedOut)
        return EntryOutcome::RepairTimedOut;
    return accepted ? EntryOutcome::Added : EntryOutcome::NotMpeg;
}

// The bytes of a leading ID3v2 and a trailing ID3v1 tag: what is not audio in the usual file.
// `front` is set to the first.
int64_t tagByteCount(ByteSource &source, int64_t &front)
{
    front = 0;
    int64_t bytes = 0;
    uint8_t header[10];
    if (source.readExactly(0, header, sizeof header)) {
        // A tag that claims more than the file holds is not believed: the audio is what was found.
        const int64_t length = Id3v2TagLength(header);
        if (length > 0 && length < source.size())
            front = bytes = length;
    }
    char trailer[3];
    if (source.size() >= 128 + bytes && source.readExactly(source.size() - 128, trailer, 3)
        && std::memcmp(trailer, "TAG", 3) == 0)
        bytes += 128;
    return std::min(bytes, source.size());
}

std::int32_t attributeBits(const platform::FileFacts &facts)
{
    return (facts.readOnly ? FileAttributes::ReadOnly : 0) | (facts.hidden ? FileAttributes::Hidden : 0)
        | (facts.system ? FileAttributes::System : 0);
}

bool refusedByFacts(const platform::FileFacts &facts)
{
    return !facts.exists || facts.hidden || facts.system || facts.size < MinimumFileSize;
}

bool listed(const JobList &list, const QString &path, const platform::FileFacts &facts)
{
    // The same file under another text (./song.mp3, sub/../song.mp3, a linked folder, a second
    // hard link) is the same entry: encoding it twice would replace it twice.
    return list.containsPath(path) || list.containsFile(facts.device, facts.inode);
}

void examineStream(const AddOptions &options, const QString &path, FileExam &exam)
{
    exam.streamExamined = true;
    // One open serves the scan, the repair copy and the tags.
    InputFile file;
    if (!file.open(path)) {
        exam.streamOutcome = EntryOutcome::Missing;
        return;
    }
    FileSource source = file.source();
    if (ScanStream(source, exam.summary) != 1) {
        const EntryOutcome repaired =
            options.repairInvalid ? scanRepairedCopy(options, source, exam.summary) : EntryOutcome::NotMpeg;
        if (repaired != EntryOutcome::Added) {
            exam.streamOutcome = repaired;
            return;
        }
        exam.needsRepair = true;
    }
    exam.tags = ReadTagTexts(source);
    int64_t frontTag = 0;
    exam.tagBytes = tagByteCount(source, frontTag);
    // The encoder's own count of frames is exact where the average of part of the stream is not.
    exam.countedSeconds = InformationFrameSeconds(source, frontTag);
    exam.writtenTarget = platform::writtenTarget(path);
    exam.streamOutcome = EntryOutcome::Added;
}

} // namespace

FileExam ExamineFile(const AddOptions &options, const JobList &list, const QString &path,
                     const platform::FileFacts *known)
{
    FileExam exam;
    exam.facts = known ? *known : platform::queryFile(path);
    if (!refusedByFacts(exam.facts) && !listed(list, path, exam.facts))
        examineStream(options, path, exam);
    return exam;
}

EntryOutcome EnterExaminedFile(AddContext &context, const QString &path, FileExam &exam, FileEntry *added)
{
    const platform::FileFacts &facts = exam.facts;
    if (!facts.exists)
        return EntryOutcome::Missing;
    if (facts.hidden || facts.system)
        return EntryOutcome::HiddenOrSystem;
    if (facts.size < MinimumFileSize)
        return EntryOutcome::TooSmall;
    if (listed(context.list, path, facts))
        return EntryOutcome::AlreadyListed;
    if (!exam.streamExamined)
        examineStream(context.options, path, exam); // the list let go of the file meanwhile
    if (exam.streamOutcome != EntryOutcome::Added)
        return exam.streamOutcome;

    FileEntry entry;
    entry.path = path;
    entry.fileName = NamePart(path);
    entry.folder = FolderPart(path);
    entry.attributes = attributeBits(facts);
    entry.size = facts.size;
    entry.created = facts.created;
    entry.modified = facts.modified;
    entry.accessed = facts.accessed;
    entry.needsRepair = exam.needsRepair;
    entry.device = facts.device;
    entry.inode = facts.inode;
    entry.title = exam.tags.title;
    entry.artist = exam.tags.artist;
    entry.album = exam.tags.album;
    const StreamInfo &summary = exam.summary;
    const int64_t tagBytes = exam.tagBytes;
    const double countedSeconds = exam.countedSeconds;
    entry.averageKbps = summary.bitrate;
    entry.variableBitrate = summary.bitrateKind == StreamCode::Variable;
    entry.tagBytes = tagBytes;
    if (summary.bitrate > 0)
        entry.seconds = double(facts.size - tagBytes) * 8.0 / (summary.bitrate * 1000.0);
    // A count far from what the bytes allow is not this stream's.
    // A variable stream's average then follows from it (the scan's covers only part of a long
    // stream); a constant stream's frames say its rate exactly.
    if (countedSeconds > entry.seconds * 0.5 && countedSeconds < entry.seconds * 2) {
        entry.seconds = countedSeconds;
        if (entry.variableBitrate)
            entry.averageKbps = int(std::lround(double(facts.size - tagBytes) * 8.0 / (countedSeconds * 1000.0)));
    }
    entry.writtenTarget = exam.writtenTarget;
    if (summary.layer >= StreamCode::Layer1 && summary.layer <= StreamCode::Layer3)
        entry.layer = summary.layer - StreamCode::Layer1 + 1;
    const QStringList columns = ListColumnTexts(ListedFile{path, facts.size, facts.modified}, exam.tags, exam.summary);
    const std::int32_t id = context.list.append(std::move(entry), [&](FileEntry &e) {
        e.rowText = RowText(e.id, columns);
        if (added)
            *added = e;
    });
    return id == 0 ? EntryOutcome::AlreadyListed : EntryOutcome::Added;
}

EntryOutcome CreateEntry(AddContext &context, const QString &path, const platform::FileFacts *known, FileEntry *added)
{
    FileExam exam = ExamineFile(context.options, context.list, path, known);
    return EnterExaminedFile(context, path, exam, added);
}
