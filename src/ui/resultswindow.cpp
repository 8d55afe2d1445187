/*
 * A results dialog that turns the batch's result list and job list into a sortable table model,
 * summary lines and actions on the files behind the rows. Every action maps a view row to its
 * model row, takes that row's id, and looks the id up again in the result list with resultIndexOf,
 * because sorting and deleting make row numbers and result positions differ. Restore and delete
 * change the shared result list and the model row together, then refreshSizeLine recomputes the
 * size and estimate texts and placeContents lays the window out again. Closing through done
 * removes finished entries when the check box is ticked and stores the placement, both only once.
 * Desktop work and questions all go through m_desktop.
 */
#include "ui/resultswindow.h"

#include "batch/batchplan.h"
#include "batch/batchsummary.h"
#include "batch/filereport.h"
#include "batch/resultfiles.h"
#include "joblist/joblist.h"
#include "joblist/rowmodel.h"
#include "platform/fileinfo.h"
#include "ui/resultsdesktop.h"
#include "ui/resultsmodel.h"
#include "ui/textnotice.h"
#include "ui/uiscale.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>

namespace {

// The window's layout in pixels for a desktop font 13 pixels high.
constexpr int kWidth = 465;
// The minimum window height and list height before scaling; placeContents multiplies them by
// m_scale.
constexpr int kHeight = 413;
constexpr int kListHeight = 170;

// Done and Restored are the statuses whose output path holds a file this batch wrote, so opening,
// activating and trashing test this.
bool isFinished(FileStatus status)
{
    return status == FileStatus::Done || status == FileStatus::Restored;
}

} // namespace

// The order of steps matters: the model takes its base colour from the list's palette, the menu
// items must exist before sourcesReplaced disables them, fillList must set the counts text before
// placeContents measures it, and placeContents sets the minimum size that applyPlacement clamps
// against.
ResultsWindow::ResultsWindow(const ResultsContext &context, QWidget *owner)
    : QDialog(owner), m_context(context), m_desktop(context.desktop)
{
    // With no desktop in the context the window owns a system one, so m_desktop is never null
    // after this.
    if (!m_desktop) {
        m_ownDesktop = std::make_unique<SystemResultsDesktop>();
        m_desktop = m_ownDesktop.get();
    }
    const TextTable &texts = m_context.texts;
    setWindowTitle(texts.text(TextId::ResultsTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Every pixel constant below goes through Scaled with this factor.
    m_scale = UiScale(font());

    m_summaryFrame = new QGroupBox(texts.text(TextId::SummaryFrame), this);
    m_listFrame = new QGroupBox(texts.text(TextId::FilesFrame), this);
    m_countLine = new QLabel(this);
    m_sizeLine = new QLabel(this);
    m_estimateLine = new QLabel(this);
    // Plain text, so that file names holding markup characters are shown as they are.
    for (QLabel *line : {m_countLine, m_sizeLine, m_estimateLine})
        line->setTextFormat(Qt::PlainText);

    m_list = new QTreeView(this);
    // The list's base colour is what ChangeColour blends the change cells with.
    m_model = new ResultsModel(texts, m_list->palette().color(QPalette::Base), this);
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport's events go to eventFilter, which replaces the list's tooltips.
    m_list->viewport()->installEventFilter(this);
    QHeaderView *header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Column -1 marks no column as sorted, so rows start in result-list order until a header is
    // clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_list->setColumnHidden(ResultsModel::IdColumn, true);
    // Pixel widths before scaling, indexed by column; the id column's entry is skipped because the
    // loop starts at the name column.
    const int widths[] = {0, 150, 90, 80, 80};
    // Each column shows its whole title, with room for the sort arrow, in every language.
    for (int column = ResultsModel::NameColumn; column < ResultsModel::ColumnCount; ++column)
        m_list->setColumnWidth(column, std::max(Scaled(widths[column], m_scale), header->sectionSizeHint(column)));
    // The names take what the window gives beyond the number columns.
    header->setSectionResizeMode(ResultsModel::NameColumn, QHeaderView::Stretch);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // Skips the -1 "unsorted" indicator and the hidden id column.
        if (column > ResultsModel::IdColumn)
            m_model->sort(column, order);
    });
    connect(m_list, &QTreeView::doubleClicked, this, &ResultsWindow::activateRow);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu opens only over a row; a right click on empty space shows nothing.
        if (m_list->indexAt(at).isValid())
            m_menu->popup(m_list->viewport()->mapToGlobal(at));
    });

    m_restore = new QPushButton(texts.text(TextId::RestoreSourcesButton), this);
    m_restore->setToolTip(texts.text(TextId::RestoreSourcesTip));
    m_delete = new QPushButton(texts.text(TextId::DeleteNewFilesButton), this);
    m_delete->setToolTip(texts.text(TextId::DeleteNewFilesTip));
    m_remove = new QCheckBox(texts.text(TextId::RemoveFinishedOption), this);
    m_remove->setToolTip(texts.text(TextId::RemoveFinishedTip));
    // Ticked by default, so finished entries leave the job list on closing unless the user unticks
    // it.
    m_remove->setChecked(true);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // These two never become the default button when they take focus, so Return outside the list
    // goes to OK, not to restore or delete.
    for (QPushButton *button : {m_restore, m_delete})
        button->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_restore, &QPushButton::clicked, this, &ResultsWindow::restoreSelected);
    connect(m_delete, &QPushButton::clicked, this, &ResultsWindow::deleteSelected);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    buildMenu();
    buildShortcuts();
    // The slots also check sourcesReplaced, so a shortcut or a direct call does nothing either.
    if (m_context.sourcesReplaced) {
        m_restore->setEnabled(false);
        m_openSourceItem->setEnabled(false);
        m_showSourceItem->setEnabled(false);
    }
    fillList();
    placeContents();
    // Runs after placeContents, which has already set the minimum size used here.
    applyPlacement();
    m_list->setFocus();
}

ResultsWindow::~ResultsWindow() = default;

// The text after each tab only shows the key; buildShortcuts makes the keys work. The two source
// items are kept so the constructor can disable them.
void ResultsWindow::buildMenu()
{
    const TextTable &texts = m_context.texts;
    const QString control = texts.text(TextId::ControlKeyName);
    m_menu = new QMenu(this);
    m_menu->addAction(texts.text(TextId::OpenOutputFileItem) + QStringLiteral("\tEnter"), this, &ResultsWindow::openOutput);
    m_menu->addAction(texts.text(TextId::ShowInFileManagerItem) + QLatin1Char('\t') + control + QStringLiteral("+E"), this,
                      &ResultsWindow::showOutputInFileManager);
    m_menu->addSeparator();
    m_openSourceItem = m_menu->addAction(texts.text(TextId::OpenSourceFileItem), this, &ResultsWindow::openSource);
    m_showSourceItem = m_menu->addAction(texts.text(TextId::ShowInFileManagerItem), this, &ResultsWindow::showSourceInFileManager);
    m_menu->addSeparator();
    m_menu->addAction(texts.text(TextId::FileReportItem) + QLatin1Char('\t') + control + QStringLiteral("+Q"), this,
                      &ResultsWindow::showFileReport);
    m_menu->addSeparator();
    m_menu->addAction(texts.text(TextId::SelectAllItem) + QLatin1Char('\t') + control + QStringLiteral("+A"), this,
                      &ResultsWindow::selectAll);
    m_menu->addAction(texts.text(TextId::InvertSelectionItem), this, &ResultsWindow::invertSelection);
}

void ResultsWindow::buildShortcuts()
{
    // Return opens the output only from the list, so that it still presses a focused button.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Bound to the list with WidgetShortcut context, so it fires only while the list has
        // focus.
        auto *open = new QShortcut(QKeySequence(key), m_list);
        open->setContext(Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, &ResultsWindow::openOutput);
    }
    // Window-wide keys: each works wherever the focus is in the dialog, Delete included.
    const std::pair<QKeySequence, void (ResultsWindow::*)()> window[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_E), &ResultsWindow::showOutputInFileManager},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &ResultsWindow::showFileReport},
        {QKeySequence(Qt::CTRL | Qt::Key_A), &ResultsWindow::selectAll},
        {QKeySequence(Qt::Key_Delete), &ResultsWindow::deleteSelected},
    };
    for (const auto &[keys, action] : window) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    }
}

// The job-list entry behind a result; empty when the entry has left the job list.
std::optional<FileEntry> ResultsWindow::entryOf(int id) const
{
    return m_context.jobList.find(id);
}

void ResultsWindow::fillList()
{
    // Model rows and summary rows are built in result-list order; the counts line is computed only
    // here, so restoring and deleting leave it as it was.
    QList<ResultRow> rows;
    QList<SummaryRow> summary;
    for (const FileResult &result : m_context.results.all()) {
        const std::optional<FileEntry> entry = entryOf(result.id);
        rows.append(MakeResultRow(result, entry));
        summary.append({result, entry});
    }
    m_model->setRows(rows);
    m_countText = SummaryCountLine(summary, m_context.totalFiles, m_context.texts);
    refreshSizeLine();
}

// Rebuilt from the current results because restore and delete change sizes and remove results. An
// empty comparison empties the estimate line, which placeContents then hides, shrinking the
// summary frame.
void ResultsWindow::refreshSizeLine()
{
    QList<SummaryRow> summary;
    for (const FileResult &result : m_context.results.all())
        summary.append({result, entryOf(result.id)});
    m_sizeText = SummarySizeLine(summary, m_context.texts);
    const QString comparison = EstimateComparisonText(m_context.results.all(), m_context.jobList, m_context.texts);
    m_estimateText = comparison.isEmpty() ? QString() : QStringLiteral("- ") + comparison;
    placeContents();
}

// A linear search by id, giving the current position or -1; positions shift after removeAt, so
// callers look them up each time instead of keeping them.
int ResultsWindow::resultIndexOf(int id) const
{
    const QList<FileResult> all = m_context.results.all();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).id == id)
            return i;
    }
    return -1;
}

std::optional<int> ResultsWindow::focusedResult() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The model row may sit elsewhere in the result list after sorting, so the lookup goes through
    // the id.
    const int index = resultIndexOf(m_model->row(current.row()).id);
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

QList<int> ResultsWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows.append(index.row());
    // Ascending model rows, which is the order shown since the model sorts itself; deleteSelected
    // relies on this to walk from the bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ResultsWindow::openIfUsable(const QString &path)
{
    // Opens only when the path is non-empty and platform::fileSize reports more than zero bytes.
    if (!path.isEmpty() && platform::fileSize(path) > 0)
        m_desktop->openFile(path);
}

void ResultsWindow::activateRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Makes the activated row current so that showFileReport, which reads the focused row, reports
    // this one.
    m_list->setCurrentIndex(index);
    const int at = resultIndexOf(m_model->row(index.row()).id);
    if (at < 0)
        return;
    const FileResult result = m_context.results.at(at);
    // A finished row with a non-empty output opens it; any other row, such as a failed file, shows
    // its report.
    if (isFinished(result.status) && !result.outputPath.isEmpty() && platform::fileSize(result.outputPath) > 0)
        m_desktop->openFile(result.outputPath);
    else
        showFileReport();
}

void ResultsWindow::openOutput()
{
    if (const std::optional<int> at = focusedResult())
        openIfUsable(m_context.results.at(*at).outputPath);
}

void ResultsWindow::openSource()
{
    if (m_context.sourcesReplaced)
        return;
    if (const std::optional<int> at = focusedResult()) {
        if (const std::optional<FileEntry> entry = entryOf(m_context.results.at(*at).id))
            openIfUsable(entry->path);
    }
}

void ResultsWindow::showOutputInFileManager()
{
    if (const std::optional<int> at = focusedResult()) {
        const QString path = m_context.results.at(*at).outputPath;
        if (!path.isEmpty())
            m_desktop->showInFileManager(path);
    }
}

void ResultsWindow::showSourceInFileManager()
{
    if (m_context.sourcesReplaced)
        return;
    if (const std::optional<int> at = focusedResult()) {
        if (const std::optional<FileEntry> entry = entryOf(m_context.results.at(*at).id))
            m_desktop->showInFileManager(entry->path);
    }
}

void ResultsWindow::showFileReport()
{
    const std::optional<int> at = focusedResult();
    if (!at)
        return;
    const FileResult result = m_context.results.at(*at);
    TextNotice notice;
    notice.ownerWindow = this;
    notice.title = m_context.texts.text(TextId::FileReportTitle);
    notice.resizable = 1;
    notice.text = FileReportText(result, entryOf(result.id), m_context.texts);
    notice.textWidth = 340;
    notice.textHeight = 195;
    notice.font = m_context.messageFont;
    notice.textFlags = 0;
    m_desktop->showNotice(notice);
}

void ResultsWindow::selectAll()
{
    m_list->selectAll();
}

void ResultsWindow::invertSelection()
{
    // With no rows there is nothing to toggle, and index(rows - 1, …) would be invalid.
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(rows - 1, ResultsModel::ColumnCount - 1));
    // Toggle with Rows flips every row: selected ones drop out, the rest join.
    m_list->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void ResultsWindow::deleteSelected()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const TextTable &texts = m_context.texts;
    if (!m_desktop->askYesNo(this, texts.text(TextId::QuestionTitle), texts.text(TextId::DeleteNewFilesQuestion)))
        return;
    bool failed = false;
    // Walks from the last selected row up, so removing a row never shifts one still to visit. With
    // rows {1, 3}, removing 3 first leaves 1 in place; in ascending order, after removing 1 the
    // old row 3 would sit at 2.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const int at = resultIndexOf(m_model->row(*row).id);
        if (at < 0)
            continue;
        const FileResult result = m_context.results.at(at);
        // Only files this batch made are ours to delete: the target of a failed file may be the
        // source itself or a file that was never replaced.
        if (!isFinished(result.status))
            continue;
        // Trashed removes the result and its row; Missing keeps the row without a message; Failed
        // keeps the row and leads to one notice after the loop.
        switch (TrashFile(result.outputPath)) {
        case TrashOutcome::Trashed:
            m_context.results.removeAt(at);
            m_model->removeRowAt(*row);
            break;
        case TrashOutcome::Failed:
            failed = true;
            break;
        case TrashOutcome::Missing:
            break;
        }
    }
    if (failed)
        m_desktop->showInformation(this, texts.text(TextId::InformationTitle), texts.text(TextId::DeleteFailedNotice));
    // Sizes and estimate change with the removed results; the counts line does not.
    refreshSizeLine();
}

void ResultsWindow::restoreSelected()
{
    if (m_context.sourcesReplaced)
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const TextTable &texts = m_context.texts;
    if (!m_desktop->askYesNo(this, texts.text(TextId::QuestionTitle), texts.text(TextId::RestoreSourcesQuestion)))
        return;
    bool failed = false;
    // Ascending order is fine here, as no row is removed.
    for (int row : rows) {
        const int at = resultIndexOf(m_model->row(row).id);
        if (at < 0)
            continue;
        FileResult result = m_context.results.at(at);
        const std::optional<FileEntry> entry = entryOf(result.id);
        // A failed file has no new file to put the source over.
        if (!entry || result.status != FileStatus::Done)
            continue;
        if (!RestoreSourceOver(entry->path, result.outputPath)) {
            failed = true;
            continue;
        }
        // After restoring, the file at the output path is counted at the source's size from the
        // job list, and the row is rebuilt from the changed result.
        result.outputSize = entry->size;
        result.status = FileStatus::Restored;
        m_context.results.replace(at, result);
        m_model->replaceRow(row, MakeResultRow(result, entry));
    }
    if (failed)
        m_desktop->showInformation(this, texts.text(TextId::InformationTitle), texts.text(TextId::RestoreFailedNotice));
    refreshSizeLine();
}

void ResultsWindow::removeFinishedEntries()
{
    // Collects the ids of Done, Restored and kept-source results, all of which are done with.
    std::vector<std::int32_t> ids;
    for (const FileResult &result : m_context.results.all()) {
        // A source kept because its new file would not have been smaller is done with as well;
        // it has no new file, so it stays out of isFinished (opening and trashing new files).
        if (isFinished(result.status) || SourceKeptAsItWas(result.status))
            ids.push_back(result.id);
    }
    if (ids.empty())
        return;
    // The main window's rows go first, then the entries; the callback runs last so it sees the job
    // list already shortened. Without jobRows only the list changes.
    if (m_context.jobRows)
        m_context.jobRows->removeIds(ids);
    m_context.jobList.remove(ids);
    if (m_context.jobListChanged)
        m_context.jobListChanged();
}

void ResultsWindow::done(int result)
{
    // The guard makes the removal and the storing run only on the first call, however often done
    // is called.
    if (!m_closed) {
        m_closed = true;
        if (m_remove->isChecked())
            removeFinishedEntries();
        ProgramOptions &options = m_context.options;
        // A maximized or minimized window stores its normal geometry, so the next opening gets the
        // restored size.
        const QRect client = isMaximized() || isMinimized() ? normalGeometry() : geometry();
        // The stored x and y are the frame's corner, as move takes, while the stored size is the
        // client's. A client at (108, 131) inside a frame at (100, 100) gives offset (8, 31) and
        // stores (100, 100).
        const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
        options.resultsX = client.x() - frameOffset.x();
        options.resultsY = client.y() - frameOffset.y();
        options.resultsWidth = client.width();
        options.resultsHeight = client.height();
    }
    QDialog::done(result);
}

void ResultsWindow::applyPlacement()
{
    const ProgramOptions &options = m_context.options;
    // A stored size below the minimum from placeContents, such as zero, becomes that minimum.
    resize(std::max(options.resultsWidth, minimumWidth()), std::max(options.resultsHeight, minimumHeight()));
    const QPoint corner(options.resultsX, options.resultsY);
    // A stored place on a screen that is no longer there would hide the window.
    if (QGuiApplication::screenAt(corner + QPoint(20, 20))) {
        move(corner);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
}

void ResultsWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeContents();
}

// The frames, summary lines and list grow with the width; the list also with the height; the
// buttons and the check box stay at the bottom.
void ResultsWindow::placeContents()
{
    // Each measure is the larger of a scaled constant and what the font or widget needs, so large
    // fonts and long texts grow the layout.
    const double s = m_scale;
    const QFontMetrics metrics = fontMetrics();
    const int margin = Scaled(10, s);
    const int inner = Scaled(20, s);
    const int lineHeight = std::max(Scaled(20, s), metrics.height() + 4);
    const int titleSpace = std::max(Scaled(20, s), metrics.height() + 7);
    const int okHeight = std::max(Scaled(23, s), m_ok->sizeHint().height());
    const int okWidth = std::max(Scaled(140, s), m_ok->sizeHint().width());
    const int checkHeight = std::max(Scaled(20, s), m_remove->sizeHint().height());
    const int buttonHeight = std::max({Scaled(20, s), m_restore->sizeHint().height(), m_delete->sizeHint().height()});
    const int restoreWidth = std::max(Scaled(180, s), m_restore->sizeHint().width());
    const int deleteWidth = std::max(Scaled(135, s), m_delete->sizeHint().width());
    const int buttonGap = Scaled(50, s);

    // Top part: fixed.
    const int line1 = margin + titleSpace;
    const int line2 = line1 + std::max(Scaled(25, s), lineHeight + 4);
    // The estimate's line, when the batch had one, below the sizes.
    const int line3 = line2 + std::max(Scaled(25, s), lineHeight + 4);
    const int summaryBottom = (m_estimateText.isEmpty() ? line2 : line3) + lineHeight + margin;
    const int listFrameTop = summaryBottom + inner;
    const int listTop = listFrameTop + titleSpace;
    // Bottom part: measured from the window's bottom edge.
    const int bottomPart = margin + okHeight + Scaled(15, s) + checkHeight + margin + margin + buttonHeight + margin;

    // The counts line is written once; the window is made wide enough for it within reason.
    const int countWidth = std::min(metrics.horizontalAdvance(m_countText) + 2 * inner + 4, Scaled(720, s));
    const int minWidth = std::max({Scaled(kWidth, s), restoreWidth + buttonGap + deleteWidth + 2 * Scaled(40, s),
                                   m_remove->sizeHint().width() + 2 * margin, countWidth});
    // At scale 1 with sizes below the constants: line1 30, line2 55, summaryBottom 85, listTop
    // 125, and 125 + 170 + 118 gives 413, which is kHeight. An estimate line adds 25.
    const int minHeight = std::max(Scaled(kHeight, s), listTop + Scaled(kListHeight, s) + bottomPart);
    // This also runs inside resizeEvent; the constraint is set only when it changed.
    if (minimumSize() != QSize(minWidth, minHeight))
        setMinimumSize(minWidth, minHeight);

    // The window may still be smaller than a new minimum here, for instance in the constructor
    // before applyPlacement, so the layout uses at least the minimum.
    const int w = std::max(width(), minWidth);
    const int h = std::max(height(), minHeight);
    const int frameWidth = w - 2 * margin;
    const int textWidth = w - 2 * inner;

    m_summaryFrame->setGeometry(margin, margin, frameWidth, summaryBottom - margin);
    m_estimateLine->setVisible(!m_estimateText.isEmpty());
    for (const auto &[label, y] :
         {std::pair{m_countLine, line1}, std::pair{m_sizeLine, line2}, std::pair{m_estimateLine, line3}}) {
        label->setGeometry(inner, y, textWidth, lineHeight);
        // A line longer than the window ends in "…" and shows the whole in its tooltip.
        const QString full = label == m_countLine ? m_countText : label == m_sizeLine ? m_sizeText : m_estimateText;
        const QString shown = metrics.elidedText(full, Qt::ElideRight, textWidth);
        label->setText(shown);
        // The tooltip is cleared when the whole line fits, so an old one does not stay.
        label->setToolTip(shown == full ? QString() : full);
    }

    // The lower widgets are placed from the bottom edge up, so the list takes whatever height is
    // left.
    const int okY = h - margin - okHeight;
    const int checkY = okY - Scaled(15, s) - checkHeight;
    const int listFrameBottom = checkY - margin;
    const int buttonY = listFrameBottom - margin - buttonHeight;
    const int listBottom = buttonY - margin;
    m_listFrame->setGeometry(margin, listFrameTop, frameWidth, listFrameBottom - listFrameTop);
    m_list->setGeometry(inner, listTop, textWidth, listBottom - listTop);
    // The restore and delete buttons are centred as a pair with their gap.
    const int buttonsLeft = (w - (restoreWidth + buttonGap + deleteWidth)) / 2;
    m_restore->setGeometry(buttonsLeft, buttonY, restoreWidth, buttonHeight);
    m_delete->setGeometry(buttonsLeft + restoreWidth + buttonGap, buttonY, deleteWidth, buttonHeight);
    m_remove->setGeometry(margin, checkY, frameWidth, checkHeight);
    m_ok->setGeometry((w - okWidth) / 2, okY, okWidth, okHeight);
}

// Every tooltip event on the viewport is consumed, so the view's own tooltip never shows. A cell's
// text counts as too wide when its width plus a scaled 10 pixels exceeds the cell.
bool ResultsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Cells too narrow for their text show it whole in a tooltip.
    if (watched == m_list->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        const QRect cell = m_list->visualRect(index);
        const int needed = m_list->fontMetrics().horizontalAdvance(text) + Scaled(10, m_scale);
        if (!text.isEmpty() && needed > cell.width())
            QToolTip::showText(help->globalPos(), text, m_list->viewport(), cell);
        else
            QToolTip::hideText();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
