// Applying the stored window layout (position, size, columns, keep-on-top, maximised state).
#include "ui/mainwindow.h"

#include "joblist/columntitles.h"
#include "ui/joblistview.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>

namespace {

// The room for a window's inner area on the screen that `wanted` mostly covers (the primary
// screen when none); an empty rectangle when there is no screen at all.
QRect ScreenRoom(const QRect &wanted)
{
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QRect FitToScreen(const QRect &wanted, const QMargins &frame)
{
    const QRect room = ScreenRoom(wanted).marginsRemoved(frame);
    if (room.isEmpty())
        return wanted;
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(room.size()));
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), room.bottom() + 1 - fitted.height()));
    return fitted;
}

void MainWindow::applyProgramOptions()
{
    const ProgramOptions &o = m_context.options;
    m_applyingLayout = true;
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    // The stored or default placement, fitted to the screen it opens on (a large font or scale
    // may make even the smallest size larger than the screen).
    // The window's frame (title bar and borders) must fit too: as the desktop draws it once the
    // window was shown, else a title bar's height and thin borders.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const int border = std::max(2, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this));
    const QMargins frame = isVisible() && outer != inner
                               ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                          outer.right() - inner.right(), outer.bottom() - inner.bottom())
                               : QMargins(border, border + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                                          border, border);
    // The stored left and top edges are the frame's (where the window's position is taken).
    const QRect wanted(QPoint(o.mainX + frame.left(), o.mainY + frame.top()),
                       QSize(std::max(o.mainWidth, m_initialSize.width()), std::max(o.mainHeight, m_initialSize.height())));
    const QRect placed = FitToScreen(wanted, frame);
    // On a screen smaller than the window's contents the settings area scrolls.
    fitPanelToScreen(ScreenRoom(wanted).isEmpty() ? QSize(1 << 20, 1 << 20) : placed.size());
    setMinimumSize(m_initialSize.boundedTo(placed.size()));
    resize(placed.size());
    move(placed.topLeft() - QPoint(frame.left(), frame.top())); // a window moves by its frame's corner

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
        // A column is never narrower than its title in the language in use.
        if (o.columnVisible[size_t(column)] == 1)
            m_view->setJobColumnWidth(column, std::max(o.columnWidth[size_t(column)], m_view->headerTextWidth(column)));
    }

    const bool onTop = o.stayOnTop == 1;
    m_commands.stayOnTop->setChecked(onTop);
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
