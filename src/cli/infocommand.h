#pragma once

#include <QStringList>

// sonivex-cli info PATH...: adds the files, folders and playlists as the job list does and prints
// one tab-separated line per file that joins it, and one per named path that adds nothing.
int RunInfoCommand(const QStringList &arguments);

// The text of "sonivex-cli info --help".
extern const char *const InfoHelp;
