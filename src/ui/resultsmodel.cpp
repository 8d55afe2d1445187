/*
 * Turns the batch's per-file results into table rows and serves them to a Qt view. MakeResultRow
 * formats the change and the sizes once. The model keeps the rows in a list and answers text,
 * colours and alignment from it. Sorting reorders that list in place and moves persistent indexes
 * by each row's id. The change cell is tinted by the size of the change; rows whose source stands
 * unchanged stay plain, and other rows that are not done get the failed colour.
 */
#include "ui/resultsmodel.h"

#include "batch/batchsummary.h"
#include "batch/outputfiles.h"

#include <algorithm>
#include <cmath>

ResultRow MakeResultRow(const FileResult &result, const std::optional<FileEntry> &entry)
{
    ResultRow row;
    row.id = result.id;
    row.status = result.status;
    // Without an entry, the name comes from the output path, and the row keeps only id, status,
    // name and the repaired flag.
    row.name = entry ? entry->fileName : NamePart(result.outputPath);
    row.repaired = result.repaired;
    if (!entry)
        return row;
    // Files whose source stands unchanged show 0.00 and the original size as both before and
    // after.
    if (result.status == FileStatus::Restored || SourceKeptAsItWas(result.status)) {
        row.change = QStringLiteral("0.00");
        row.before = row.after = SizeText(entry->size);
    } else if (result.status == FileStatus::Done) {
        // When SizeChange yields nothing, the change text stays empty, so cellColour leaves the
        // cell uncoloured while the sizes still show.
        if (const std::optional<double> change = SizeChange(entry->size, result.outputSize)) {
            row.changeValue = *change;
            row.change = ChangeText(*change);
        }
        row.before = SizeText(entry->size);
        row.after = SizeText(result.outputSize);
    }
    return row;
}

QColor ChangeColour(double change, const QColor &window)
{
    const double magnitude = std::fabs(change);
    // Strength is the rounded percentage, capped at 100, as a fraction: 37.4 gives 0.37, and -150
    // gives 1.0.
    const double strength = (magnitude >= 100.0 ? 100.0 : std::round(magnitude)) / 100.0;
    // Growth, zero included, blends towards red and shrinking towards green. For example, strength
    // 0.37 on a white window gives red 255 and green and blue lround(255 * 0.63) = 161.
    const QColor base = change >= 0 ? QColor(255, 0, 0) : QColor(0, 255, 0);
    auto blend = [strength](int pure, int background) {
        return static_cast<int>(std::lround(pure * strength + background * (1.0 - strength)));
    };
    return QColor(blend(base.red(), window.red()), blend(base.green(), window.green()),
                  blend(base.blue(), window.blue()));
}

ResultsModel::ResultsModel(const TextTable &texts, const QColor &window, QObject *parent)
    : QAbstractTableModel(parent), m_window(window)
{
    m_titles = {QString(), texts.text(TextId::FileNameColumn), texts.text(TextId::ChangeColumn), texts.text(TextId::BeforeColumn), texts.text(TextId::AfterColumn)};
    m_repairedNote = QStringLiteral(" (") + texts.text(TextId::RepairedFirstNote) + QLatin1Char(')');
}

void ResultsModel::setRows(const QList<ResultRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ResultsModel::rowOfId(int id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

void ResultsModel::replaceRow(int index, const ResultRow &row)
{
    // Out-of-range indexes are ignored. A replaced row signals a change of its cells only, so it
    // keeps its position even under a sorted view.
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index] = row;
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

void ResultsModel::removeRowAt(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Both display and sorting go through this, so sorting compares the texts the view shows, without
// the repaired note.
QString ResultsModel::cellText(const ResultRow &row, int column)
{
    switch (column) {
    case IdColumn: return QString::number(row.id);
    case NameColumn: return row.name;
    case ChangeColumn: return row.change;
    case BeforeColumn: return row.before;
    case AfterColumn: return row.after;
    default: return QString();
    }
}

QColor ResultsModel::cellColour(const ResultRow &row, int column) const
{
    // The unchanged-source check comes first, so those rows stay plain even though they are not
    // Done.
    if (row.status == FileStatus::Restored || SourceKeptAsItWas(row.status))
        return QColor();
    if (row.status != FileStatus::Done)
        return FailedRowColour();
    if (column == ChangeColumn && !row.change.isEmpty())
        return ChangeColour(row.changeValue, m_window);
    return QColor();
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ResultRow &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The repaired note is added only for display, which keeps it out of the name sort.
        if (index.column() == NameColumn && r.repaired)
            return r.name + m_repairedNote;
        return cellText(r, index.column());
    case Qt::BackgroundRole: {
        const QColor colour = cellColour(r, index.column());
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::ForegroundRole: {
        // Text on a coloured cell must stay readable under a dark desktop theme too.
        const QColor colour = cellColour(r, index.column());
        if (!colour.isValid())
            return {};
        // Lightness 128 or more takes black text, so a strongly tinted cell on a dark theme still
        // reads.
        return colour.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
    }
    case Qt::TextAlignmentRole:
        // The change, before and after columns hold numbers and align right.
        return index.column() >= ChangeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    // A column's first click sorts it ascending, whatever the style's habit.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ResultsModel::sort(int column, Qt::SortOrder order)
{
    // The id column and any column out of range leave the order unchanged.
    if (column <= IdColumn || column >= ColumnCount)
        return;
    const bool ascending = order == Qt::AscendingOrder;
    auto compare = [column](const ResultRow &a, const ResultRow &b) {
        const QString x = cellText(a, column);
        const QString y = cellText(b, column);
        if (column == NameColumn)
            return QString::compare(x, y, Qt::CaseInsensitive);
        // Other columns compare numerically. Text that does not parse as a plain number, such as
        // an empty cell, counts as 0.
        const double u = x.toDouble();
        const double v = y.toDouble();
        return u < v ? -1 : (v < u ? 1 : 0);
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are noted by row id before sorting and found again with rowOfId
    // afterwards. With duplicate ids, they all move to the first matching row.
    const QModelIndexList before = persistentIndexList();
    QList<int> beforeIds;
    for (const QModelIndex &index : before)
        beforeIds.append(m_rows.value(index.row()).id);
    // The stable sort keeps equal rows in their previous order in both directions, because
    // descending tests order > 0 and does not reverse the list.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ResultRow &a, const ResultRow &b) {
        const int order = compare(a, b);
        return ascending ? order < 0 : order > 0;
    });
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(index(rowOfId(beforeIds.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
