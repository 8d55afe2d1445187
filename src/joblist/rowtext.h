#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The list row of an entry: an empty text for the check-box column, the id, then the texts of
// columns 2 to 13 (ListColumnTexts), each followed by a line feed. Line feeds inside the texts
// become spaces.
QString RowText(std::int32_t id, const QStringList &columnTexts);
