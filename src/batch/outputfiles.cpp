/*
 * Decides where outputs go and prepares files for replacement. The path helpers work on folder
 * texts ending in "/"; the tag helpers share readLayout, which measures the leading ID3v2 and
 * trailing ID3v1 blocks without reading their contents. TagByteCount and AudioByteCount only read,
 * while StripTags rewrites the file in place, first shifting the audio over the ID3v2 tag, then
 * cutting the ID3v1 block off the end.
 */
#include "batch/outputfiles.h"

#include "platform/outputmark.h"

#include "platform/trash.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr qint64 Id3v1Size = 128;
constexpr qint64 Id3v2HeaderSize = 10;

struct TagLayout
{
    qint64 fileSize = 0;
    qint64 leading = 0;  // ID3v2 bytes at the start, header included
    qint64 trailing = 0; // ID3v1 bytes at the end
};

// Reads the outer frame of both tags. The ID3v2 size bytes are taken whole, as written, so a
// damaged size only ever claims more, never less.
bool readLayout(QFile &file, TagLayout &layout)
{
    layout.fileSize = file.size();
    QByteArray head(Id3v2HeaderSize, '\0');
    if (!file.seek(0))
        return false;
    // A file under 10 bytes yields fewer; only the first three must be there to recognise the tag.
    const qint64 got = file.read(head.data(), Id3v2HeaderSize);
    if (got < 0)
        return false;
    if (got >= 3 && head.startsWith("ID3")) {
        // A header cut short counts its missing size bytes as 0: the count still exceeds the file.
        const auto b = [&](int i) { return i < got ? qint64(quint8(head[i])) : 0; };
        // Example: size bytes 00 00 01 00 give 128 + 10 = 138 bytes.
        layout.leading = (b(6) << 21) + (b(7) << 14) + (b(8) << 7) + b(9) + Id3v2HeaderSize;
    }
    // A file under 128 bytes cannot hold an ID3v1 block, so trailing stays 0.
    if (layout.fileSize >= Id3v1Size) {
        char tail[3];
        if (!file.seek(layout.fileSize - Id3v1Size) || file.read(tail, 3) != 3)
            return false;
        if (tail[0] == 'T' && tail[1] == 'A' && tail[2] == 'G')
            layout.trailing = Id3v1Size;
    }
    return true;
}

bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

QString CommonBaseFolder(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    QStringList folders;
    folders.reserve(paths.size());
    qsizetype shallowest = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        folders.append(FolderPart(paths[i]));
        // The shallowest path, by its count of '/', supplies the text that is compared; on a tie
        // the first one stays.
        if (paths[i].count(u'/') < paths[shallowest].count(u'/'))
            shallowest = i;
    }
    const QStringList fields = folders[shallowest].split(u'/');
    QString result;
    QString prefix;
    // The last field after the final "/" is empty: the folder's own name is the one before it.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        // Each round adds one folder name and keeps the prefix only while every folder starts with
        // it. Example: "/a/b/" and "/a/c/" give "/" and "/a/" as shared, "/a/b/" not, so the
        // result is "/a/".
        prefix += fields[i] + u'/';
        const bool shared = std::all_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
            return folder.startsWith(prefix);
        });
        if (!shared)
            break;
        result = prefix;
    }
    return result;
}

QString RelativeFolder(const QString &folder, const QString &base)
{
    // Example: folder "/m/x/../y/" with base "/m/" leaves "x/../y/", which the loop turns into
    // "x/y/"; a folder outside base, "/o/z/", becomes "o/z/".
    const QString relative = !base.isEmpty() && folder.startsWith(base) ? folder.mid(base.size()) : folder;
    // Whatever the texts hold, the result never climbs: "." and ".." pieces and empty ones go.
    QString result;
    for (const QStringView piece : QStringView(relative).split(u'/', Qt::SkipEmptyParts)) {
        if (piece != u"." && piece != u"..")
            result += piece.toString() + u'/';
    }
    return result;
}

bool CreateFolderChain(const QString &folder, bool markAsOutput)
{
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    if (isDirectory(path))
        return true;
    bool allCreated = true;
    qsizetype from = 0;
    qsizetype slash;
    // Each '/' ends one more partial path: "/a/b" is tried as "/", "/a/" and "/a/b/". A failure
    // does not stop the walk; it only makes the result false.
    while ((slash = path.indexOf(u'/', from)) >= 0) {
        const QString partial = path.left(slash + 1);
        from = slash + 1;
        if (partial == u"/" || isDirectory(partial))
            continue;
        // A folder made elsewhere between the check and mkdir fails with EEXIST yet still counts
        // as present; the mode 0777 is narrowed by the process umask.
        if (::mkdir(QFile::encodeName(partial).constData(), 0777) == 0) {
            if (markAsOutput)
                platform::markOutputFolder(partial);
        } else if (!(errno == EEXIST && isDirectory(partial))) {
            allCreated = false;
        }
    }
    return allCreated;
}

bool ClearReadOnly(const QString &path, std::optional<quint32> permissions)
{
    const QByteArray name = QFile::encodeName(path);
    quint32 bits;
    // Recorded bits are applied as given, not merged with the file's current mode.
    if (permissions) {
        bits = *permissions & 07777;
    } else {
        struct stat st {};
        if (::stat(name.constData(), &st) != 0)
            return true; // nothing there to be read-only
        bits = st.st_mode & 07777;
    }
    if (bits & S_IWUSR)
        return true;
    // Only owner write is added, and only the 0777 bits are set, so setuid, setgid and sticky bits
    // drop. Example: 0444 becomes 0644.
    return ::chmod(name.constData(), mode_t((bits | S_IWUSR) & 0777)) == 0;
}

qint64 TagByteCount(const QString &path, int kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    TagLayout layout;
    if (!readLayout(file, layout))
        return -1;
    qint64 count = 0;
    if (kind == BothTags || kind == Id3v2Tag)
        count += layout.leading;
    if (kind == BothTags || kind == Id3v1Tag)
        count += layout.trailing;
    return layout.fileSize < count ? -1 : count;
}

qint64 AudioByteCount(const QString &path)
{
    QFileInfo info(path);
    if (!info.isFile())
        return -1;
    const qint64 size = info.size();
    if (size == 0)
        return 0;
    const qint64 tags = TagByteCount(path, BothTags);
    return tags < 0 ? -1 : size - tags;
}

bool StripTags(const QString &path, int kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    TagLayout layout;
    if (!readLayout(file, layout))
        return false;
    bool changed = false;
    qint64 length = layout.fileSize;
    if ((kind == BothTags || kind == Id3v2Tag) && layout.leading > 0 && length - layout.leading > 0) {
        // Move the rest to the front in pieces; every write lands behind the next read.
        const qint64 rest = length - layout.leading;
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        qint64 done = 0;
        while (done < rest) {
            const qint64 want = std::min<qint64>(buffer.size(), rest - done);
            // A failed read returns whether any piece was already written; a failed write or
            // resize returns true, since the file may have changed in part.
            if (!file.seek(layout.leading + done) || file.read(buffer.data(), want) != want)
                return changed;
            if (!file.seek(done) || file.write(buffer.constData(), want) != want)
                return true;
            changed = true;
            done += want;
        }
        if (!file.resize(rest))
            return true;
        length = rest;
    }
    // The check uses the current length, so after the move it reads the last 128 bytes of the
    // shortened file.
    if ((kind == BothTags || kind == Id3v1Tag) && length >= Id3v1Size) {
        char tail[3];
        if (file.seek(length - Id3v1Size) && file.read(tail, 3) == 3 && tail[0] == 'T' && tail[1] == 'A'
            && tail[2] == 'G' && file.resize(length - Id3v1Size))
            changed = true;
    }
    return changed;
}

int MoveToRecycleBin(const QString &path)
{
    return platform::moveToTrash(path) ? 1 : 0;
}
