#pragma once

#include <QString>

// How many files a batch of the window program works on at once, kept across runs in the
// program's own small settings file (options.ini in the data folder, group [batch], key "jobs"),
// apart from the Properties file, whose layout stays as it is.

// The options file for a data folder (or portable name prefix, see DataPaths).
QString OptionsFilePath(const QString &dataFolder);

// The stored number; DefaultParallelFiles() when none is stored or the stored value is not a
// number from 1 to MaximumParallelFiles.
int ReadParallelFilesOption(const QString &optionsFile);

// Stores `files` (limited to 1..MaximumParallelFiles); false when the file could not be written.
bool WriteParallelFilesOption(const QString &optionsFile, int files);
