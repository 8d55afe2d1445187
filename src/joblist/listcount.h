#pragma once

#include <QString>

struct TextTable;

// The status bar's job-list count: the "no files" text for an empty list, else the count after
// its label.
QString ListCountText(const TextTable &texts, qint64 count);
