// The main window opens on the screen, whatever placement was stored, after "Reset window layout",
// and with a font so large that its contents cannot fit: then the settings area scrolls instead
// of overlapping the list.
#include "ui/joblistview.h"
#include "ui/mainwindow.h"
#include "ui/settingspanel.h"

#include "mainwindowfixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

QRect screenRoom()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window with its frame lies on the screen.
void expectOnScreen(const MainWindow &window, const char *what)
{
    const QRect room = screenRoom();
    const QRect placed = window.frameGeometry();
    EXPECT_TRUE(room.contains(placed)) << what << ": " << placed.x() << "," << placed.y() << " " << placed.width()
                                       << "x" << placed.height() << " on " << room.width() << "x" << room.height();
}

// The list, the settings area and the status bar follow each other without overlapping, and the
// settings area lies inside the window.
void expectStacked(MainWindow &window, const char *what)
{
    QApplication::processEvents();
    const QWidget *list = window.listView();
    const QWidget *area = window.settingsPanel()->parentWidget()->parentWidget(); // the scrolling area
    ASSERT_NE(qobject_cast<const QScrollArea *>(area), nullptr);
    const QRect listRect(list->mapTo(&window, QPoint(0, 0)), list->size());
    const QRect areaRect(area->mapTo(&window, QPoint(0, 0)), area->size());
    EXPECT_LE(listRect.bottom(), areaRect.top()) << what;
    EXPECT_LE(areaRect.bottom(), window.statusBar()->geometry().top()) << what;
    EXPECT_TRUE(window.rect().contains(areaRect)) << what;
}

TEST(WindowPlacement, AStoredPlacementLargerThanTheScreenIsFitted)
{
    MainWindowFixture f;
    const QRect room = screenRoom();
    const struct
    {
        int x, y, width, height;
        const char *what;
    } stored[] = {
        {room.x() - 500, room.y() + 5000, room.width() * 3, room.height() * 3, "larger and below the screen"},
        {room.right() + 100, room.y(), 0, 0, "right of the screen, default size"},
        {room.x() + 10, room.y() + 10, 0, 0, "on the screen"},
    };
    for (const auto &s : stored) {
        f.options.mainX = s.x;
        f.options.mainY = s.y;
        f.options.mainWidth = s.width;
        f.options.mainHeight = s.height;
        f.options.mainMaximized = 0;
        f.window->applyProgramOptions();
        f.window->show();
        expectOnScreen(*f.window, s.what);
        expectStacked(*f.window, s.what);
        EXPECT_GE(f.window->width(), std::min(f.window->initialSize().width(), room.width())) << s.what;
    }
}

TEST(WindowPlacement, ResetWindowLayoutFitsTheDefaultPlacementToTheScreen)
{
    MainWindowFixture f;
    f.window->show();
    f.host.answers = {true};
    f.window->dispatch(47);
    ASSERT_EQ(f.host.layoutResets, 1);
    expectOnScreen(*f.window, "after the reset");
    expectStacked(*f.window, "after the reset");
}

TEST(WindowPlacement, AFontTooLargeForTheScreenScrollsTheSettingsArea)
{
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSizeF(desktop.pointSizeF() * 5);
    QApplication::setFont(large);
    {
        MainWindowFixture f;
        f.window->show();
        QApplication::processEvents();
        expectOnScreen(*f.window, "large font");
        expectStacked(*f.window, "large font");
        // The list keeps a few rows; the settings area shows what is left and scrolls the rest.
        EXPECT_GT(f.window->listView()->height(), 3 * f.window->listView()->fontMetrics().height());
        const QWidget *area = f.window->settingsPanel()->parentWidget()->parentWidget();
        EXPECT_LT(area->height(), f.window->settingsPanel()->sizeHint().height());
    }
    QApplication::setFont(desktop);
}

} // namespace
