/*
 * Adapts the job list's row model to Qt's table model interface. The constructor caches the column
 * titles and a map from the rows' English mode names to translated ones, then registers as the row
 * model's observer, which the destructor undoes. Reads and check changes go straight to the row
 * model. The observer callbacks turn its insert, remove, reorder and change notices into Qt's
 * signals, and a reorder carries persistent indexes across by row id.
 */
#include "ui/joblistmodel.h"

#include "joblist/columntitles.h"
#include "analysis/streaminfo.h"
#include "encoder/leveltables.h"
#include "platform/texttable.h"
#include "ui/helptexts.h"

#include <QHash>

JobListModel::JobListModel(RowModel &rows, const TextTable &texts, int language, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
    // Titles are read once here, in the language given at construction.
    for (int column = 0; column < rows.columnCount(); ++column)
        m_titles.append(ColumnTitle(texts, language, column));
    // The rows hold the bitrate kind and the channel mode by their English names; the list shows
    // them in the chosen language.
    for (int mode = 0; mode < BitrateModeCount; ++mode)
        m_modeNames.insert(StreamCodeText(BitrateModeStreamCode(mode)), BitrateModeName(texts, mode));
    for (int mode = 0; mode < ChannelModeCount; ++mode)
        m_modeNames.insert(StreamCodeText(ChannelModeStreamCode(mode)), ChannelModeName(texts, mode));
    // Registering last means no callback reaches a model whose titles and names are not yet
    // filled.
    m_rows.setObserver(this);
}

JobListModel::~JobListModel()
{
    // Unregistering keeps the row model from calling this object after it is destroyed.
    m_rows.setObserver(nullptr);
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so any valid parent gives 0.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int JobListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The check column shows only its box, with no text or tooltip.
        if (column == JobColumn::Check)
            return QString();
        if (column == JobColumn::BitrateKind || column == JobColumn::StereoMode) {
            const QString text = m_rows.text(row, column);
            // A text missing from the map is shown as it is.
            return m_modeNames.value(text, text);
        }
        return m_rows.text(row, column);
    case Qt::CheckStateRole:
        if (column == JobColumn::Check)
            return m_rows.isChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool JobListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != JobColumn::Check || role != Qt::CheckStateRole)
        return false;
    // Any value other than Qt::Checked, partly checked included, unchecks the row.
    m_rows.setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags JobListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == JobColumn::Check)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return {};
}

void JobListModel::sort(int column, Qt::SortOrder order)
{
    // Only the direction is passed on; the row model reorders its own rows.
    m_rows.sort(column, order == Qt::AscendingOrder);
}

void JobListModel::beginInsertRows(int first, int last)
{
    // These overrides forward the row model's notices to Qt's protected calls, always under the
    // root parent.
    QAbstractTableModel::beginInsertRows(QModelIndex(), first, last);
}

void JobListModel::endInsertRows()
{
    QAbstractTableModel::endInsertRows();
}

void JobListModel::beginRemoveRows(int first, int last)
{
    QAbstractTableModel::beginRemoveRows(QModelIndex(), first, last);
}

void JobListModel::endRemoveRows()
{
    QAbstractTableModel::endRemoveRows();
}

void JobListModel::beginReorderRows()
{
    // The signal goes first so views store their state before the indexes are read.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the view's selection and current cell) follow their rows by id.
    m_persistentBefore = persistentIndexList();
    m_persistentIds.clear();
    for (const QModelIndex &index : m_persistentBefore)
        m_persistentIds.append(m_rows.idAt(index.row()));
}

void JobListModel::endReorderRows()
{
    // Rows are found by id after the reorder: a selected cell on id 42 that moved from row 0 to
    // row 5 follows to row 5 in the same column, and an id no longer present makes its index
    // invalid.
    QHash<std::int32_t, int> rowOfId;
    for (int row = 0; row < m_rows.rowCount(); ++row)
        rowOfId.insert(m_rows.idAt(row), row);
    QModelIndexList after;
    for (qsizetype i = 0; i < m_persistentBefore.size(); ++i) {
        const int row = rowOfId.value(m_persistentIds.at(i), -1);
        after.append(row < 0 ? QModelIndex() : index(row, m_persistentBefore.at(i).column()));
    }
    changePersistentIndexList(m_persistentBefore, after);
    m_persistentBefore.clear();
    m_persistentIds.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void JobListModel::rowsChanged(int first, int last)
{
    // An empty range emits nothing.
    if (first > last)
        return;
    // The whole width of the rows is reported, since any column may have changed; marksChanged
    // lets the view bring its selection in line.
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    emit marksChanged(first, last);
}
