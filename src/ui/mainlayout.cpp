// Applying the stored window layout (position, size, columns, keep-on-top, maximised state).
#include "ui/mainwindow.h"

#include "joblist/columntitles.h"
#include "ui/joblistview.h"

#include <QAction>
#include <QHeaderView>

void MainWindow::applyProgramOptions()
{
    const ProgramOptions &o = m_context.options;
    m_applyingLayout = true;
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    resize(std::max(o.mainWidth, minimumWidth()), std::max(o.mainHeight, minimumHeight()));
    move(o.mainX, o.mainY);

    QHeaderView *header = m_view->horizontalHeader();
    for (int column = JobColumn::Path; column < JobColumn::Count; ++column) {
        const bool shown = o.columnVisible[size_t(column)] == 1;
        if (shown)
            m_view->showJobColumn(column, o.columnWidth[size_t(column)]);
        else
            m_view->hideJobColumn(column);
        if (QAction *item = m_actions.value(101 + column))
            item->setChecked(shown);
    }
    for (int visual = 0; visual < ProgramOptions::ColumnCount; ++visual) {
        const int column = o.columnOrder[size_t(visual)];
        if (column >= 0 && column < ProgramOptions::ColumnCount)
            header->moveSection(header->visualIndex(column), visual);
    }
    header->resizeSection(JobColumn::Check, o.columnWidth[JobColumn::Check]);
    for (int column = JobColumn::Path; column < JobColumn::Count; ++column) {
        if (o.columnVisible[size_t(column)] == 1)
            header->resizeSection(column, o.columnWidth[size_t(column)]);
    }

    const bool onTop = o.stayOnTop == 1;
    m_actions.value(27)->setChecked(onTop);
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible)
            show();
    }
    if (o.mainMaximized == 1)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_applyingLayout = false;
}
