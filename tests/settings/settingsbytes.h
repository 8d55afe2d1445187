/*
 * Lets tests lay out settings files byte by byte. abcHeader() gives the header value that the
 * readers compare against, and header() produces the matching bytes. Bytes appends little-endian
 * integers, markers, UTF-8 lines and raw bytes in the order of the calls.
 */
#pragma once

// Builds settings files byte by byte for the tests, independently of the program's writers.

#include "settings/settingsheader.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <initializer_list>

namespace settingsbytes {

inline SettingsFileHeader abcHeader()
{
    SettingsFileHeader header;
    header.identifier = QStringLiteral("ABC");
    header.version = 2.53f;
    return header;
}

// "ABC" LF, the version as a little-endian float, markers 1 and 0.
inline QByteArray header(float version = 2.53f, char marker1 = 1, char marker2 = 0)
{
    quint32 bits = 0;
    // memcpy moves the float's bit pattern into an integer, so the loop below can emit it lowest
    // byte first.
    std::memcpy(&bits, &version, sizeof bits);
    QByteArray bytes("ABC\n");
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((bits >> shift) & 0xFF));
    bytes.append(marker1);
    bytes.append(marker2);
    return bytes;
}

class Bytes
{
public:
    Bytes &i8(int v)
    {
        m.append(char(v & 0xFF));
        return *this;
    }
    Bytes &i8s(std::initializer_list<int> values)
    {
        for (int v : values)
            i8(v);
        return *this;
    }
    Bytes &i16(int v)
    {
        // Low byte first, so i16(0x1234) appends 0x34 and then 0x12. Any bits above 16 are
        // dropped.
        m.append(char(v & 0xFF));
        m.append(char((v >> 8) & 0xFF));
        return *this;
    }
    Bytes &i16s(std::initializer_list<int> values)
    {
        for (int v : values)
            i16(v);
        return *this;
    }
    Bytes &marker()
    {
        m.append(QByteArray::fromHex("edfe0000"));
        return *this;
    }
    Bytes &line(const QString &text, const char *end = "\n")
    {
        m.append(text.toUtf8());
        m.append(end);
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        m.append(bytes);
        return *this;
    }
    QByteArray bytes() const { return m; }

private:
    QByteArray m;
};

} // namespace settingsbytes
