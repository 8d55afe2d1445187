// The job list's right click, the language menu, the dates option beside the output choice and
// the window icon, used through the window as a user does.
#include "mainwindowfixture.h"
#include "settings/language.h"
#include "ui/encoderoptionsdialog.h"
#include "ui/joblistview.h"
#include "ui/pictures.h"
#include "ui/settingspanel.h"
#include "uitestsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends the right click's context menu event to the list's viewport, where a mouse click sends it.
bool rightClickOpensMenu(JobListView &view, QPoint inViewport)
{
    QSignalSpy menus(&view, &JobListView::listMenuRequested);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inViewport, view.viewport()->mapToGlobal(inViewport));
    QApplication::sendEvent(view.viewport(), &event);
    return menus.size() == 1;
}

TEST(JobListRightClick, HitsTheRowUnderThePointer)
{
    MainWindowFixture f;
    f.addFile("a.mp3", "A");
    f.addFile("b.mp3", "B");
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    JobListView &view = *f.window->listView();
    const QRect first = view.visualRect(view.model()->index(0, 2));
    const QRect last = view.visualRect(view.model()->index(1, 2));
    ASSERT_GT(first.height(), 0);

    struct Case
    {
        const char *name;
        QPoint at;
        bool menu;
        int row;
    };
    const Case cases[] = {
        {"first row, top edge", first.topLeft() + QPoint(4, 1), true, 0},
        {"first row, middle", first.center(), true, 0},
        {"last row, bottom edge", last.bottomLeft() + QPoint(4, -1), true, 1},
        {"empty space just below the last row", last.bottomLeft() + QPoint(4, 3), false, -1},
        {"check column", view.visualRect(view.model()->index(0, 0)).center(), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rightClickOpensMenu(view, c.at), c.menu);
        EXPECT_EQ(view.hitRow(), c.row);
    }
}

TEST(LanguageMenu, ExactlyOneLanguageStaysTicked)
{
    MainWindowFixture f; // English, language 2
    const auto ticked = [&f] {
        QList<int> on;
        for (int i = 0; i < LanguageCount; ++i) {
            if (f.window->action(LanguageFirstCommand + i)->isChecked())
                on << i;
        }
        return on;
    };
    ASSERT_EQ(ticked(), QList<int>{2});

    f.window->action(LanguageFirstCommand + 2)->trigger(); // the current one again
    EXPECT_EQ(ticked(), QList<int>{2});
    f.host.languageChanges = true;
    f.window->action(LanguageFirstCommand + 0)->trigger();
    EXPECT_EQ(ticked(), QList<int>{0});
    f.window->action(LanguageFirstCommand + 9)->trigger();
    EXPECT_EQ(ticked(), QList<int>{9});
    EXPECT_EQ(f.host.languageCommands,
              (QList<int>{LanguageFirstCommand + 2, LanguageFirstCommand + 0, LanguageFirstCommand + 9}));
}

// The dates option is one setting shown in two places: the main window and the encoder options;
// a preset brings its own value to both.
TEST(KeepDatesOption, MainWindowAndEncoderOptionsShowTheSameSetting)
{
    MainWindowFixture f;
    QCheckBox *shown = f.window->settingsPanel()->keepDatesCheck;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("T%1").arg(TextId::KeepDatesOption));
    EXPECT_FALSE(shown->isChecked()) << "the built-in presets keep no dates";

    // Ticked in the main window: the encoder options open with it ticked; unticked there and
    // confirmed: the main window follows.
    shown->click();
    bool seenInDialog = false;
    uitest::onNextModal([&seenInDialog](QWidget *modal) {
        auto *dialog = qobject_cast<EncoderOptionsDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seenInDialog = dialog->keepDatesBox->isChecked();
        dialog->keepDatesBox->click();
        dialog->okButton->click();
    });
    f.window->dispatch(32);
    EXPECT_TRUE(seenInDialog);
    EXPECT_FALSE(shown->isChecked());
    EXPECT_EQ(f.settings.keepFileDates, 0);

    // What the window shows is what a batch and a saved preset get.
    shown->click();
    f.window->readSettingsPanel();
    EXPECT_EQ(f.settings.keepFileDates, 1);
    f.settings.keepFileDates = 0; // a preset without kept dates
    f.window->writeSettingsPanel();
    EXPECT_FALSE(shown->isChecked());
}

TEST(WindowIcon, EverySizeOfTheProgramIcon)
{
    MainWindowFixture f;
    const QIcon icon = f.window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : ProgramIconSizes) {
        SCOPED_TRACE(size);
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
    }
    // Where the icon theme has no "sonivex" (not installed), the program brings every size itself.
    if (!QIcon::hasThemeIcon(QStringLiteral("sonivex"))) {
        QList<int> carried;
        for (const QSize &size : icon.availableSizes())
            carried << size.width();
        std::sort(carried.begin(), carried.end());
        EXPECT_EQ(carried, QList<int>(ProgramIconSizes.begin(), ProgramIconSizes.end()));
    }
}

} // namespace
