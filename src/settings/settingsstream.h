#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;
struct SettingsFileHeader;

// Reads the little-endian body of a settings file. Reading past the end yields zeros and empty
// texts, as the file formats expect, so a truncated file simply fails its validation later.
class SettingsReader
{
public:
    explicit SettingsReader(QIODevice &device) : m_device(device) {}

    qint8 readInt8();
    qint16 readInt16(); // sign-extended from the two bytes
    qint32 readInt32();
    // One line in UTF-8; it ends at LF, CR, CR LF, a zero byte or the end, and the end is consumed.
    QString readLine();
    bool atEnd() const;

private:
    bool nextByte(char *byte);
    QIODevice &m_device;
};

// Builds the body of a settings file in memory.
class SettingsWriter
{
public:
    void writeInt8(int value) { m_bytes.append(char(quint8(value))); }
    void writeInt16(int value);
    void writeInt32(qint32 value);
    // The text in UTF-8 followed by one LF. Characters that would end the line early (LF, CR, a
    // zero) cannot be stored and are left out, so the rest of the file keeps its layout.
    void writeLine(const QString &text);
    void writeBytes(const QByteArray &bytes) { m_bytes.append(bytes); }

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The header bytes that open each settings file.
QByteArray settingsHeaderBytes(const SettingsFileHeader &header);

// Replaces the file at `path` with `bytes` in one step: written to a temporary file beside it,
// flushed, then renamed over it, so a failure never leaves a half-written file. False on failure.
bool replaceFileContents(const QString &path, const QByteArray &bytes);
