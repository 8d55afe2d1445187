#pragma once

#include <QString>

// The run folders of terminal batches: one per command, named after this machine and the
// process, inside the program's temp folder (per machine) and its repair folder below the cache
// folder (which may be shared by several machines through the home folder).

// "cli-<process id>@<host name>".
QString RunFolderName();

// Removes the run folders in `root` of earlier commands on this machine that were killed (their
// process is gone). A folder whose process still runs, whatever that process is, and a folder of
// another machine stay. A folder named "cli-<process id>" alone is taken as this machine's.
void RemoveEndedRunFolders(const QString &root);
