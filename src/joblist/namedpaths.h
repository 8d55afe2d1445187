#pragma once

#include "joblist/fileentry.h"

#include <QStringList>

#include <vector>

// The paths named for adding (on a command line, by a second start) that brought no entry into
// the list: neither an entry with that very path nor one below it as a folder. Each is named once,
// in the order first named. Takes time in proportion to the named paths and the entries' path
// lengths, so a list of a hundred thousand files against as many named paths stays quick.
QStringList PathsThatBroughtNothing(const QStringList &named, const std::vector<FileEntry> &entries);
