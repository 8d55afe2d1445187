/*
 * A table view for the job list that keeps its selection, column widths and column order in line
 * with the row model and the list's rules. Selection is copied both ways between the view and the
 * row model's marks, with m_syncing keeping one direction from setting off the other. Columns with
 * an own width share the view's extra room in proportion through shareExtraWidth, which runs on
 * every resize and width change and is guarded by m_sharing. Clicks, double-clicks, context menus
 * and dropped local files become signals for the owning window.
 */
#include "ui/joblistview.h"

#include "joblist/columntitles.h"
#include "ui/joblistmodel.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>

#include <algorithm>

// Only local files are kept; null data, data without URLs or only remote URLs give an empty list.
QStringList DroppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

JobListView::JobListView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one font height plus 4 pixels and do not resize to their contents.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView *header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(true);
    // Index -1 shows no sort arrow until the first sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Sections may shrink to 0 pixels, so the shared widths are not raised to a style minimum.
    header->setMinimumSectionSize(0);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionClicked, this, &JobListView::clickHeader);
    connect(header, &QHeaderView::sectionMoved, this, &JobListView::sectionMoved);
    // A user's resize of a column sets its own width, its share of extra room taken back out;
    // the room is shared anew at the list's next resize, not under the user's pointer.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Resizes made by the view itself, columns without an own width and collapses to 0 are
        // ignored.
        if (m_sharing || !m_ownWidths.contains(column) || size <= 0)
            return;
        // Dividing by the current factor stores the base width: with factor 1.5 a drag to 300
        // pixels stores 200, which the next share turns back into 300.
        m_ownWidths.insert(column, std::max(1, int(size / m_factor)));
    });
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &at) { emit headerMenuRequested(header->mapToGlobal(at)); });
}

void JobListView::setJobModel(JobListModel *model)
{
    m_model = model;
    setModel(model);
    QHeaderView *header = horizontalHeader();
    // The check column keeps a fixed width and the id column is hidden; neither has an own width,
    // so neither takes a share of the extra room.
    header->setSectionResizeMode(JobColumn::Check, QHeaderView::Fixed);
    header->setSectionHidden(JobColumn::Id, true);
    // selectionModel exists only after setModel, so these connections must follow it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { pushSelection(); });
    connect(model, &JobListModel::marksChanged, this, &JobListView::pullSelection);
}

void JobListView::hideJobColumn(int column)
{
    // Only columns from Path on can be hidden or shown; the check and id columns are left alone.
    if (column < JobColumn::Path || column >= JobColumn::Count)
        return;
    horizontalHeader()->setSectionHidden(column, true);
    // Removing its own width hands its share of room to the columns that remain.
    m_ownWidths.remove(column);
    shareExtraWidth();
}

void JobListView::showJobColumn(int column, int width)
{
    if (column < JobColumn::Path || column >= JobColumn::Count)
        return;
    QHeaderView *header = horizontalHeader();
    header->setSectionHidden(column, false);
    resizeColumnToContents(column);
    // The width is never narrower than the header's own measure of the title.
    setJobColumnWidth(column, std::max(width, headerTextWidth(column)));
}

int JobListView::headerTextWidth(int column) const
{
    // The header's own measure of its title, sort arrow and margins.
    const QHeaderView *header = horizontalHeader();
    // A hidden column measures 0.
    return header->isSectionHidden(column) ? 0 : std::max(0, header->sectionSizeHint(column));
}

void JobListView::setJobColumnWidth(int column, int width)
{
    // Columns before Path and widths of 0 or less are refused.
    if (column < JobColumn::Path || column >= JobColumn::Count || width <= 0)
        return;
    m_ownWidths.insert(column, width);
    // m_sharing keeps the sectionResized handler from taking this as a user drag.
    m_sharing = true;
    horizontalHeader()->resizeSection(column, width);
    m_sharing = false;
    shareExtraWidth();
}

int JobListView::ownColumnWidth(int column) const
{
    // A column without an own width reports its current header size.
    return m_ownWidths.value(column, horizontalHeader()->sectionSize(column));
}

void JobListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    shareExtraWidth();
}

void JobListView::shareExtraWidth()
{
    QHeaderView *header = horizontalHeader();
    // fixed sums visible columns without an own width; own sums the base widths of visible columns
    // that have one.
    int fixed = 0;
    int own = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        if (m_ownWidths.contains(column))
            own += m_ownWidths.value(column);
        else
            fixed += header->sectionSize(column);
    }
    // Nothing is shared when no visible column has an own width.
    if (own <= 0)
        return;
    const int room = viewport()->width() - fixed;
    // The factor never drops below 1, so in a narrow view columns keep their base widths and the
    // view scrolls; 600 pixels of room over own widths summing to 400 give 1.5.
    const double factor = std::max(1.0, double(room) / own);
    m_factor = factor;
    m_sharing = true;
    int given = 0;
    int last = -1;
    for (auto it = m_ownWidths.cbegin(); it != m_ownWidths.cend(); ++it) {
        const int width = int(it.value() * factor);
        header->resizeSection(it.key(), width);
        given += width;
        last = it.key();
    }
    // Rounding leaves a few pixels: the last column takes them, so no gap stays at the right.
    if (factor > 1.0 && last >= 0 && room > given)
        header->resizeSection(last, header->sectionSize(last) + room - given);
    m_sharing = false;
}

void JobListView::clickHeader(int column)
{
    QHeaderView *header = horizontalHeader();
    if (!m_model)
        return;
    if (column == JobColumn::Check) {
        // A click on the check column header calls SetAllRowStates with 6 and true instead of
        // sorting.
        SetAllRowStates(m_model->rows(), 6, true);
    } else if (m_model->rows().sortKind(column) != SortKind::None) {
        m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder;
        m_sortColumn = column;
        m_model->sort(column, m_sortOrder);
    }
    // The header flips its arrow on any click; only a sort moves it.
    header->setSortIndicator(m_sortColumn, m_sortOrder);
}

void JobListView::sectionMoved(int logical, int oldVisual, int newVisual)
{
    // The corrective moves below emit sectionMoved again; m_movingBack makes those calls return at
    // once.
    if (m_movingBack)
        return;
    QHeaderView *header = horizontalHeader();
    int target = -1;
    // The check and id columns go back where they were, a drop at visual 0 is undone, and a drop
    // at visual 1 lands at 2, so dragging a column from 5 to 1 leaves it at 2; other moves stay.
    if (logical == JobColumn::Check || logical == JobColumn::Id)
        target = oldVisual; // the first two columns do not move
    else if (newVisual == 0)
        target = oldVisual;
    else if (newVisual == 1)
        target = 2;
    if (target < 0)
        return;
    m_movingBack = true;
    header->moveSection(newVisual, target);
    // Dropping before column 0 or 1 may also have shifted them: put them back in front.
    header->moveSection(header->visualIndex(JobColumn::Check), 0);
    header->moveSection(header->visualIndex(JobColumn::Id), 1);
    m_movingBack = false;
}

void JobListView::pushSelection()
{
    // m_syncing stops the marks written here from calling pullSelection back through marksChanged.
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    RowModel &rows = m_model->rows();
    const QItemSelectionModel *selection = selectionModel();
    // Every row is written, not only the changed ones, so the marks match the view after any
    // selection change.
    for (int row = 0; row < rows.rowCount(); ++row)
        rows.setSelected(row, selection->isRowSelected(row, QModelIndex()));
    m_syncing = false;
}

void JobListView::pullSelection(int first, int last)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    const RowModel &rows = m_model->rows();
    QItemSelection select, deselect;
    const int lastColumn = m_model->columnCount() - 1;
    // Rows past the end are skipped, so a range reported for more rows than remain is cut short.
    for (int row = first; row <= last && row < rows.rowCount(); ++row) {
        const QItemSelectionRange range(m_model->index(row, 0), m_model->index(row, lastColumn));
        (rows.isSelected(row) ? select : deselect).append(range);
    }
    // Each row of the range is in exactly one of the two lists, so afterwards the view's selection
    // of these rows equals their marks.
    selectionModel()->select(deselect, QItemSelectionModel::Deselect);
    selectionModel()->select(select, QItemSelectionModel::Select);
    m_syncing = false;
}

void JobListView::recordHit(const QPoint &position)
{
    const QModelIndex index = indexAt(position);
    // -1 in both means the pointer was over no cell; the double-click and context menu handlers
    // test these.
    m_hitRow = index.isValid() ? index.row() : -1;
    m_hitColumn = index.isValid() ? index.column() : -1;
}

void JobListView::mousePressEvent(QMouseEvent *event)
{
    recordHit(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void JobListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    recordHit(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    // Only a left double-click on a cell from Path onward asks to open the row.
    if (event->button() == Qt::LeftButton && m_hitRow >= 0 && m_hitColumn >= JobColumn::Path)
        emit openRequested();
}

void JobListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The scroll area hands the viewport's context menu events on with the viewport's position.
    recordHit(event->pos());
    // No menu opens outside the rows or over the check and id columns.
    if (m_hitRow >= 0 && m_hitColumn >= JobColumn::Path)
        emit listMenuRequested(event->globalPos());
}

bool JobListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A cell's tooltip is its full text, shown only when the cell cuts the text off.
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        const QRect cell = visualRect(index);
        // The margin allows for the style's focus frame on both sides plus one pixel each.
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        // For example a 120-pixel text with a 6-pixel margin in a 118-pixel cell shows the
        // tooltip.
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + margin > cell.width())
            QToolTip::showText(help->globalPos(), text, viewport(), cell);
        else
            QToolTip::hideText();
        // Returning true in both cases keeps the base view from showing the model's ToolTipRole
        // text.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void JobListView::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is accepted only when it carries at least one local file, both on entering and while
    // moving.
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void JobListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void JobListView::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Only the local paths are passed on; remote URLs in the same drop are left out.
    emit filesDropped(paths);
}
