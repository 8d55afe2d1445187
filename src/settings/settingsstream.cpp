#include "settings/settingsstream.h"

#include "settings/settingsheader.h"

#include <QBuffer>
#include <QIODevice>
#include <QSaveFile>

bool SettingsReader::nextByte(char *byte)
{
    return m_device.getChar(byte);
}

qint8 SettingsReader::readInt8()
{
    char byte = 0;
    return nextByte(&byte) ? qint8(byte) : qint8(0);
}

qint16 SettingsReader::readInt16()
{
    char bytes[2] = {0, 0};
    for (char &b : bytes) {
        if (!nextByte(&b))
            return 0;
    }
    return qint16(quint16(quint8(bytes[0]) | (quint16(quint8(bytes[1])) << 8)));
}

qint32 SettingsReader::readInt32()
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        char b = 0;
        if (!nextByte(&b))
            return 0;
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
            break;
        if (b == '\r') {
            char following = 0;
            if (m_device.peek(&following, 1) == 1 && following == '\n')
                nextByte(&following);
            break;
        }
        line.append(b);
    }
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
    m_bytes.append(storable.toUtf8());
    m_bytes.append('\n');
}

bool replaceFileContents(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A small file stays in the write buffer until the end; a full disk shows only when it goes
    // out, and commit() would rename the empty temporary file over the old one regardless.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray settingsHeaderBytes(const SettingsFileHeader &header)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSettingsHeader(buffer, header);
    return bytes;
}
