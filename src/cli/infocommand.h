#pragma once

#include <QStringList>

// sonivex-cli info PATH...: one tab-separated line per file with its analysis.
int RunInfoCommand(const QStringList &arguments);
