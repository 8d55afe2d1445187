/*
 * Reads and writes the binary body of the settings files and stores them on disk. SettingsReader
 * takes little-endian integers and lines byte by byte from a device, and records rather than
 * reports when the end of the file or the line limit cut a field short. SettingsWriter builds the
 * same layout in a QByteArray, which replaceFileContents puts on disk with one rename.
 * openSettingsFile and maxSettingsFileBytes together refuse any file that is not regular or is
 * longer than its layout allows, before a byte is read.
 */
#include "settings/settingsstream.h"

#include "platform/fileinfo.h"
#include "settings/settingsheader.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

qint64 maxSettingsFileBytes(const SettingsFileHeader &header, qint64 fixedBytes, int lines)
{
    // The identifier bytes, the LF, then four float bytes and two marker bytes: for the identifier
    // ABC this is 3 + 1 + 6 = 10, the size of the header example. Each line is counted at the
    // limit plus CR LF, 4098 bytes.
    const qint64 headerBytes = header.identifier.toLatin1().size() + 1 + 6;
    // A line may end in CR LF when a file was edited elsewhere.
    return headerBytes + fixedBytes + qint64(lines) * (MaxSettingsLineBytes + 2);
}

bool SettingsReader::nextByte(char *byte)
{
    return m_device.getChar(byte);
}

qint8 SettingsReader::readInt8()
{
    char byte = 0;
    if (nextByte(&byte))
        return qint8(byte);
    m_cutShort = true;
    return 0;
}

qint16 SettingsReader::readInt16()
{
    char bytes[2] = {0, 0};
    for (char &b : bytes) {
        if (!nextByte(&b)) {
            m_cutShort = true;
            return 0;
        }
    }
    // Little-endian: the first byte is the low one, so 0xFE 0xFF gives 0xFFFE, which the cast to
    // qint16 turns into -2.
    return qint16(quint16(quint8(bytes[0]) | (quint16(quint8(bytes[1])) << 8)));
}

qint32 SettingsReader::readInt32()
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        char b = 0;
        if (!nextByte(&b)) {
            m_cutShort = true;
            return 0;
        }
        value |= quint32(quint8(b)) << (8 * i);
    }
    return qint32(value);
}

QString SettingsReader::readLine()
{
    QByteArray line;
    char b = 0;
    while (nextByte(&b)) {
        if (b == '\n' || b == '\0')
            return QString::fromUtf8(line);
        if (b == '\r') {
            char following = 0;
            if (m_device.peek(&following, 1) == 1 && following == '\n')
                nextByte(&following);
            return QString::fromUtf8(line);
        }
        // This test comes after the line-end tests, so a line of exactly MaxSettingsLineBytes
        // followed by its end stays intact. The byte that goes past the limit has already been
        // taken from the device and is dropped.
        if (line.size() == MaxSettingsLineBytes) {
            // No writer of these files makes such a line: the rest is not read at all.
            m_overlong = true;
            return QString::fromUtf8(line);
        }
        line.append(b);
    }
    m_cutShort = true;
    return QString::fromUtf8(line);
}

bool SettingsReader::atEnd() const
{
    return m_device.atEnd();
}

void SettingsWriter::writeInt16(int value)
{
    const quint16 v = quint16(value);
    m_bytes.append(char(v & 0xff));
    m_bytes.append(char(v >> 8));
}

void SettingsWriter::writeInt32(qint32 value)
{
    const quint32 v = quint32(value);
    for (int i = 0; i < 4; ++i)
        m_bytes.append(char((v >> (8 * i)) & 0xff));
}

void SettingsWriter::writeLine(const QString &text)
{
    QString storable = text;
    storable.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QChar(0));
    QByteArray utf8 = storable.toUtf8();
    if (utf8.size() > MaxSettingsLineBytes) {
        qsizetype cut = MaxSettingsLineBytes;
        // Example: a three-byte character at 4095..4097 makes byte 4096 a continuation byte, so
        // cut steps back to 4095, the lead byte, and the text keeps 4095 bytes.
        while (cut > 0 && (quint8(utf8.at(cut)) & 0xC0) == 0x80)
            --cut; // the first byte left out continues a character: leave the whole character out
        utf8.truncate(cut);
    }
    m_bytes.append(utf8);
    m_bytes.append('\n');
}

bool openSettingsFile(QFile &file, const QString &path, qint64 maxBytes)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO. The type and size are then checked on this
    // same descriptor, so the file that was checked is the file that gets read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        ::close(fd);
        return false;
    }
    // On success QFile owns the descriptor and closes it; on failure it is still this function's
    // to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool replaceFileContents(const QString &path, const QByteArray &bytes)
{
    // QSaveFile would write to what a symbolic link points to; this replaces the name itself.
    const QByteArray target = QFile::encodeName(path);
    // lstat does not follow a link, so only a regular file at the name passes on its permission
    // bits; a link or a missing file gives 0600.
    mode_t mode = 0600;
    struct stat old {};
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0777;
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // A small file stays in the page cache until the end; a full disk may show only at fsync.
    bool ok = platform::writeAll(fd, bytes.constData(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close runs whatever happened before, and a close error also makes the replacement fail.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    const qsizetype slash = target.lastIndexOf('/');
    // The folder of the name: "/x" gives "/", a bare name gives ".", and "a/b" gives "a".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd); // the rename itself survives a crash
        ::close(folderFd);
    }
    return true;
}

QByteArray settingsHeaderBytes(const SettingsFileHeader &header)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSettingsHeader(buffer, header);
    return bytes;
}
