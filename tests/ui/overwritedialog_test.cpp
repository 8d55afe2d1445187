/*
 * Drives OverwriteDialog through its blocking ask() call. Each test builds a request from fixed
 * sample texts and schedules a uitest::onNextModal callback that works the dialog once it is
 * shown; afterwards it checks the answer ask() returned. The tests cover how each way of closing
 * maps to an answer, and the countdown in the keep button, which answers Keep when left alone.
 * They also check that mouse movement stops that countdown. Finally, the path is split into a
 * folder and a file name, each elided to its label's width with the full text as tooltip.
 */
#include "ui/overwritedialog.h"

#include "uitestsupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every caption and tooltip is distinct, so a test can tell which text went where; only the path
// varies between tests.
OverwriteRequest sampleRequest(const QString &path = QStringLiteral("/home/ann/Music/out/song.mp3"))
{
    OverwriteRequest r;
    r.title = QStringLiteral("Question");
    r.heading = QStringLiteral("The file already exists");
    r.question = QStringLiteral("Do you want to replace it?");
    r.path = path;
    r.replaceText = QStringLiteral("Replace");
    r.replaceTip = QStringLiteral("Replace this file");
    r.keepText = QStringLiteral("Keep");
    r.keepTip = QStringLiteral("Keep this file");
    r.replaceAllText = QStringLiteral("Replace all");
    r.replaceAllTip = QStringLiteral("Replace all files");
    r.keepAllText = QStringLiteral("Keep all");
    r.keepAllTip = QStringLiteral("Keep all files");
    return r;
}

// Sends one move event at 5,5 straight to the widget with no button held; the real pointer does
// not move.
void moveMouseOver(QWidget *widget)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

TEST(OverwriteDialog, EachWayOfClosingGivesItsAnswer)
{
    // Each case pairs a way of closing with the answer ask() must return.
    struct Case { const char *name; std::function<void(OverwriteDialog *)> act; OverwriteAnswer answer; };
    const Case cases[] = {
        {"replace", [](OverwriteDialog *d) { d->replaceButton()->click(); }, OverwriteAnswer::Replace},
        {"keep", [](OverwriteDialog *d) { d->keepButton()->click(); }, OverwriteAnswer::Keep},
        {"replace all", [](OverwriteDialog *d) { d->replaceAllButton()->click(); }, OverwriteAnswer::ReplaceAll},
        {"keep all", [](OverwriteDialog *d) { d->keepAllButton()->click(); }, OverwriteAnswer::KeepAll},
        {"escape", [](OverwriteDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, OverwriteAnswer::Closed},
        {"close box", [](OverwriteDialog *d) { d->close(); }, OverwriteAnswer::Closed},
        {"enter", [](OverwriteDialog *d) { QTest::keyClick(d->keepButton(), Qt::Key_Return); }, OverwriteAnswer::Keep},
    };
    // A fresh dialog per case, so one case's closing cannot affect the next.
    for (const Case &c : cases) {
        OverwriteDialog dialog(sampleRequest());
        // Runs once the dialog is modal; the ASSERT makes sure the callback acts on this dialog
        // and not on some other window.
        uitest::onNextModal([&](QWidget *modal) {
            ASSERT_EQ(modal, &dialog);
            c.act(&dialog);
        });
        // ask() blocks until the callback closes the dialog; whichever way it closed, the dialog
        // must then be hidden and its countdown stopped.
        EXPECT_EQ(dialog.ask(), c.answer) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_FALSE(dialog.countdownRunning()) << c.name;
    }
}

TEST(OverwriteDialog, LeftAloneTheCountdownShowsInTheKeepButtonAndAnswersKeep)
{
    // Ticks of 20 starting from 3, so the whole countdown takes at least 3 × 20 = 60 ms, as
    // checked below.
    OverwriteDialog dialog(sampleRequest(), nullptr, 20, 3);
    QStringList captions;
    QTimer watch;
    // Samples the keep caption every 2 ms, shorter than a tick, and records only changes, so the
    // list shows each count once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString caption = dialog.keepButton()->text();
        if (captions.isEmpty() || captions.last() != caption)
            captions.append(caption);
    });
    watch.start(2);
    // Before ask() runs, the caption carries no count.
    EXPECT_EQ(dialog.keepButton()->text(), QStringLiteral("Keep"));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(dialog.ask(), OverwriteAnswer::Keep);
    // Ticks show 3, 2, 1 and 0; the answer comes on the tick that shows 0.
    EXPECT_GE(elapsed.elapsed(), 3 * 20);
    // The last count stays on the button after the dialog closes.
    EXPECT_EQ(dialog.keepButton()->text(), QStringLiteral("Keep [0]"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Keep [3]"))) << captions.join(u'|').toStdString();
    // No count above the starting value of 3 is ever shown.
    EXPECT_FALSE(captions.contains(QStringLiteral("Keep [4]")));
}

TEST(OverwriteDialog, MouseMovementStopsTheCountdownForGood)
{
    // The same check for movement over the dialog itself, over a label and over a button.
    for (const char *over : {"window", "label", "button"}) {
        // Half a second of countdown leaves room for a busy machine between the window's
        // showing and the mouse movement.
        OverwriteDialog dialog(sampleRequest(), nullptr, 20, 25);
        uitest::onNextModal([&](QWidget *) {
            // Let the countdown show a number first.
            QTRY_VERIFY_WITH_TIMEOUT(dialog.keepButton()->text() != QStringLiteral("Keep"), 2000);
            QWidget *target = &dialog;
            if (QByteArray(over) == "label")
                target = dialog.nameLabel();
            else if (QByteArray(over) == "button")
                target = dialog.replaceAllButton();
            moveMouseOver(target);
            EXPECT_FALSE(dialog.countdownRunning()) << over;
            EXPECT_EQ(dialog.keepButton()->text(), QStringLiteral("Keep")) << over;
            // 25 ticks of 20 ms end at 500 ms, so after 700 ms the countdown would have answered
            // Keep; a visible dialog with a bare caption proves it stopped.
            QTest::qWait(700); // past the countdown's end
            EXPECT_TRUE(dialog.isVisible()) << over;
            EXPECT_EQ(dialog.keepButton()->text(), QStringLiteral("Keep")) << over;
            // Closes with Replace, so the answer can only come from this click and not from the
            // countdown.
            dialog.replaceButton()->click();
        });
        EXPECT_EQ(dialog.ask(), OverwriteAnswer::Replace) << over;
    }
}

TEST(OverwriteDialog, LongFolderAndNameAreShortenedWithFullTextsAsTooltips)
{
    // Both the folder and the 88-character name (80 letters plus "_end.mp3") are too long for
    // their labels at the default size.
    const QString folder = QStringLiteral("/home/ann/") + QString(40, u'a') + QStringLiteral("/middle/") +
                           QString(40, u'z') + QStringLiteral("/");
    const QString name = QString(80, u'n') + QStringLiteral("_end.mp3");
    OverwriteDialog dialog(sampleRequest(folder + name));
    dialog.show();
    const QString shownFolder = dialog.folderLabel()->text();
    const QString shownName = dialog.nameLabel()->text();
    EXPECT_EQ(dialog.folderLabel()->toolTip(), folder);
    EXPECT_EQ(dialog.nameLabel()->toolTip(), name);
    // The folder keeps both its start and its end; the name keeps its start.
    EXPECT_TRUE(shownFolder.startsWith(QStringLiteral("/home/"))) << shownFolder.toStdString();
    EXPECT_TRUE(shownFolder.endsWith(QStringLiteral("zz/"))) << shownFolder.toStdString();
    // U+2026 is the ellipsis; with both start and end kept, the folder is shortened in its middle.
    EXPECT_TRUE(shownFolder.contains(QChar(0x2026)));
    EXPECT_TRUE(shownName.startsWith(QStringLiteral("nnn")));
    // The name keeps its start and loses its end.
    EXPECT_FALSE(shownName.endsWith(QStringLiteral("_end.mp3")));
    // Each shown text fits its label's current width.
    for (QLabel *label : {dialog.folderLabel(), dialog.nameLabel()})
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());

    // Widening the window shows more of both; the height stays.
    const int height = dialog.height();
    // Asks for 100 more pixels of height too, which the dialog must refuse.
    dialog.resize(dialog.width() + 400, height + 100);
    EXPECT_EQ(dialog.height(), height);
    EXPECT_GT(dialog.folderLabel()->text().size(), shownFolder.size());
    EXPECT_GT(dialog.nameLabel()->text().size(), shownName.size());
}

TEST(OverwriteDialog, ShortPathsShowWholeAndWindowsSeparatorsSplitToo)
{
    struct Case { QString path, folder, name; };
    // Covers both separators, a bare name that gives an empty folder, and a trailing separator
    // that gives an empty name; the folder keeps its separator.
    const Case cases[] = {
        {QStringLiteral("/music/a.mp3"), QStringLiteral("/music/"), QStringLiteral("a.mp3")},
        {QStringLiteral("D:\\Music\\b.mp3"), QStringLiteral("D:\\Music\\"), QStringLiteral("b.mp3")},
        {QStringLiteral("plain.mp3"), QString(), QStringLiteral("plain.mp3")},
        {QStringLiteral("/music/dir/"), QStringLiteral("/music/dir/"), QString()},
    };
    for (const Case &c : cases) {
        OverwriteDialog dialog(sampleRequest(c.path));
        dialog.show();
        EXPECT_EQ(dialog.folderLabel()->text(), c.folder) << c.path.toStdString();
        EXPECT_EQ(dialog.nameLabel()->text(), c.name) << c.path.toStdString();
    }
}

TEST(OverwriteDialog, KeepHasTheFocusAndButtonsCarryTheirTooltips)
{
    OverwriteDialog dialog(sampleRequest());
    dialog.show();
    // Activating the window lets focusWidget report where the dialog puts its first focus.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.keepButton());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Question"));
    EXPECT_EQ(dialog.replaceButton()->toolTip(), QStringLiteral("Replace this file"));
    EXPECT_EQ(dialog.keepButton()->toolTip(), QStringLiteral("Keep this file"));
    EXPECT_EQ(dialog.replaceAllButton()->toolTip(), QStringLiteral("Replace all files"));
    EXPECT_EQ(dialog.keepAllButton()->toolTip(), QStringLiteral("Keep all files"));
    // Every button's longest caption, with the countdown, fits.
    for (QPushButton *button : {dialog.replaceButton(), dialog.keepButton(), dialog.replaceAllButton(), dialog.keepAllButton()})
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text() + QStringLiteral(" [60]")), button->width());
}

} // namespace
