#pragma once

#include <QHash>
#include <QStringList>
#include <QTableView>

class JobListModel;

// The job list's table: check boxes in column 0, the entry id hidden in column 1, several rows
// selectable, columns that the user can reorder except the first two, sorting by header click,
// and the full text of a cut-off cell as its tooltip. The view's selection and the row model's
// selected marks are kept the same in both directions.
class JobListView : public QTableView
{
    Q_OBJECT
public:
    explicit JobListView(QWidget *parent = nullptr);

    void setJobModel(JobListModel *model);
    JobListModel *jobModel() const { return m_model; }

    // Row and data column of the last click, double click or right click; -1 when no row was hit.
    int hitRow() const { return m_hitRow; }
    int hitColumn() const { return m_hitColumn; }

    // Hides a column (its width is kept aside by the caller) or shows it again at `width`.
    void hideJobColumn(int column);
    void showJobColumn(int column, int width);

    // The width a column needs to show its whole title (with the sort arrow).
    int headerTextWidth(int column) const;
    // Sets a column's own width: what it has when the list is no wider than its columns. Extra
    // width of the list is shared among the shown text columns in proportion to their own widths.
    void setJobColumnWidth(int column, int width);
    // A column's own width (without its share of extra width).
    int ownColumnWidth(int column) const;
    // True while the view itself changes the widths to share extra room (not a user's resize).
    bool sharingWidth() const { return m_sharing; }

    // The column sorted by and the direction; -1 before the first sort.
    int sortedColumn() const { return m_sortColumn; }
    Qt::SortOrder sortedOrder() const { return m_sortOrder; }

    // The header click of a column: sorts (ascending first, then reversing), or inverts every
    // check mark for column 0.
    void clickHeader(int column);

signals:
    void openRequested();                   // double click on a row's text
    void listMenuRequested(QPoint global);  // right click on a row's text
    void headerMenuRequested(QPoint global);
    void filesDropped(const QStringList &paths);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void recordHit(const QPoint &position);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void pushSelection();
    void pullSelection(int first, int last);

    JobListModel *m_model = nullptr;
    int m_hitRow = -1;
    int m_hitColumn = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_syncing = false;
    bool m_sharing = false;
    double m_factor = 1.0; // the shown widths over the own widths
    QHash<int, int> m_ownWidths; // shown text columns' own widths
    void shareExtraWidth();
    bool m_movingBack = false;
};

// The local file paths of dropped data (files dragged from the file manager).
QStringList DroppedPaths(const class QMimeData *data);
