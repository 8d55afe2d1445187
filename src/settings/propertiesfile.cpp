/*
 * Reads and writes the Properties file, a fixed binary layout of ProgramOptions behind the shared
 * settings header. readProperties and propertiesBytes walk the fields in the same order, skipping
 * columns 0 and 1, so a change to one must be mirrored in the other and in maxPropertiesFileBytes.
 * PropertiesFile ties both to one path and header and honours the saving-disabled flag. A load
 * falls back to the defaults for the screen whenever the file is missing, oversized, of an
 * unaccepted version, cut short or out of range.
 */
#include "settings/propertiesfile.h"

#include "settings/settingsstream.h"

#include <QBuffer>
#include <QFile>

namespace {

// True when the device holds a header of the current version or of an accepted older one; the
// position is then just behind it.
bool acceptedHeader(QIODevice &file, const SettingsFileHeader &header)
{
    // checkSettingsHeader has moved the position, so the header is read again from the start to
    // learn an older version.
    if (checkSettingsHeader(file, header))
        return true;
    if (!file.seek(0))
        return false;
    return isOlderSettingsVersionCode(settingsVersionCode(readSettingsHeaderVersion(file, header)));
}

// Header, the fixed fields and the two folder lines.
qint64 maxPropertiesFileBytes(const SettingsFileHeader &header)
{
    // Main placement 4 x 2, twelve visibility bytes, twelve order bytes, twelve widths of 2, two
    // flag bytes and two more placements of 8: 74 bytes before the header and lines.
    constexpr qint64 FixedBytes = 4 * 2 + 12 + 12 + 12 * 2 + 2 + 8 * 2;
    return maxSettingsFileBytes(header, FixedBytes, 2);
}

void readPlacement(SettingsReader &in, int &x, int &y, int &width, int &height)
{
    x = in.readInt16();
    y = in.readInt16();
    width = in.readInt16();
    height = in.readInt16();
}

void writePlacement(SettingsWriter &out, int x, int y, int width, int height)
{
    out.writeInt16(x);
    out.writeInt16(y);
    out.writeInt16(width);
    out.writeInt16(height);
}

} // namespace

ProgramOptions readProperties(QIODevice &file, const SettingsFileHeader &header, QSize screen,
                              bool *fromFile)
{
    if (fromFile)
        *fromFile = false;
    ProgramOptions o = DefaultProgramOptions(screen);
    // The size bound is skipped on sequential devices, whose size is not known in advance.
    if ((!file.isSequential() && file.size() > maxPropertiesFileBytes(header)) || !acceptedHeader(file, header))
        return o;

    SettingsReader in(file);
    readPlacement(in, o.mainX, o.mainY, o.mainWidth, o.mainHeight);
    for (int i = 2; i < ProgramOptions::ColumnCount; ++i)
        o.columnVisible[i] = in.readInt8();
    for (int i = 2; i < ProgramOptions::ColumnCount; ++i)
        o.columnOrder[i] = in.readInt8();
    for (int i = 2; i < ProgramOptions::ColumnCount; ++i)
        o.columnWidth[i] = in.readInt16();
    // The fixed columns are set before validation, which requires columns 0 and 1 in the first two
    // slots.
    SetFixedColumns(o);
    o.stayOnTop = in.readInt8();
    o.mainMaximized = in.readInt8();
    o.addFilesFolder = in.readLine();
    o.addFolderFolder = in.readLine();
    readPlacement(in, o.progressX, o.progressY, o.progressWidth, o.progressHeight);
    readPlacement(in, o.resultsX, o.resultsY, o.resultsWidth, o.resultsHeight);

    // A file cut short is not completed with zeros: all or nothing, as for a value out of range.
    if (!in.intact() || !ValidProgramOptions(o))
        return DefaultProgramOptions(screen);
    if (fromFile)
        *fromFile = true;
    return o;
}

QByteArray propertiesBytes(const ProgramOptions &o, const SettingsFileHeader &header)
{
    SettingsWriter out;
    out.writeBytes(settingsHeaderBytes(header));
    writePlacement(out, o.mainX, o.mainY, o.mainWidth, o.mainHeight);
    for (int i = 2; i < ProgramOptions::ColumnCount; ++i)
        out.writeInt8(o.columnVisible[i]);
    for (int i = 2; i < ProgramOptions::ColumnCount; ++i)
        out.writeInt8(o.columnOrder[i]);
    for (int i = 2; i < ProgramOptions::ColumnCount; ++i)
        out.writeInt16(o.columnWidth[i]);
    out.writeInt8(o.stayOnTop);
    out.writeInt8(o.mainMaximized);
    out.writeLine(o.addFilesFolder);
    out.writeLine(o.addFolderFolder);
    writePlacement(out, o.progressX, o.progressY, o.progressWidth, o.progressHeight);
    writePlacement(out, o.resultsX, o.resultsY, o.resultsWidth, o.resultsHeight);
    return out.bytes();
}

ProgramOptions PropertiesFile::loadProperties(QSize screen, bool *fromFile) const
{
    QFile file;
    // Both a missing and an unopenable file end here with the defaults.
    if (!openSettingsFile(file, m_path, maxPropertiesFileBytes(m_header))) {
        if (fromFile)
            *fromFile = false;
        return DefaultProgramOptions(screen);
    }
    return readProperties(file, m_header, screen, fromFile);
}

bool PropertiesFile::saveProperties(const ProgramOptions &options) const
{
    if (m_savingDisabled)
        return false;
    return replaceFileContents(m_path, propertiesBytes(options, m_header));
}

ProgramOptions PropertiesFile::resetLayout(QSize screen) const
{
    // Once the file is gone, a later load gives the defaults unless options are saved again first.
    if (!m_savingDisabled)
        QFile::remove(m_path);
    return DefaultProgramOptions(screen);
}
