#include "batch/outputjournal.h"

#include "platform/fileinfo.h"
#include "platform/privatefolder.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char JournalSuffix[] = ".journal";

// Records are lines "R <device> <inode> <hex path>", "K <hex path>", "P <pid> <start time>" for a
// started encoder, "C <seconds> <hex path>" for a name about to be claimed (the wall-clock
// second of the record, from the clock file times come from), "T <hex path>" for a target and
// "F <device> <inode> <hex path>" for its folder. The path goes as the hexadecimal of its bytes,
// so no name (newlines, bytes that are not UTF-8) can break a line.
QByteArray identity(const struct stat &st)
{
    return QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino));
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, got);
        if (bytes.size() > (64 << 20)) // no batch records that much; stop reading a strange file
            break;
    }
    return bytes;
}

struct Records
{
    QList<QPair<QByteArray, QByteArray>> reserved; // identity, path
    QSet<QByteArray> kept;
    QList<QPair<pid_t, QByteArray>> encoders; // process id, its start time
    QList<QPair<qint64, QByteArray>> claims;  // second of the record, path
    QSet<QByteArray> targets;
    QHash<QByteArray, QByteArray> folders; // path, identity
};

// Splits an absolute path into its folder (as written: the folder's recorded identity, not its
// text, says which folder it is) and the name of a file in it; false for anything else.
bool splitPath(const QByteArray &path, QByteArray &folder, QByteArray &name)
{
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    folder = slash == 0 ? QByteArray("/") : path.left(slash);
    name = path.mid(slash + 1);
    return !name.isEmpty() && name != "." && name != "..";
}

bool isNumber(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// True when `name` is a name the batch gives the output of a target named `targetName` in the
// same folder (see ReserveEncoderOutput).
bool isOutputNameOf(const QByteArray &name, const QByteArray &targetName)
{
    if (!name.endsWith(".out"))
        return false;
    const QByteArray stem = name.chopped(4);
    if (stem == targetName)
        return true;
    if (stem.startsWith(targetName + '.') && isNumber(stem.mid(targetName.size() + 1)))
        return true;
    return stem.startsWith('.') && isNumber(stem.mid(1));
}

// A recorded path the clean-up may act on: its folder, opened and checked to be the very folder
// recorded, and its name in there.
struct PlausibleOutput
{
    int folderFd = -1;
    QByteArray name;
    PlausibleOutput() = default;
    PlausibleOutput(const PlausibleOutput &) = delete;
    PlausibleOutput &operator=(const PlausibleOutput &) = delete;
    ~PlausibleOutput()
    {
        if (folderFd >= 0)
            ::close(folderFd);
    }
};

// Opens the folder of `path` when the path is an output name of a target the journal records,
// in a folder it records; false (and nothing open) for any other path.
bool openPlausibleOutput(const Records &records, const QByteArray &path, PlausibleOutput &output)
{
    QByteArray folder, name;
    if (!splitPath(path, folder, name))
        return false;
    const auto recordedFolder = records.folders.constFind(folder);
    if (recordedFolder == records.folders.constEnd())
        return false;
    bool named = false;
    for (const QByteArray &target : records.targets) {
        QByteArray targetFolder, targetName;
        if (splitPath(target, targetFolder, targetName) && targetFolder == folder && isOutputNameOf(name, targetName)) {
            named = true;
            break;
        }
    }
    if (!named)
        return false;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || identity(st) != *recordedFolder) {
        ::close(fd);
        return false;
    }
    output.folderFd = fd;
    output.name = name;
    return true;
}

// The fields of /proc/PID/stat from field 3 (the state) on; empty when the process is gone. The
// command name in parentheses before them may hold blanks and parentheses: the fields follow the
// last ')'.
QList<QByteArray> processStatFields(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 2).split(' ');
}

// The start time of a process in clock ticks since boot (field 22): with the process id it names
// one process, whatever ids the system hands out later. Empty when the process is gone.
QByteArray processStartTime(pid_t pid)
{
    const QList<QByteArray> fields = processStatFields(pid);
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// True when the process runs the program whose identity is `program`.
bool runsProgram(pid_t pid, const QByteArray &program)
{
    struct stat st {};
    const QByteArray exe = "/proc/" + QByteArray::number(qint64(pid)) + "/exe";
    return !program.isEmpty() && ::stat(exe.constData(), &st) == 0 && identity(st) == program;
}

// Ends the recorded encoder when it is still the process recorded (same start time) and runs the
// encoder (`encoder` its identity), and waits (up to ten seconds) until it is gone: a process
// killed in the middle of a write finishes that write first.
void endEncoder(pid_t pid, const QByteArray &startTime, const QByteArray &encoder)
{
    if (pid <= 0 || startTime.isEmpty() || encoder.isEmpty() || pid == ::getpid())
        return;
    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0)
        return;
    // Checked after the pidfd is held: the id can no longer pass to another process.
    if (processStartTime(pid) == startTime && runsProgram(pid, encoder)
        && ::syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0) == 0) {
        pollfd entry{pidFd, POLLIN, 0};
        while (::poll(&entry, 1, 10000) < 0 && errno == EINTR) {
        }
    }
    ::close(pidFd);
}

Records parse(const QByteArray &bytes)
{
    Records records;
    for (const QByteArray &line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 4 && fields[0] == "R")
            records.reserved.append({fields[1] + ' ' + fields[2], QByteArray::fromHex(fields[3])});
        else if (fields.size() == 2 && fields[0] == "K")
            records.kept.insert(QByteArray::fromHex(fields[1]));
        else if (fields.size() == 3 && fields[0] == "P")
            records.encoders.append({pid_t(fields[1].toInt()), fields[2]});
        else if (fields.size() == 3 && fields[0] == "C")
            records.claims.append({fields[1].toLongLong(), QByteArray::fromHex(fields[2])});
        else if (fields.size() == 2 && fields[0] == "T")
            records.targets.insert(QByteArray::fromHex(fields[1]));
        else if (fields.size() == 4 && fields[0] == "F")
            records.folders.insert(QByteArray::fromHex(fields[3]), fields[1] + ' ' + fields[2]);
    }
    return records;
}

// True when `path` is still the very file recorded as `recorded`.
bool stillThere(const QByteArray &path, const QByteArray &recorded)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && identity(st) == recorded;
}

// Removes what one ended batch's journal still points to, except the paths a running batch has
// reserved since; returns the count removed. `left` counts the recorded files that are still
// there because they could not be removed (a read-only file system): their journal must stay.
int removeRecorded(const Records &records, const QSet<QByteArray> &inUse, int &left)
{
    int removed = 0;
    QSet<QByteArray> recordedPaths;
    for (const auto &[recorded, path] : records.reserved) {
        recordedPaths.insert(path);
        if (path.isEmpty() || records.kept.contains(path) || inUse.contains(path))
            continue;
        PlausibleOutput output;
        if (!openPlausibleOutput(records, path, output))
            continue;
        struct stat st {};
        if (::fstatat(output.folderFd, output.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || identity(st) != recorded)
            continue;
        if (::unlinkat(output.folderFd, output.name.constData(), 0) == 0)
            ++removed;
        else
            ++left;
    }
    // A name claimed just before the batch ended, without its record: the claim made an empty
    // file, and nothing was written into it (the encoder starts after the record). Only such a
    // file goes: empty, ours, and no older than the note (a second of slack for the clocks).
    for (const auto &[second, path] : records.claims) {
        if (path.isEmpty() || recordedPaths.contains(path) || records.kept.contains(path) || inUse.contains(path))
            continue;
        PlausibleOutput output;
        if (!openPlausibleOutput(records, path, output))
            continue;
        struct stat st {};
        if (::fstatat(output.folderFd, output.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_size != 0 || st.st_uid != ::getuid() || qint64(st.st_ctim.tv_sec) < second - 1)
            continue;
        if (::unlinkat(output.folderFd, output.name.constData(), 0) == 0)
            ++removed;
        else
            ++left;
    }
    return removed;
}

// True when an output the journal records (and does not keep on purpose, and may remove) is
// still there.
bool recordsRemainingOutput(const Records &records)
{
    for (const auto &[recorded, path] : records.reserved) {
        PlausibleOutput output;
        if (!path.isEmpty() && !records.kept.contains(path) && stillThere(path, recorded)
            && openPlausibleOutput(records, path, output))
            return true;
    }
    return false;
}

// True when the batch that made the journal `name` ("PID-NUMBER.journal") has ended or is ending
// (a zombie, or past the start of its exit). Its lock can then still be held for a moment by a
// child it forked that had not yet replaced itself with the encoder: such a child ends at once
// when its parent is gone, and it never holds the lock past its exec.
bool ownerHasEnded(const QByteArray &name)
{
    bool isNumber = false;
    const pid_t pid = pid_t(name.left(name.indexOf('-')).toInt(&isNumber));
    if (!isNumber || pid <= 0 || pid == ::getpid())
        return false;
    const QList<QByteArray> fields = processStatFields(pid);
    if (fields.size() < 7)
        return true;
    constexpr qulonglong Exiting = 0x4; // PF_EXITING
    // fields[0] is field 3 (the state), fields[6] field 9 (the flags).
    return fields[0] == "Z" || fields[0] == "X" || (fields[6].toULongLong() & Exiting) != 0;
}

// Takes the lock of an ended batch's journal, waiting up to a few seconds for the children of a
// batch that has ended to let go of it.
bool lockEndedJournal(int fd, const QByteArray &name)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (!ownerHasEnded(name))
        return false;
    constexpr int StepMs = 10;
    constexpr int GiveUpMs = 10000;
    for (int waited = 0; waited < GiveUpMs; waited += StepMs) {
        ::poll(nullptr, 0, StepMs);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
    }
    return false;
}

} // namespace

OutputJournal::OutputJournal(const QString &folder)
{
    if (folder.isEmpty() || !platform::createPrivateFolder(folder))
        return;
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QByteArray name = QFile::encodeName(base) + QByteArray::number(qint64(::getpid())) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate());
    // Made and locked under a name the clean-up does not look at, then given its real name, so
    // that no other batch can take it for an ended one in between.
    const QByteArray making = name + ".new";
    const int made = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0)
        return;
    const QByteArray final = name + JournalSuffix;
    if (::flock(made, LOCK_EX | LOCK_NB) != 0 || ::rename(making.constData(), final.constData()) != 0) {
        ::close(made);
        ::unlink(making.constData());
        return;
    }
    fd = made;
    journalPath = final;
}

OutputJournal::~OutputJournal()
{
    if (fd < 0)
        return;
    // An output that could not be removed (its file system went read-only) keeps its record:
    // the journal stays, unlocked, and a later batch removes the output once it can.
    if (::lseek(fd, 0, SEEK_SET) != 0 || !recordsRemainingOutput(parse(readAll(fd))))
        ::unlink(journalPath.constData());
    ::close(fd);
    // The folder goes too when no other batch's journal is in it.
    ::rmdir(journalPath.left(journalPath.lastIndexOf('/')).constData());
}

void OutputJournal::append(const QByteArray &line)
{
    if (fd < 0)
        return;
    const QByteArray record = line + '\n';
    std::lock_guard<std::mutex> guard(appending);
    platform::writeAll(fd, record.constData(), record.size());
}

void OutputJournal::reserved(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (fd < 0 || ::lstat(name.constData(), &st) != 0)
        return;
    append("R " + identity(st) + ' ' + name.toHex());
}

void OutputJournal::target(const QString &path)
{
    if (fd < 0)
        return;
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = name.left(std::max<qsizetype>(name.lastIndexOf('/'), 1));
    // Each folder once: a batch of one folder's files records it a single time.
    bool recorded = false;
    {
        std::lock_guard<std::mutex> guard(appending);
        recorded = recordedFolders.contains(folder);
        if (!recorded)
            recordedFolders.insert(folder);
    }
    struct stat st {};
    if (!recorded && ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        append("F " + identity(st) + ' ' + folder.toHex());
    append("T " + name.toHex());
}

void OutputJournal::encoderStarted(pid_t pid)
{
    const QByteArray startTime = processStartTime(pid);
    if (!startTime.isEmpty())
        append("P " + QByteArray::number(qint64(pid)) + ' ' + startTime);
}

void OutputJournal::claiming(const QString &path)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    append("C " + QByteArray::number(qint64(now.tv_sec)) + ' ' + QFile::encodeName(path).toHex());
}

void OutputJournal::kept(const QString &path)
{
    append("K " + QFile::encodeName(path).toHex());
}

int RemoveAbandonedOutputs(const QString &folder, const QString &encoderPath)
{
    if (folder.isEmpty())
        return 0;
    const QByteArray native = QFile::encodeName(folder);
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    struct stat own {};
    if (::fstat(dirFd, &own) != 0 || own.st_uid != ::getuid()) {
        ::close(dirFd);
        return 0;
    }
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    // A running batch holds its journal's lock; the journals whose lock can be had are ended.
    QList<QPair<QByteArray, int>> ended; // name, locked descriptor
    QSet<QByteArray> inUse;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.endsWith(JournalSuffix))
            continue;
        const int fd = ::openat(dirFd, name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (lockEndedJournal(fd, name)) {
            ended.append({name, fd});
        } else {
            const Records running = parse(readAll(fd));
            for (const auto &reserved : running.reserved)
                inUse.insert(reserved.second);
            for (const auto &claim : running.claims)
                inUse.insert(claim.second);
            ::close(fd);
        }
    }
    QByteArray encoder;
    struct stat encoderFile {};
    if (!encoderPath.isEmpty() && ::stat(QFile::encodeName(encoderPath).constData(), &encoderFile) == 0
        && S_ISREG(encoderFile.st_mode))
        encoder = identity(encoderFile);
    int removed = 0;
    for (const auto &[name, fd] : ended) {
        const Records records = parse(readAll(fd));
        for (const auto &[pid, startTime] : records.encoders)
            endEncoder(pid, startTime, encoder);
        int left = 0;
        removed += removeRecorded(records, inUse, left);
        if (left == 0)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}
