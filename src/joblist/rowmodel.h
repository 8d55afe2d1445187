#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class JobList;

// How a column's texts compare when the rows are sorted by it.
enum class SortKind {
    None,     // not sortable
    Text,     // text, ignoring case
    Number,   // decimal number such as "3.14"
    DateTime, // "dd.MM.yyyy hh:mm:ss", compared as year, month, day, time
    Integer,
};

// Told about every change so that a view (a Qt item model adapter) can follow the rows.
class RowModelObserver
{
public:
    virtual ~RowModelObserver() = default;
    virtual void beginInsertRows(int first, int last) = 0;
    virtual void endInsertRows() = 0;
    virtual void beginRemoveRows(int first, int last) = 0;
    virtual void endRemoveRows() = 0;
    virtual void beginReorderRows() = 0; // sorting
    virtual void endReorderRows() = 0;
    virtual void rowsChanged(int first, int last) = 0; // selection or check marks
};

// The rows of a list view: one per entry, each holding the entry's id, its column texts and two
// independent marks, selected and checked. Rows lead to entries only through their id; the row
// positions change whenever the user sorts.
class RowModel
{
public:
    explicit RowModel(std::vector<SortKind> columnKinds);

    void setObserver(RowModelObserver *observer) { observer_ = observer; }

    // Appends a row; `rowText` holds the column texts, each followed by a line feed.
    void appendRow(std::int32_t id, const QString &rowText, bool checked);

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return int(kinds_.size()); }
    SortKind sortKind(int column) const;

    std::int32_t idAt(int row) const; // 0 for a row that does not exist
    int rowOf(std::int32_t id) const;  // -1 when no row has the id
    QString text(int row, int column) const;
    bool isSelected(int row) const;
    bool isChecked(int row) const;
    void setSelected(int row, bool selected);
    void setChecked(int row, bool checked);

    // Ids of the selected or checked rows, in the order shown.
    std::vector<std::int32_t> selectedIds() const;
    std::vector<std::int32_t> checkedIds() const;

    // Stable sort by one column; a column that is not sortable leaves the order alone.
    void sort(int column, bool ascending);

    // Removes the rows of these ids (any order); returns how many rows went.
    int removeIds(const std::vector<std::int32_t> &ids);

    // Applies a mark operation to every row (see SetAllRowStates). With `freeze` the observer
    // hears of one change covering all rows instead of one per changed row.
    void applyToAll(int operation, bool freeze);

private:
    struct Row
    {
        std::int32_t id = 0;
        QStringList texts;
        bool selected = false;
        bool checked = false;
    };

    std::vector<SortKind> kinds_;
    std::vector<Row> rows_;
    RowModelObserver *observer_ = nullptr;
};

// Mark operations for every row: 0 select, 1 deselect, 2 invert selection, 3 select the checked
// rows, 4 check, 5 uncheck, 6 invert checks, 7 check the selected rows. Others do nothing.
void SetAllRowStates(RowModel &model, int operation, bool freeze);

// The path of the file behind a job-list row, found through the row's id; empty when the row or
// its entry does not exist.
QString RowFilePath(const RowModel &model, const JobList &list, int row);

// Deletes the entries of the selected rows from the job list and removes those rows; returns the
// number of entries left (for the list count).
int RemoveSelectedRows(RowModel &model, JobList &list);
