/*
 * Reads M3U, M3U8 and PLS playlists into local file paths. ReadPlaylist opens the file, checks
 * that it is regular, and streams it in 64 KiB reads through a PlaylistParser that holds the
 * playlist's absolute folder. feed splits the bytes into lines, takeLine picks out each line's
 * entry text by kind, and takeEntry either sets web addresses apart or resolves, checks and keeps
 * local paths. finish must follow the last feed so that a last line without a line end is still
 * taken.
 */
#include "joblist/playlist.h"

#include "platform/pathrules.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PlaylistKind PlaylistKindOf(const QString &path)
{
    const QString ext = LowerExtension(path);
    if (ext == QLatin1String("m3u") || ext == QLatin1String("m3u8"))
        return PlaylistKind::M3u;
    if (ext == QLatin1String("pls"))
        return PlaylistKind::Pls;
    return PlaylistKind::None;
}

QString TrimChars(const QString &text, const QString &chars, bool left, bool right)
{
    const QString set = chars.isEmpty() ? QStringLiteral(" \u00FF\t") : chars;
    qsizetype begin = 0;
    qsizetype end = text.size();
    if (left) {
        while (begin < end && set.contains(text.at(begin)))
            ++begin;
    }
    if (right) {
        while (end > begin && set.contains(text.at(end - 1)))
            --end;
    }
    return text.mid(begin, end - begin);
}

QString ResolveEntryPath(const QString &entry, const QString &baseFolder)
{
    // An entry that names only the current folder stands for the playlist's folder itself.
    if (entry.isEmpty() || entry == QLatin1String("./") || entry == QLatin1String(".\\"))
        return baseFolder;
    if (entry.startsWith(QLatin1Char('/')))
        return entry;
    const bool drivePath = entry.size() >= 2 && entry.at(1) == QLatin1Char(':');
    if (drivePath || entry.startsWith(QLatin1String("\\\\")) || entry.startsWith(QLatin1Char('%')))
        return entry;

    QString rest = entry;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base = baseFolder;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Example: base "/music/rock/" and entry "..\pop\a.mp3" become base "/music/rock" and rest
    // "../pop/a.mp3"; one climb leaves "/music", giving "/music/pop/a.mp3". At the root the base
    // is empty and stays so, and the result still starts with "/".
    while (rest.startsWith(QLatin1String("../"))) {
        rest.remove(0, 3);
        const qsizetype cut = base.lastIndexOf(QLatin1Char('/'));
        if (cut >= 0)
            base.truncate(cut);
    }
    return base + QLatin1Char('/') + rest;
}

PlaylistParser::PlaylistParser(PlaylistKind kind, QString baseFolder)
    : kind_(kind), baseFolder_(std::move(baseFolder))
{
}

void PlaylistParser::feed(const char *data, qsizetype size)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        // A CR LF pair ends the line at the CR and leaves an empty line at the LF, which takeLine
        // drops.
        if (c != '\n' && c != '\r' && c != '\0')
            continue;
        // While a line is overlong its bytes are discarded up to its end; takeLine then clears the
        // flag for the next line.
        if (!overlong_)
            line_.append(data + start, i - start);
        takeLine();
        start = i + 1;
    }
    // The unfinished tail waits in line_ for the next piece; the size check here stops a line with
    // no end from growing past the limit across pieces.
    if (start < size && !overlong_) {
        line_.append(data + start, size - start);
        if (line_.size() > MaxLineBytes) {
            overlong_ = true;
            line_.clear();
        }
    }
}

void PlaylistParser::finish()
{
    takeLine();
}

void PlaylistParser::takeLine()
{
    // The first line counts as taken even when it is empty or overlong, so a byte-order mark is
    // removed only at the very start.
    const bool first = firstLine_;
    firstLine_ = false;
    if (overlong_ || line_.size() > MaxLineBytes) {
        overlong_ = false;
        line_.clear();
        return;
    }
    QByteArray bytes;
    bytes.swap(line_);
    if (first && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.isEmpty())
        return;
    const QString line = QString::fromUtf8(bytes);

    if (kind_ == PlaylistKind::M3u) {
        if (!line.startsWith(QLatin1Char('#')))
            takeEntry(line);
        return;
    }
    // The key is matched case-sensitively; for "File1=song.mp3" the "=" is at 5 and the entry is
    // "song.mp3", with quotes, spaces and tabs trimmed from both ends.
    if (kind_ == PlaylistKind::Pls && line.startsWith(QLatin1String("File"))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='), 4);
        if (equals < 0)
            return;
        const QString entry = TrimChars(line.mid(equals + 1), QStringLiteral("\" \t"), true, true);
        if (!entry.isEmpty())
            takeEntry(entry);
    }
}

bool IsWebAddress(const QString &entry)
{
    // A scheme of two letters at least ("C://" is a drive), then "://".
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return scheme.match(entry).hasMatch();
}

void PlaylistParser::takeEntry(QString entry)
{
    // Web addresses are kept as written, without being joined to the folder.
    if (IsWebAddress(entry)) {
        webAddresses_.append(std::move(entry));
        return;
    }
    QString path = ResolveEntryPath(entry, baseFolder_);
    if (!IsValidFilePath(path))
        return;
    // The kind is checked on the resolved path.
    if (PlaylistKindOf(path) != PlaylistKind::None)
        return;
    entries_.append(std::move(path));
}

int ReadPlaylist(const QString &path, QStringList &entries, QStringList *webAddresses)
{
    const PlaylistKind kind = PlaylistKindOf(path);
    if (kind == PlaylistKind::None)
        return 0;
    // Relative entries are joined to the playlist's own folder, so that folder must be absolute.
    const QString absolute = path.startsWith(QLatin1Char('/')) ? path : QDir::current().absoluteFilePath(path);
    // Opened without waiting and refused unless it is a regular file: a FIFO or device with a
    // playlist's name must not hang the adding job.
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return 0;
    }
    PlaylistParser parser(kind, FolderPart(absolute));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried; end of file or any other error ends reading,
        // and the lines fed so far still count.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        parser.feed(buffer, got);
    }
    ::close(fd);
    parser.finish();
    entries.append(parser.entries());
    if (webAddresses)
        webAddresses->append(parser.webAddresses());
    // Only the local entries are counted; web addresses are not included.
    return int(parser.entries().size());
}
