#pragma once

#include <QStringList>

// sonivex-cli batch: re-encodes files, folders and playlists with a preset, as the window
// program's batch does, and prints the results. Returns 0 when every file was done, 1 otherwise,
// 2 for a usage error.
int RunBatchCommand(const QStringList &arguments);

// The text of "sonivex-cli batch --help".
extern const char *const BatchHelp;
