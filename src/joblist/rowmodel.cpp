/*
 * Keeps the rows of a list view as a vector of Row records and reports each insertion, removal and
 * reordering to an optional RowModelObserver as a begin/end pair around the change, and mark
 * changes as rowsChanged. Each row carries an id that leads to the job list. sort reorders the
 * rows by a column's SortKind through compareTexts, so a row position holds only until the next
 * sort or removal. The free functions at the end join the model to a JobList through those ids.
 */
#include "joblist/rowmodel.h"

#include "joblist/joblist.h"

#include <algorithm>
#include <unordered_set>

namespace {

// "dd.MM.yyyy hh:mm:ss" as one number yyyyMMddhhmmss; texts of another form count as 0.
qint64 dateTimeKey(const QString &text)
{
    if (text.size() != 19)
        return 0;
    // These are the digit positions in "dd.MM.yyyy hh:mm:ss", taken year first (6 to 9), then
    // month (3, 4), day (0, 1), hour, minute and second, so a larger key is a later time; the
    // separators at 2, 5, 10, 13 and 16 are not checked.
    static const int digitsAt[] = {6, 7, 8, 9, 3, 4, 0, 1, 11, 12, 14, 15, 17, 18};
    qint64 key = 0;
    for (int i : digitsAt) {
        const QChar c = text.at(i);
        if (!c.isDigit())
            return 0;
        key = key * 10 + c.digitValue();
    }
    return key;
}

int compareTexts(SortKind kind, const QString &a, const QString &b)
{
    switch (kind) {
    case SortKind::Text:
        return QString::compare(a, b, Qt::CaseInsensitive);
    case SortKind::Number: {
        // Texts that do not parse become 0, so they sort together with zero.
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case SortKind::DateTime: {
        const qint64 x = dateTimeKey(a);
        const qint64 y = dateTimeKey(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case SortKind::Integer: {
        const qlonglong x = a.toLongLong();
        const qlonglong y = b.toLongLong();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case SortKind::None:
        break;
    }
    return 0;
}

} // namespace

RowModel::RowModel(std::vector<SortKind> columnKinds) : kinds_(std::move(columnKinds)) {}

SortKind RowModel::sortKind(int column) const
{
    return column >= 0 && column < columnCount() ? kinds_[size_t(column)] : SortKind::None;
}

void RowModel::appendRow(std::int32_t id, const QString &rowText, bool checked)
{
    Row row;
    row.id = id;
    row.texts = rowText.split(QLatin1Char('\n'));
    // Each text is followed by a line feed, so the split leaves one empty piece behind.
    if (!row.texts.isEmpty() && rowText.endsWith(QLatin1Char('\n')))
        row.texts.removeLast();
    // Short rows are padded with empty texts so that every column has one; extra texts are kept.
    while (row.texts.size() < columnCount())
        row.texts.append(QString());
    row.checked = checked;
    const int at = rowCount();
    if (observer_)
        observer_->beginInsertRows(at, at);
    rows_.push_back(std::move(row));
    if (observer_)
        observer_->endInsertRows();
}

std::int32_t RowModel::idAt(int row) const
{
    // 0 also means "no row", which RowFilePath relies on.
    return row >= 0 && row < rowCount() ? rows_[size_t(row)].id : 0;
}

int RowModel::rowOf(std::int32_t id) const
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id)
            return int(i);
    }
    return -1;
}

QString RowModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // value gives an empty text for a column the row does not have.
    return rows_[size_t(row)].texts.value(column);
}

bool RowModel::isSelected(int row) const
{
    return row >= 0 && row < rowCount() && rows_[size_t(row)].selected;
}

bool RowModel::isChecked(int row) const
{
    return row >= 0 && row < rowCount() && rows_[size_t(row)].checked;
}

void RowModel::setSelected(int row, bool selected)
{
    // A mark that does not change sends no notification.
    if (row < 0 || row >= rowCount() || rows_[size_t(row)].selected == selected)
        return;
    rows_[size_t(row)].selected = selected;
    if (observer_)
        observer_->rowsChanged(row, row);
}

void RowModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= rowCount() || rows_[size_t(row)].checked == checked)
        return;
    rows_[size_t(row)].checked = checked;
    if (observer_)
        observer_->rowsChanged(row, row);
}

std::vector<std::int32_t> RowModel::selectedIds() const
{
    std::vector<std::int32_t> ids;
    for (const Row &row : rows_) {
        if (row.selected)
            ids.push_back(row.id);
    }
    return ids;
}

std::vector<std::int32_t> RowModel::checkedIds() const
{
    std::vector<std::int32_t> ids;
    for (const Row &row : rows_) {
        if (row.checked)
            ids.push_back(row.id);
    }
    return ids;
}

void RowModel::sort(int column, bool ascending)
{
    const SortKind kind = sortKind(column);
    if (kind == SortKind::None)
        return;
    if (observer_)
        observer_->beginReorderRows();
    // The sort is stable, so rows with equal keys keep their current order in both directions;
    // descending flips the comparison instead of reversing the result.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row &a, const Row &b) {
        const int order = compareTexts(kind, a.texts.value(column), b.texts.value(column));
        return ascending ? order < 0 : order > 0;
    });
    if (observer_)
        observer_->endReorderRows();
}

int RowModel::removeIds(const std::vector<std::int32_t> &ids)
{
    const std::unordered_set<std::int32_t> wanted(ids.begin(), ids.end());
    int removed = 0;
    // From the last row to the first, one contiguous run at a time, so that the positions the
    // observer hears of stay valid.
    int row = rowCount() - 1;
    while (row >= 0) {
        if (wanted.count(rows_[size_t(row)].id) == 0) {
            --row;
            continue;
        }
        const int last = row;
        // Example: with ids 5, 7, 8, 2 and 7, 8 and 2 wanted, the walk starts at row 3, extends
        // back to row 1, removes rows 1 to 3 in one notification, and ends at row 0, which stays.
        while (row > 0 && wanted.count(rows_[size_t(row - 1)].id) != 0)
            --row;
        if (observer_)
            observer_->beginRemoveRows(row, last);
        rows_.erase(rows_.begin() + row, rows_.begin() + last + 1);
        if (observer_)
            observer_->endRemoveRows();
        removed += last - row + 1;
        --row;
    }
    return removed;
}

void RowModel::applyToAll(int operation, bool freeze)
{
    // An empty model returns here, so freeze never reports the range 0 to -1.
    if (operation < 0 || operation > 7 || rows_.empty())
        return;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row &row = rows_[i];
        const bool selected = row.selected;
        const bool checked = row.checked;
        switch (operation) {
        case 0: row.selected = true; break;
        case 1: row.selected = false; break;
        case 2: row.selected = !row.selected; break;
        case 3: row.selected = row.selected || row.checked; break;
        case 4: row.checked = true; break;
        case 5: row.checked = false; break;
        case 6: row.checked = !row.checked; break;
        case 7: row.checked = row.checked || row.selected; break;
        }
        // A row is reported only when one of its marks actually changed.
        if (!freeze && observer_ && (row.selected != selected || row.checked != checked))
            observer_->rowsChanged(int(i), int(i));
    }
    // With freeze the whole range is reported even when no mark changed.
    if (freeze && observer_)
        observer_->rowsChanged(0, rowCount() - 1);
}

void SetAllRowStates(RowModel &model, int operation, bool freeze)
{
    model.applyToAll(operation, freeze);
}

QString RowFilePath(const RowModel &model, const JobList &list, int row)
{
    const std::int32_t id = model.idAt(row);
    return id == 0 ? QString() : list.pathOf(id);
}

int RemoveSelectedRows(RowModel &model, JobList &list)
{
    const std::vector<std::int32_t> ids = model.selectedIds();
    // When no row is selected nothing changes, but the count is still returned.
    if (!ids.empty()) {
        list.remove(ids);
        model.removeIds(ids);
    }
    return list.count();
}
