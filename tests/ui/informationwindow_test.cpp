/*
 * Checks the program information text and the InformationWindow that shows it. numberedInfo fills
 * every entry with "I" and its index, so the expected text shows which entry lands on which line.
 * The window tests check the title, that the text is read-only, the three ways to close the
 * window, and how the text box and OK button behave when the window is resized.
 */
#include "ui/informationwindow.h"

#include "uitestsupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

InfoTable numberedInfo()
{
    InfoTable info;
    // Fills exactly EntryCount entries, so every InfoId used by the text has a value.
    for (int i = 0; i < InfoTable::EntryCount; ++i)
        info.entries << QStringLiteral("I%1").arg(i);
    return info;
}

TEST(InformationWindow, TextFollowsTheLayoutWithTheOptionalLineOnlyWhenGiven)
{
    // Entries 41 to 48 appear as a numbered list under entry 32 followed by a colon.
    const QStringList head = {"I1 I4", "I13", "I14", "", "", "I27", "I28", "I29", "", "I30", "", "I32:",
                              " 1. I41", " 2. I42", " 3. I43", " 4. I44", " 5. I45", " 6. I46", " 7. I47", " 8. I48"};
    const QStringList tail = {"", "I50", "", "", "I8", "", "Website: I11", "Email: I10"};
    InfoTable info = numberedInfo();
    // The lines are joined with "\r\n".
    EXPECT_EQ(ProgramInformationText(info), (head + QStringList{"", "I49"} + tail).join("\r\n"));
    // With OptionalLine set to "-", both entry 49 and the blank line before it drop out.
    info.entries[InfoId::OptionalLine] = "-";
    EXPECT_EQ(ProgramInformationText(info), (head + tail).join("\r\n"));
}

TEST(InformationWindow, ShowsTheTextReadOnlyAndClosesByOkOrEscape)
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1").arg(i);
    // The window is closed in three ways: by clicking OK, by pressing Return on OK, and by
    // pressing Escape on the window.
    const std::pair<const char *, std::function<void(InformationWindow &)>> closers[] = {
        {"ok", [](InformationWindow &w) { w.okButton()->click(); }},
        {"return", [](InformationWindow &w) { QTest::keyClick(w.okButton(), Qt::Key_Return); }},
        {"escape", [](InformationWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    // A new window for each closer, so one close cannot affect the next check.
    for (const auto &[name, close] : closers) {
        InformationWindow window(texts, numberedInfo());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("T%1").arg(TextId::ProgramInformationTitle));
        EXPECT_TRUE(window.textBox()->isReadOnly());
        // In the text box the same lines are separated by line feeds only.
        EXPECT_TRUE(window.textBox()->toPlainText().startsWith("I1 I4\nI13\n"));
        EXPECT_GE(window.minimumWidth(), 360);
        EXPECT_GE(window.minimumHeight(), 288);
        bool wasVisible = false;
        // The callback runs once exec has shown the window modally; close is copied in by an
        // init-capture because a structured binding cannot be captured directly.
        uitest::onNextModal([&, close = close](QWidget *) {
            wasVisible = window.isVisible();
            close(window);
        });
        window.exec();
        EXPECT_TRUE(wasVisible) << name;
        EXPECT_FALSE(window.isVisible()) << name;
    }
}

TEST(InformationWindow, TheTextScrollsAndGrowsWithTheWindow)
{
    TextTable texts;
    InfoTable info = numberedInfo();
    // Ten copies of a long sentence are enough to force a vertical scroll bar.
    info.entries[InfoId::WarrantyNote] = QString("A long line of words that has to wrap inside the box. ").repeated(10);
    InformationWindow window(texts, info);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollBar *bar = window.textBox()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // Line wrapping keeps the horizontal range at 0.
    EXPECT_EQ(window.textBox()->horizontalScrollBar()->maximum(), 0); // wrapped, not scrolled sideways
    const QRect small = window.textBox()->geometry();
    const int okGap = window.height() - window.okButton()->geometry().bottom();
    // The text box must take the whole growth, 200 wide and 300 high, while the OK button keeps
    // its distance from the bottom and stays centred within one pixel.
    window.resize(window.width() + 200, window.height() + 300);
    const QRect large = window.textBox()->geometry();
    EXPECT_EQ(large.topLeft(), small.topLeft());
    EXPECT_EQ(large.width(), small.width() + 200);
    EXPECT_EQ(large.height(), small.height() + 300);
    EXPECT_EQ(window.height() - window.okButton()->geometry().bottom(), okGap);
    EXPECT_NEAR(window.okButton()->geometry().center().x(), window.width() / 2, 1);
}

} // namespace
