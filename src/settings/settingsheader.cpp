/*
 * Writes and checks the header shared by the settings files: the identifier in Latin-1, a line
 * end, the version as a float's four bytes least significant first, then bytes 1 and 0.
 * checkSettingsHeader accepts only the exact current version. readSettingsHeaderVersion returns
 * whatever version follows a matching identifier, so callers can map it through
 * settingsVersionCode and isOlderSettingsVersionCode to decide on migration. Both readers leave
 * the position behind the bytes they consumed.
 */
#include "settings/settingsheader.h"

#include "platform/texttable.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <array>
#include <cmath>
#include <cstring>

namespace {

QByteArray identifierBytes(const SettingsFileHeader &header)
{
    return header.identifier.toLatin1();
}

// Reads the identifier line and tells whether it equals `expected`. Never reads more than one byte
// beyond the expected length, so a hostile file with an endless first line costs nothing.
bool readIdentifierLine(QIODevice &file, const QByteArray &expected)
{
    QByteArray line;
    char c = 0;
    while (true) {
        if (!file.getChar(&c))
            break; // end of file ends the line
        // A line feed, a NUL, a lone carriage return, CR LF or the end of the file ends the
        // identifier line; after CR a following LF is consumed too.
        if (c == '\n' || c == '\0')
            break;
        if (c == '\r') {
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n')
                file.getChar(&next);
            break;
        }
        line.append(c);
        // Once the line is one byte longer than expected it cannot match, so reading stops.
        if (line.size() > expected.size())
            return false;
    }
    return line == expected;
}

bool readVersionAndMarkers(QIODevice &file, float *version)
{
    std::array<unsigned char, 6> bytes{};
    if (file.read(reinterpret_cast<char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        return false;
    // The bytes are assembled least significant first, so the result does not depend on the host's
    // byte order and mirrors writeSettingsHeader.
    const quint32 bits = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16
                         | quint32(bytes[3]) << 24;
    std::memcpy(version, &bits, sizeof bits);
    return bytes[4] == 1 && bytes[5] == 0;
}

} // namespace

SettingsFileHeader SettingsFileHeader::fromInfoTable(const InfoTable &info)
{
    SettingsFileHeader header;
    header.identifier = info.text(InfoId::Identifier);
    bool ok = false;
    const float version = info.text(InfoId::Version).trimmed().toFloat(&ok);
    // A version text that does not parse becomes 0.0f.
    header.version = ok ? version : 0.0f;
    return header;
}

bool writeSettingsHeader(QIODevice &file, const SettingsFileHeader &header)
{
    QByteArray bytes = identifierBytes(header);
    bytes.append('\n');
    quint32 bits = 0;
    std::memcpy(&bits, &header.version, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((bits >> shift) & 0xFF));
    bytes.append(char(1));
    bytes.append(char(0));
    return file.write(bytes) == bytes.size();
}

bool checkSettingsHeader(QIODevice &file, const SettingsFileHeader &header)
{
    if (!readIdentifierLine(file, identifierBytes(header)))
        return false;
    float version = 0.0f;
    if (!readVersionAndMarkers(file, &version))
        return false;
    // The float comparison is exact; a header written with the same version holds the same bits.
    return version == header.version;
}

float readSettingsHeaderVersion(QIODevice &file, const SettingsFileHeader &header)
{
    if (!readIdentifierLine(file, identifierBytes(header)))
        return 0.0f;
    float version = 0.0f;
    if (!readVersionAndMarkers(file, &version))
        return 0.0f;
    return version;
}

int settingsVersionCode(float version)
{
    // Non-finite or huge values give -1, which no accepted code matches; otherwise 2.4f gives 240,
    // rounding away the float's error.
    if (!std::isfinite(version) || std::fabs(version) > 1.0e6f)
        return -1;
    return int(std::lround(double(version) * 100.0));
}

bool isOlderSettingsVersionCode(int code)
{
    static constexpr int older[] = {200, 201, 202, 203, 204, 210, 211, 212, 220,
                                    230, 231, 232, 233, 240, 250, 251, 252};
    for (int accepted : older) {
        if (code == accepted)
            return true;
    }
    return false;
}

bool hasPortableSettings(const QString &programFolder, const SettingsFileHeader &header)
{
    const QString prefix = programFolder + header.identifier + QLatin1Char('_');
    for (const char *name : {"Language", "Presets", "Properties"}) {
        const QString path = prefix + QLatin1String(name);
        const QFileInfo info(path);
        // Empty or missing files are skipped; the first of the three with a current-version header
        // decides.
        if (!info.isFile() || info.size() <= 0)
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && checkSettingsHeader(file, header))
            return true;
    }
    return false;
}
