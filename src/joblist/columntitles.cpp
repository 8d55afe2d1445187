/*
 * Builds the job list's column header titles and the sort kind of each column, with one kind per
 * column in JobColumn order.
 */
#include "joblist/columntitles.h"

#include "platform/texttable.h"

#include <algorithm>

namespace {
constexpr int KoreanLanguage = 5;
}

QString ColumnTitle(const TextTable &texts, int language, int column)
{
    if (column == JobColumn::Check)
        return QStringLiteral("x");
    if (column < JobColumn::Path || column >= JobColumn::Count)
        return {};
    // Column texts follow PathColumn in column order: column 2 reads PathColumn, column 3 the next
    // text. For Korean, an 8-character title loses its last 4 characters, and a text shorter than
    // the cut becomes empty.
    QString text = texts.text(TextId::PathColumn + column - JobColumn::Path);
    if (language == KoreanLanguage) {
        const qsizetype cut = column == JobColumn::Size ? 10 : 4;
        return text.left(std::max<qsizetype>(0, text.size() - cut));
    }
    return text.remove(QLatin1Char('&'));
}

std::vector<SortKind> JobListSortKinds()
{
    return {SortKind::None,    SortKind::None, SortKind::Text,     SortKind::Text,    SortKind::Text,
            SortKind::Text,    SortKind::Number, SortKind::DateTime, SortKind::Integer, SortKind::Text,
            SortKind::Text,    SortKind::Integer, SortKind::Text,   SortKind::Text};
}
