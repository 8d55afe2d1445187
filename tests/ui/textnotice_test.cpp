/*
 * Tests how TextNoticeWindow lays out a notice and how ShowTextNotice closes it. Each expected
 * size goes through Scaled with the UiScale of the window's font, so the numbers hold at any font
 * scale. The window puts the text in a scroll area, a centred OK button 20 below it, and a 10
 * margin under the button. Texts taller than the screen scroll, and the resizable flag decides
 * whether the size is fixed. Modal runs are answered through uitest::onNextModal, registered
 * before the blocking ShowTextNotice call.
 */
#include "ui/textnotice.h"
#include "ui/uiscale.h"
#include "uitestsupport.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a 340 by 105 notice in unscaled units, so the tests can compare against Scaled(340) and
// Scaled(105) and derive the window size from them.
TextNotice makeNotice(const QString &text, int resizable)
{
    TextNotice notice;
    notice.title = QStringLiteral("Help - Usage");
    notice.resizable = resizable;
    notice.text = text;
    notice.textWidth = 340;
    notice.textHeight = 105;
    return notice;
}

TEST(TextNotice, EmptyTextUsesTheGivenHeightAndOkCloses)
{
    TextNotice notice = makeNotice(QString(), 1);
    TextNoticeWindow window(notice);
    const double scale = UiScale(window.font());
    // With no text the area keeps the given 105 rather than a measured height.
    EXPECT_EQ(window.textArea()->height(), Scaled(105, scale));
    EXPECT_EQ(window.textArea()->width(), Scaled(340, scale));

    // ShowTextNotice blocks until its window closes, so the answer is queued first; the notice's
    // only push button is its OK button.
    uitest::onNextModal([](QWidget *modal) {
        auto *ok = modal->findChild<QPushButton *>();
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    ShowTextNotice(notice);
    EXPECT_EQ(notice.closed, 1);
}

// A text taller than the screen (a help text at a large scale) scrolls inside a window that fits
// the screen, and every line can still be reached.
TEST(TextNotice, TextTallerThanTheScreenScrolls)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Line %1 of a long help text that wraps at the window's width.").arg(i);
    TextNotice notice = makeNotice(lines.join(QLatin1Char('\n')), 0);
    TextNoticeWindow window(notice);
    window.show();
    // Lets the shown window finish layout and placement before its frame is compared with the
    // screen.
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window.frameGeometry().height(), screen.height());
    EXPECT_GE(window.measuredTextHeight(), 2 * screen.height()) << "the text is that tall";
    auto *scroll = qobject_cast<QScrollArea *>(window.textArea());
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // The scroll range plus the visible part covers the whole measured text, so the last line can
    // be scrolled into view.
    EXPECT_GE(bar->maximum() + scroll->viewport()->height(), window.measuredTextHeight());
    EXPECT_TRUE(window.okButton()->isVisible());
    EXPECT_LE(window.okButton()->geometry().bottom(), window.height());
    // Short texts keep a window without a scroll bar.
    TextNoticeWindow shortOne(makeNotice(QStringLiteral("One line."), 0));
    shortOne.show();
    QApplication::processEvents();
    EXPECT_FALSE(qobject_cast<QScrollArea *>(shortOne.textArea())->verticalScrollBar()->isVisible());
}

TEST(TextNotice, WindowFollowsTheMeasuredText)
{
    // One short line, several lines, and a word wider than the text area: the width never grows,
    // the height grows with the number of lines, and the button sits 20 below the text.
    const QString oneLine = QStringLiteral("Short.\r\n");
    const QString threeLines = QStringLiteral("First line\r\n\r\nThird line\r\n");
    const QString longWord = QString(200, QLatin1Char('W'));
    TextNotice a = makeNotice(oneLine, 0);
    TextNotice b = makeNotice(threeLines, 0);
    TextNotice c = makeNotice(longWord, 0);
    TextNoticeWindow wa(a), wb(b), wc(c);
    const double scale = UiScale(wa.font());
    for (TextNoticeWindow *w : {&wa, &wb, &wc}) {
        // Text width 340 plus a margin of 10 on each side gives 360, matching the width minus 20
        // that the resize test checks.
        EXPECT_EQ(w->width(), Scaled(360, scale));
        EXPECT_EQ(w->okButton()->y(), w->textArea()->geometry().bottom() + 1 + Scaled(20, scale));
        EXPECT_EQ(w->height(), w->okButton()->geometry().bottom() + 1 + Scaled(10, scale));
        EXPECT_EQ(w->okButton()->x(), (w->width() - w->okButton()->width()) / 2);
    }
    const int lineHeight = wa.measuredTextHeight();
    EXPECT_GT(lineHeight, 0);
    // "First line", an empty line and "Third line" count three line heights; a trailing CRLF adds
    // no line, as oneLine shows.
    EXPECT_EQ(wb.measuredTextHeight(), 3 * lineHeight);
    // 200 W characters exceed 340 and wrap, raising the height instead of the width.
    EXPECT_GE(wc.measuredTextHeight(), 2 * lineHeight) << "a long word is broken, not widened";
}

TEST(TextNotice, ResizingFollowsTheResizableFlag)
{
    TextNotice fixed = makeNotice(QStringLiteral("About"), 0);
    TextNotice sizable = makeNotice(QStringLiteral("Help"), 1);
    TextNoticeWindow wf(fixed), ws(sizable);
    const double scale = UiScale(ws.font());
    // Equal minimum and maximum sizes mean the fixed notice cannot be resized.
    EXPECT_EQ(wf.minimumSize(), wf.maximumSize());
    EXPECT_EQ(ws.minimumSize(), QSize(Scaled(360, scale), Scaled(63, scale)));
    EXPECT_GT(ws.maximumHeight(), ws.height());

    // Growing a resizable notice lets the text grow and keeps the button centred at the bottom.
    ws.show();
    // Text width follows the window width minus 20, and the button stays 10 above the bottom edge.
    ws.resize(ws.width() + 100, ws.height() + 80);
    EXPECT_EQ(ws.textArea()->width(), ws.width() - Scaled(20, scale));
    EXPECT_EQ(ws.okButton()->geometry().bottom() + 1, ws.height() - Scaled(10, scale));
    EXPECT_EQ(ws.okButton()->x(), (ws.width() - ws.okButton()->width()) / 2);
}

TEST(TextNotice, EscapeClosesTheNotice)
{
    TextNotice notice = makeNotice(QStringLiteral("Text"), 1);
    // Escape must close the modal just as OK does, leaving closed at 1.
    uitest::onNextModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    ShowTextNotice(notice);
    EXPECT_EQ(notice.closed, 1);
}

} // namespace
