#pragma once

#include "batch/batchresult.h"
#include "joblist/fileentry.h"
#include "platform/texttable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

#include <optional>

// One row of the results list: the result's id and the texts of its cells.
struct ResultRow
{
    int id = 0;
    FileStatus status = FileStatus::Unfinished;
    QString name;
    QString change; // empty unless Done or Restored
    QString before;
    QString after;
    double changeValue = 0; // the change in per cent, for the cell's colour
    bool repaired = false;  // the name cell adds the note that the file was repaired first
};

// The row of a result and the job-list entry it belongs to (the entry may be gone).
ResultRow MakeResultRow(const FileResult &result, const std::optional<FileEntry> &entry);

// The colour of a change cell: red for a growth (or no change), green for a shrink, blended
// with `window` by the change's size (100 per cent or more is the pure colour).
QColor ChangeColour(double change, const QColor &window);

// The grey of a row whose file was not re-encoded.
inline QColor FailedRowColour()
{
    return QColor(209, 209, 209);
}

// The results list: a hidden id column, the name, the change and the two sizes. Rows that are
// not Done are grey; a Done row colours its change cell. Sorting keeps equal rows in order.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { IdColumn, NameColumn, ChangeColumn, BeforeColumn, AfterColumn, ColumnCount };

    ResultsModel(const TextTable &texts, const QColor &window, QObject *parent = nullptr);

    void setRows(const QList<ResultRow> &rows);
    const ResultRow &row(int index) const { return m_rows.at(index); }
    int rowOfId(int id) const; // -1 when no row has the id
    void replaceRow(int index, const ResultRow &row);
    void removeRowAt(int index);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The text of a cell, as sorted; the name cell is shown with the repair note added.
    static QString cellText(const ResultRow &row, int column);
    // The background of a cell; invalid for the default background.
    QColor cellColour(const ResultRow &row, int column) const;

private:
    QStringList m_titles;
    QString m_repairedNote;
    QColor m_window;
    QList<ResultRow> m_rows;
};
