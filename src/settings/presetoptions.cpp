/*
 * Keeps the skipSmaller flag of stored presets in an INI file next to the Presets file, through
 * QSettings. PresetOptionsPath derives that file's name; readPresetOptions runs after the Presets
 * file is read, and writePresetOptions after it is saved. An empty path makes both do nothing.
 */
#include "settings/presetoptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString Group = QStringLiteral("presets");
const QString PresetsName = QStringLiteral("Presets");

} // namespace

QString PresetOptionsPath(const QString &presetsFile)
{
    // Only a path ending in "Presets" gets an options file: "/d/X_Presets" gives
    // "/d/X_options.ini".
    if (!presetsFile.endsWith(PresetsName))
        return {};
    return presetsFile.left(presetsFile.size() - PresetsName.size()) + QStringLiteral("options.ini");
}

void readPresetOptions(const QString &optionsFile, PresetStore &store)
{
    if (optionsFile.isEmpty())
        return;
    QSettings file(optionsFile, QSettings::IniFormat);
    file.beginGroup(Group);
    for (Preset &preset : store.presets) {
        if (preset.number < 1 || preset.number > MaxStoredPresets)
            continue;
        const QString key = QString::number(preset.number) + QLatin1Char('/');
        // A stored name that differs from the preset's name, or is missing, leaves that preset's
        // default.
        if (file.value(key + QStringLiteral("name")).toString() != preset.name)
            continue;
        const QString skip = file.value(key + QStringLiteral("skipSmaller")).toString();
        // QSettings stores a bool as "true" or "false"; any other text leaves the value as it is.
        if (skip == QLatin1String("true") || skip == QLatin1String("1"))
            preset.settings.skipSmaller = 1;
        else if (skip == QLatin1String("false") || skip == QLatin1String("0"))
            preset.settings.skipSmaller = 0;
    }
}

bool writePresetOptions(const QString &optionsFile, const PresetStore &store)
{
    if (optionsFile.isEmpty())
        return false;
    // A link in the file's place is replaced by a file of its own; what it points to is never
    // written.
    if (QFileInfo(optionsFile).isSymLink())
        QFile::remove(optionsFile);
    QSettings file(optionsFile, QSettings::IniFormat);
    // The whole group is cleared first, so entries of deleted or renumbered presets do not linger.
    file.remove(Group);
    file.beginGroup(Group);
    for (const Preset &preset : store.presets) {
        if (preset.number < 1 || preset.number > MaxStoredPresets)
            continue;
        const QString key = QString::number(preset.number) + QLatin1Char('/');
        file.setValue(key + QStringLiteral("name"), preset.name);
        file.setValue(key + QStringLiteral("skipSmaller"), preset.settings.skipSmaller != 0);
    }
    file.endGroup();
    // sync writes now, so status can report a write failure to the caller.
    file.sync();
    return file.status() == QSettings::NoError;
}
