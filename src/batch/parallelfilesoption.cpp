/*
 * Reads and writes the number of files worked on at once as an integer in an INI file through
 * QSettings. An empty path, or a stored value that is unusable, falls back to
 * DefaultParallelFiles().
 */
#include "batch/parallelfilesoption.h"

#include "batch/batchscheduler.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString JobsKey = QStringLiteral("batch/jobs");

} // namespace

QString OptionsFilePath(const QString &dataFolder)
{
    // No separator is added, so a folder needs its trailing slash, and a prefix "x-" gives
    // "x-options.ini".
    return dataFolder + QStringLiteral("options.ini");
}

int ReadParallelFilesOption(const QString &optionsFile)
{
    if (optionsFile.isEmpty())
        return DefaultParallelFiles();
    const QSettings options(optionsFile, QSettings::IniFormat);
    bool ok = false;
    // The value is read as text and trimmed, so " 4 " counts as 4, while "4.5" or an absent key
    // fails toInt and gives the default.
    const int stored = options.value(JobsKey).toString().trimmed().toInt(&ok);
    if (!ok || stored < 1 || stored > MaximumParallelFiles)
        return DefaultParallelFiles();
    return stored;
}

bool WriteParallelFilesOption(const QString &optionsFile, int files)
{
    if (optionsFile.isEmpty())
        return false;
    QSettings options(optionsFile, QSettings::IniFormat);
    // The value is clamped before it is stored, so 0 is written as 1. sync() writes the file now,
    // so that status() can report a failed write.
    options.setValue(JobsKey, std::clamp(files, 1, MaximumParallelFiles));
    options.sync();
    return options.status() == QSettings::NoError;
}
