#pragma once

#include <QString>

struct InfoTable;

// The program's name from the information table: the short identifier (entry 3) when `shortName`,
// else the display name (entry 1); with `withVersion`, a blank and the version text (entry 4)
// follow. ProgramName(info, false, false) titles the main window and the start-up messages.
QString ProgramName(const InfoTable &info, bool withVersion, bool shortName);

// The line "--version" prints: "<command> (<display name>) <version>", e.g. "sonivex (Sonivex) 1.0".
QString VersionLine(const QString &command, const InfoTable &info);
