#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;
class QIODevice;
struct SettingsFileHeader;

// No line of a settings file holds more than a path can (4096 bytes): longer lines, and files
// longer than their layout can be, are refused without being read.
inline constexpr qsizetype MaxSettingsLineBytes = 4096;

// The longest file a layout can come to: `fixedBytes` besides its lines, `lines` lines of at most
// MaxSettingsLineBytes each with their line end, behind a header with `identifier`.
qint64 maxSettingsFileBytes(const SettingsFileHeader &header, qint64 fixedBytes, int lines);

// Reads the little-endian body of a settings file. Reading past the end yields zeros and empty
// texts; a field that the end cut short, and a line longer than MaxSettingsLineBytes, make the
// read not `intact`, which callers treat as a value out of range.
class SettingsReader
{
public:
    explicit SettingsReader(QIODevice &device) : m_device(device) {}

    qint8 readInt8();
    qint16 readInt16(); // sign-extended from the two bytes
    qint32 readInt32();
    // One line in UTF-8; it ends at LF, CR, CR LF or a zero byte, and the end is consumed. A line
    // that the end of the file ends is cut short; an overlong one is read no further than the limit.
    QString readLine();
    bool atEnd() const;

    // False once a field was cut short by the end of the file or a line was too long.
    bool intact() const { return !m_cutShort && !m_overlong; }
    bool cutShort() const { return m_cutShort; }

private:
    bool nextByte(char *byte);
    QIODevice &m_device;
    bool m_cutShort = false;
    bool m_overlong = false;
};

// Opens a settings file for reading: only a regular file (a pipe or device with the name must not
// hang the program) whose size is at most `maxBytes`. False when it is missing, not a regular file
// or too long.
bool openSettingsFile(QFile &file, const QString &path, qint64 maxBytes);

// Builds the body of a settings file in memory.
class SettingsWriter
{
public:
    void writeInt8(int value) { m_bytes.append(char(quint8(value))); }
    void writeInt16(int value);
    void writeInt32(qint32 value);
    // The text in UTF-8 followed by one LF. Characters that would end the line early (LF, CR, a
    // zero) cannot be stored and are left out, so the rest of the file keeps its layout; a text
    // longer than MaxSettingsLineBytes is cut after the last whole character that fits.
    void writeLine(const QString &text);
    void writeBytes(const QByteArray &bytes) { m_bytes.append(bytes); }

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The header bytes that open each settings file.
QByteArray settingsHeaderBytes(const SettingsFileHeader &header);

// Replaces the file at `path` with `bytes` in one step: written to a temporary file beside it,
// flushed, then renamed over it, so a failure never leaves a half-written file. A symbolic link
// at `path` is itself replaced by the new file; what it points to is never written. An existing
// file's permission bits are kept; a new file is private to the user. False on failure.
bool replaceFileContents(const QString &path, const QByteArray &bytes);
