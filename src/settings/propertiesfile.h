#pragma once

#include "settings/programoptions.h"
#include "settings/settingsheader.h"

#include <utility>

class QIODevice;

// Reads a Properties file from an open device: the current version or an accepted older one,
// every field in its range, else the defaults for every field (all or nothing). A file cut short
// inside its fields, with a line longer than MaxSettingsLineBytes, or longer than the layout can
// be, gives the defaults too. `fromFile` tells which happened.
ProgramOptions readProperties(QIODevice &file, const SettingsFileHeader &header, QSize screen,
                              bool *fromFile = nullptr);

// The bytes of a Properties file holding `options` (columns 0 and 1 are not stored).
QByteArray propertiesBytes(const ProgramOptions &options, const SettingsFileHeader &header);

// The Properties file of one run. With saving disabled ("-DisableSavingProperties") nothing is
// ever written or removed, while reading works as usual.
class PropertiesFile
{
public:
    PropertiesFile(QString path, SettingsFileHeader header, bool savingDisabled = false)
        : m_path(std::move(path)), m_header(std::move(header)), m_savingDisabled(savingDisabled)
    {
    }

    // The validated options from the file, or the defaults for the screen.
    ProgramOptions loadProperties(QSize screen, bool *fromFile = nullptr) const;

    // Replaces the file with `options`; false when it could not be written or saving is disabled.
    bool saveProperties(const ProgramOptions &options) const;

    // The file part of resetting the layout: the file goes, and the defaults come back (they are
    // written at the next orderly exit). With saving disabled the file stays as it is.
    ProgramOptions resetLayout(QSize screen) const;

    bool savingDisabled() const { return m_savingDisabled; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    SettingsFileHeader m_header;
    bool m_savingDisabled;
};
