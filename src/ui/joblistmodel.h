#pragma once

#include "joblist/rowmodel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>

struct TextTable;

// Shows the job list's row model to Qt's item views. The row model stays the one owner of the
// rows, their order and their two marks; this adapter only reports its changes. Sorting asks the
// row model to reorder itself, so the order shown is also the order of "first selected row" and
// of the batch queue.
class JobListModel : public QAbstractTableModel, private RowModelObserver
{
    Q_OBJECT
public:
    JobListModel(RowModel &rows, const TextTable &texts, int language, QObject *parent = nullptr);
    ~JobListModel() override;

    RowModel &rows() { return m_rows; }
    const RowModel &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // The selected or checked marks of these rows changed in the row model.
    void marksChanged(int first, int last);

private:
    void beginInsertRows(int first, int last) override;
    void endInsertRows() override;
    void beginRemoveRows(int first, int last) override;
    void endRemoveRows() override;
    void beginReorderRows() override;
    void endReorderRows() override;
    void rowsChanged(int first, int last) override;

    RowModel &m_rows;
    QStringList m_titles;
    QHash<QString, QString> m_modeNames; // English mode names to the chosen language's
    QModelIndexList m_persistentBefore;
    QList<std::int32_t> m_persistentIds;
};
