// The progress window: the requests it makes of the batch, its questions, its width-only layout
// and its placement, and the helpers it shares with other windows.
#include "batch/batchstate.h"
#include "settings/programoptions.h"
#include "ui/elidedlabel.h"
#include "ui/hovertracker.h"
#include "ui/progresswindow.h"
#include "ui/randomsource.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Each entry is "T" followed by its index, so the expected strings are built from TextId values
// without loading a language.
TextTable placeholderTexts()
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries.append(QStringLiteral("T%1").arg(i));
    return texts;
}

// Uses the same scheme for the info table, with "I" and the index.
InfoTable placeholderInfo()
{
    InfoTable info;
    for (int i = 0; i < InfoTable::EntryCount; ++i)
        info.entries.append(QStringLiteral("I%1").arg(i));
    return info;
}

class ProgressWindowTest : public testing::Test
{
protected:
    // Default options for a 1280×1024 screen. Tests change them before open() to steer placement.
    void SetUp() override { options = DefaultProgramOptions(QSize(1280, 1024)); }

    // Replaces any earlier window, which destroys it. Hooks askYesNo and openPage to the recorders
    // below and then shows the window.
    ProgressWindow &open(ProgressWindow::Variant variant = ProgressWindow::Variant::Text)
    {
        QImage banner(340, 60, QImage::Format_ARGB32_Premultiplied);
        banner.fill(Qt::red);
        window = std::make_unique<ProgressWindow>(ProgressWindow::Context{texts, info, 2, options, state}, variant,
                                                  banner, 1);
        // Records each question as "title|text", together with the stopQuestionOpen flag seen
        // while asking. It answers from the queue and falls back to no when the queue is empty.
        window->askYesNo = [this](const QString &title, const QString &text) {
            questions.append(title + QLatin1Char('|') + text);
            questionWhileAsking.append(state.stopQuestionOpen.load());
            if (answers.empty())
                return false;
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        };
        window->openPage = [this](int kind) { pages.append(kind); };
        window->open();
        return *window;
    }

    TextTable texts = placeholderTexts();
    InfoTable info = placeholderInfo();
    ProgramOptions options;
    BatchState state;
    std::unique_ptr<ProgressWindow> window;
    QStringList questions;
    QList<int> questionWhileAsking;
    std::deque<bool> answers;
    QList<int> pages;
};

TEST_F(ProgressWindowTest, PauseTogglesCaptionAndFlag)
{
    ProgressWindow &w = open();
    EXPECT_EQ(w.pauseButton()->text(), QStringLiteral("T%1").arg(TextId::PauseButton));
    // Accepts either the pause button holding focus or no focus widget at all.
    EXPECT_TRUE(w.pauseButton()->hasFocus() || QApplication::focusWidget() == nullptr);
    QTest::mouseClick(w.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(state.pauseRequested.load(), 1);
    EXPECT_EQ(w.pauseButton()->text(), QStringLiteral("T%1").arg(TextId::ResumeButton));
    QTest::mouseClick(w.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(state.pauseRequested.load(), 0);
    EXPECT_EQ(w.pauseButton()->text(), QStringLiteral("T%1").arg(TextId::PauseButton));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ProgressWindowTest, StopAnsweredNoChangesNothing)
{
    ProgressWindow &w = open();
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::StopBatchQuestion)});
    EXPECT_EQ(questionWhileAsking, QList<int>{1}); // the worker holds while the user decides
    EXPECT_EQ(state.stopQuestionOpen.load(), 0);
    // Answering no leaves every flag as it was and keeps every button enabled.
    EXPECT_EQ(state.stopRequested.load(), 0);
    for (QPushButton *button : {w.skipButton(), w.pauseButton(), w.stopButton()})
        EXPECT_TRUE(button->isEnabled());
}

TEST_F(ProgressWindowTest, ConfirmedStopEndsPauseAndDisablesButtonsForGood)
{
    ProgressWindow &w = open();
    // Pausing first shows that a confirmed stop also clears the pause request.
    QTest::mouseClick(w.pauseButton(), Qt::LeftButton);
    answers = {true};
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    EXPECT_EQ(state.stopRequested.load(), 1);
    EXPECT_EQ(state.quitRequested.load(), 0); // back to the main window after the batch
    EXPECT_EQ(state.pauseRequested.load(), 0);
    EXPECT_EQ(state.stopQuestionOpen.load(), 0);
    for (QPushButton *button : {w.skipButton(), w.pauseButton(), w.stopButton()})
        EXPECT_FALSE(button->isEnabled());

    // Afterwards nothing asks again or changes a flag: stop, pause, Escape, the close box.
    answers = {true, true};
    w.requestStop();
    w.togglePause();
    QTest::keyClick(&w, Qt::Key_Escape);
    w.close();
    QApplication::processEvents();
    // Only the first stop asked a question. The four attempts after it added none.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(state.pauseRequested.load(), 0);
    EXPECT_EQ(state.quitRequested.load(), 0);
    EXPECT_TRUE(w.isVisible());
}

// Closing the window asks to stop the batch, as the stop button does; the program stays.
TEST_F(ProgressWindowTest, ClosingAsksWhetherToStopTheBatch)
{
    struct Case
    {
        const char *name;
        std::function<void(ProgressWindow &)> close;
        bool answer;
    };
    // Escape on the window, Escape on a child button and the close box all take the same path. The
    // yes cases check that the stop is recorded.
    const Case cases[] = {
        {"Escape, no", [](ProgressWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"close box, no", [](ProgressWindow &w) { w.close(); }, false},
        {"Escape on a button, yes", [](ProgressWindow &w) { QTest::keyClick(w.pauseButton(), Qt::Key_Escape); }, true},
        {"close box, yes", [](ProgressWindow &w) { w.close(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared across cases, so the state and the records are cleared here, and
        // open() replaces the previous case's window.
        state.reset();
        questions.clear();
        questionWhileAsking.clear();
        ProgressWindow &w = open();
        answers = {c.answer};
        c.close(w);
        // Lets queued close and key events be handled before the checks.
        QApplication::processEvents();
        EXPECT_EQ(questions,
                  QStringList{QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::StopBatchQuestion)});
        EXPECT_EQ(questionWhileAsking, QList<int>{1});
        EXPECT_EQ(state.stopQuestionOpen.load(), 0);
        EXPECT_EQ(state.stopRequested.load(), c.answer ? 1 : 0);
        EXPECT_EQ(state.quitRequested.load(), 0);
        // The stop button is disabled only once the stop is confirmed.
        EXPECT_EQ(w.stopButton()->isEnabled(), !c.answer);
        EXPECT_TRUE(w.isVisible()); // the window goes only when the batch is over
    }
}

TEST_F(ProgressWindowTest, ShutdownBoxIsCheckedOnlyAfterYes)
{
    ProgressWindow &w = open();
    answers = {false};
    w.shutdownBox()->click();
    // The question's text is the checkbox caption with "?" appended.
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("T%1|T%2?").arg(TextId::QuestionTitle).arg(TextId::ShutDownOption)});
    EXPECT_FALSE(w.shutdownBox()->isChecked());
    EXPECT_EQ(state.shutdownWhenDone.load(), 0);

    answers = {true};
    w.shutdownBox()->click();
    EXPECT_TRUE(w.shutdownBox()->isChecked());
    EXPECT_EQ(state.shutdownWhenDone.load(), 1);

    // Unchecking needs no question.
    w.shutdownBox()->click();
    EXPECT_FALSE(w.shutdownBox()->isChecked());
    EXPECT_EQ(state.shutdownWhenDone.load(), 0);
    // Two questions in all, both from checking the box. Unchecking asked none.
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(ProgressWindowTest, SkipRequestsOnceAndRestsBriefly)
{
    ProgressWindow &w = open();
    QTest::mouseClick(w.skipButton(), Qt::LeftButton);
    EXPECT_EQ(state.skipRequested.load(), 1);
    EXPECT_FALSE(w.skipButton()->isEnabled());
    // The skip button comes back on its own within 2 s. qWaitFor processes events while it polls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.skipButton()->isEnabled(); }, 2000));
}

TEST_F(ProgressWindowTest, OnlyTheWidthChanges)
{
    ProgressWindow &w = open(ProgressWindow::Variant::Banner);
    const int height = w.height();
    // Equal minimum and maximum heights fix the height, so the extra 200 px requested below are
    // dropped.
    EXPECT_EQ(w.minimumHeight(), w.maximumHeight());
    EXPECT_GE(w.minimumWidth(), 360);
    w.resize(w.width() + 300, height + 200);
    QApplication::processEvents();
    EXPECT_EQ(w.height(), height);

    // Bars keep their margins, buttons keep their share of the width, the banner stays centred
    // at its own size.
    const int rightMargin = w.width() - w.fileBar()->geometry().right();
    EXPECT_EQ(w.width() - w.overallBar()->geometry().right(), rightMargin);
    // After widening by 300 px the file bar must be wider than 570 px, which shows that the bars
    // take up the added width.
    EXPECT_GT(w.fileBar()->width(), 320 + 250);
    EXPECT_GT(w.stopButton()->x(), w.width() / 2);
    EXPECT_GT(w.stopButton()->geometry().right(), w.width() - 40);
    EXPECT_EQ(w.bannerLabel()->size(), QSize(340, 60));
    // The tolerance is 1 px because halving an odd width rounds.
    EXPECT_LE(std::abs(w.bannerLabel()->geometry().center().x() - w.width() / 2), 1);
    for (QWidget *a : {static_cast<QWidget *>(w.skipButton()), static_cast<QWidget *>(w.pauseButton())}) {
        // Skip and pause end no further right than pause's right edge, and neither overlaps stop.
        EXPECT_LT(a->geometry().right(), w.pauseButton()->geometry().right() + 1);
        EXPECT_FALSE(a->geometry().intersects(w.stopButton()->geometry()));
    }
}

TEST_F(ProgressWindowTest, FilesInWorkGetALineEachBetweenTheFrames)
{
    ProgressWindow &w = open(ProgressWindow::Variant::Banner);
    const int height = w.height();
    const int overallTop = w.overallBar()->y();
    const int stopTop = w.stopButton()->y();

    // Each entry pairs a file name with its percentage and is shown on a line of its own.
    w.setFilesInWork({{"one.mp3", 40}, {"two.mp3", 7}, {"three.mp3", 100}});
    QApplication::processEvents();
    ASSERT_EQ(w.fileLineCount(), 3);
    EXPECT_EQ(w.fileLineName(1)->fullText(), "two.mp3");
    EXPECT_EQ(w.fileLineBar(0)->value(), 40);
    EXPECT_EQ(w.fileLineBar(2)->value(), 100);
    // The window grows by the lines, which lie below the file's frame and above what moved down.
    const int grown = w.height() - height;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(w.minimumHeight(), w.maximumHeight());
    // Everything below the lines moves down by exactly the amount the window grew.
    EXPECT_EQ(w.overallBar()->y(), overallTop + grown);
    EXPECT_EQ(w.stopButton()->y(), stopTop + grown);
    EXPECT_GT(w.fileLineName(0)->y(), w.fileBar()->geometry().bottom());
    EXPECT_LT(w.fileLineBar(2)->geometry().bottom(), w.overallBar()->y());
    EXPECT_LE(w.bannerLabel()->geometry().bottom(), w.height());

    // Back to one file in work: the lines go and the window has its own height again.
    w.setFilesInWork({});
    QApplication::processEvents();
    EXPECT_EQ(w.fileLineCount(), 0);
    EXPECT_EQ(w.height(), height);
    EXPECT_EQ(w.overallBar()->y(), overallTop);
    // finish() stores the height without file lines, since the lines were removed first.
    w.finish();
    EXPECT_EQ(options.progressHeight, height);
}

TEST_F(ProgressWindowTest, LongTextsWidenTheSmallestWindow)
{
    // Set before open(), so the window's minimum width is computed from this long caption.
    texts.entries[TextId::FilesLeftCaption] = QStringLiteral("A caption far longer than its hundred pixels of room");
    ProgressWindow &w = open();
    EXPECT_GT(w.minimumWidth(), 360);
    w.resize(w.minimumWidth(), w.height());
    QApplication::processEvents();
    const QLabel *caption = nullptr;
    for (QLabel *label : w.findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("A caption")))
            caption = label;
    }
    ASSERT_NE(caption, nullptr);
    // At the minimum width the caption has room for its whole text.
    EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
}

TEST_F(ProgressWindowTest, PlacementComesFromTheOptionsAndGoesBack)
{
    options.progressX = 40;
    options.progressY = 50;
    options.progressWidth = 500;
    ProgressWindow &w = open();
    EXPECT_EQ(w.pos(), QPoint(40, 50));
    EXPECT_EQ(w.width(), 500);
    w.move(70, 80);
    w.resize(620, w.height());
    QApplication::processEvents();
    // finish() hides the window and writes its position, width and height back into the options.
    w.finish();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(options.progressX, 70);
    EXPECT_EQ(options.progressY, 80);
    EXPECT_EQ(options.progressWidth, 620);
    EXPECT_EQ(options.progressHeight, w.height());
    EXPECT_TRUE(ValidProgramOptions(options));
    EXPECT_TRUE(questions.isEmpty()); // the batch's end closes without a question
}

TEST_F(ProgressWindowTest, PlacementOffEveryScreenIsBroughtBack)
{
    // A position far beyond every screen. open() must move the window so that its centre lies
    // within some screen's available area.
    options.progressX = 30000;
    options.progressY = 30000;
    ProgressWindow &w = open();
    bool visible = false;
    for (QScreen *screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().contains(w.geometry().center());
    EXPECT_TRUE(visible);
}

TEST_F(ProgressWindowTest, ShowsWhatTheReporterWrites)
{
    ProgressWindow &w = open();
    // Before any report, the fields show "-", "0" and "9:59:59" and the title is empty.
    EXPECT_EQ(w.fileNameField()->fullText(), "-");
    EXPECT_EQ(w.folderField()->fullText(), "-");
    EXPECT_EQ(w.filesLeftField()->text(), "0");
    EXPECT_EQ(w.timeLeftField()->text(), "9:59:59");
    EXPECT_TRUE(w.windowTitle().isEmpty());

    // The reporter doubles ampersands for mnemonic labels; these show each one once.
    w.setFileName(QStringLiteral("Rock && Roll.mp3"));
    w.setFolder(QStringLiteral("/music/A &&&& B/"));
    w.setFilesLeft(QStringLiteral("7"));
    w.setTimeLeft(QStringLiteral("01:02:03"));
    w.setFileBar(42);
    w.setOverallBar(140);
    w.setTitle(QStringLiteral("12.50% - Sonivex"));
    EXPECT_EQ(w.fileNameField()->text(), "Rock & Roll.mp3");
    // Each doubled pair collapses to one, so "&&&&" becomes "&&".
    EXPECT_EQ(w.folderField()->text(), "/music/A && B/");
    EXPECT_EQ(w.filesLeftField()->text(), "7");
    EXPECT_EQ(w.timeLeftField()->text(), "01:02:03");
    EXPECT_EQ(w.fileBar()->value(), 42);
    // A value of 140 shows as 100, the top of the bar.
    EXPECT_EQ(w.overallBar()->value(), 100);
    EXPECT_EQ(w.windowTitle(), "12.50% - Sonivex");

    // A name too long for the field is shortened and readable in full as the tooltip.
    const QString longName = QString(200, QLatin1Char('n')) + QStringLiteral(".mp3");
    w.setFileName(longName);
    EXPECT_NE(w.fileNameField()->text(), longName);
    EXPECT_TRUE(w.fileNameField()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(w.fileNameField()->toolTip(), longName);
}

TEST_F(ProgressWindowTest, LinkControlsOpenTheirPages)
{
    ProgressWindow &text = open(ProgressWindow::Variant::Text);
    ASSERT_NE(text.linkButton(), nullptr);
    EXPECT_EQ(text.bannerLabel(), nullptr);
    EXPECT_EQ(text.linkButton()->toolTip(), QStringLiteral("T%1").arg(TextId::OpensWebPageTip));
    EXPECT_EQ(text.offerText()->text(), QStringLiteral("T%1").arg(TextId::WebsiteNotice));
    QTest::mouseClick(text.linkButton(), Qt::LeftButton);
    EXPECT_EQ(pages, QList<int>{4});

    pages.clear();
    // The banner variant has a banner label and no link button.
    ProgressWindow &banner = open(ProgressWindow::Variant::Banner);
    ASSERT_NE(banner.bannerLabel(), nullptr);
    EXPECT_EQ(banner.linkButton(), nullptr);
    EXPECT_EQ(banner.bannerLabel()->toolTip(), QStringLiteral("T%1").arg(TextId::OpensWebPageTip));
    // The right click opens nothing. Only the left click adds page 2.
    QTest::mouseClick(banner.bannerLabel(), Qt::RightButton);
    QTest::mouseClick(banner.bannerLabel(), Qt::LeftButton);
    EXPECT_EQ(pages, QList<int>{2});
}

// Every language's captions, buttons and texts fit in full into the narrowest window.
TEST(ProgressWindowLanguages, EveryTextFitsAtTheSmallestWidth)
{
    const InfoTable info = placeholderInfo();
    // Loads each language's real texts. A return value of 1 from LoadTextTable counts as success.
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        TextTable texts;
        ASSERT_EQ(LoadTextTable(language, texts), 1);
        for (auto variant : {ProgressWindow::Variant::Text, ProgressWindow::Variant::Banner}) {
            SCOPED_TRACE(testing::Message() << "language " << language << " variant " << int(variant));
            ProgramOptions options = DefaultProgramOptions(QSize(1280, 1024));
            // Requesting 360 px makes the window settle at its minimum width, which is checked
            // below.
            options.progressWidth = 360;
            BatchState state;
            QImage banner(340, 60, QImage::Format_ARGB32_Premultiplied);
            ProgressWindow w({texts, info, language, options, state}, variant, banner, 0);
            w.open();
            w.togglePause(); // the longer caption of the pause button, in some languages
            QApplication::processEvents();
            ASSERT_EQ(w.width(), w.minimumWidth());
            for (QLabel *label : w.findChildren<QLabel *>()) {
                // Elided labels may shorten their text and picture labels have no text to fit, so
                // both are skipped.
                if (qobject_cast<ElidedLabel *>(label) || label->pixmap().isNull() == false)
                    continue;
                // A wrapped label fits when its height for the current width is no more than its
                // actual height. Every other label must be at least as wide as its text.
                if (label->wordWrap())
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
                else
                    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                        << label->text().toStdString();
            }
            for (QAbstractButton *button : w.findChildren<QAbstractButton *>())
                EXPECT_GE(button->width() + 2, button->sizeHint().width()) << button->text().toStdString();
            // The link control, whether banner or button, lies within the window's width.
            EXPECT_LE(w.linkControl()->geometry().right(), w.width());
            EXPECT_GE(w.linkControl()->x(), 0);
        }
    }
}

TEST(ProgressWindowVariant, BannerThreeTimesInFourWhenThereIsOne)
{
    // Seed 7 makes the draws repeatable. 4000 draws at three in four should give about 3000, and
    // anything between 2800 and 3200 is accepted.
    RandomSource random(7);
    int banners = 0;
    for (int i = 0; i < 4000; ++i)
        banners += ProgressWindow::chooseVariant(random, true) == ProgressWindow::Variant::Banner ? 1 : 0;
    EXPECT_GT(banners, 2800);
    EXPECT_LT(banners, 3200);
    // Without a banner, the text variant is chosen every time.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ProgressWindow::chooseVariant(random, false), ProgressWindow::Variant::Text);
}

TEST(Chance, EdgesAreCertain)
{
    RandomSource random(1);
    // Over 1000 tries, probabilities of 1 or more always succeed and probabilities of 0 or less
    // never do.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(random.chance(1.0));
        EXPECT_TRUE(random.chance(2.0));
        EXPECT_FALSE(random.chance(0.0));
        EXPECT_FALSE(random.chance(-1.0));
    }
}

TEST(HoverTracker, ReportsEnteringAndLeavingOnceAndTestsAtMostEvery75Ms)
{
    HoverTracker tracker;
    // The area runs from x 10 to 350 and from y 288 to 348, with both ends included.
    const QRect area(10, 288, 340, 60);
    EXPECT_EQ(tracker.track({5, 5}, area, 1000), HoverTracker::Outside);
    EXPECT_EQ(tracker.track({100, 300}, area, 1100), HoverTracker::Entered);
    // Within 75 ms the previous answer stands, even though the mouse has left.
    EXPECT_EQ(tracker.track({5, 5}, area, 1150), HoverTracker::Inside);
    // At 1175, 75 ms after the test at 1100, the tracker tests again and reports leaving. The call
    // at 1150 did not restart the interval.
    EXPECT_EQ(tracker.track({5, 5}, area, 1175), HoverTracker::Left);
    // At 1180, only 5 ms later, the previous answer stands, and it is now outside.
    EXPECT_EQ(tracker.track({5, 5}, area, 1180), HoverTracker::Outside);
    // Edges count as inside, on every side.
    EXPECT_EQ(tracker.track({10, 288}, area, 1300), HoverTracker::Entered);
    // 350 and 348 are x+width and y+height, which still count as inside. 351 is past the right
    // edge.
    EXPECT_EQ(tracker.track({350, 348}, area, 1400), HoverTracker::Inside);
    EXPECT_EQ(tracker.track({351, 348}, area, 1500), HoverTracker::Left);
}

TEST(HoverTracker, DefaultAreaSpansTheWindowLessItsMargins)
{
    // With the second argument zero, the area spans the width less 10 px on each side: 400 gives x
    // 10 and width 380. The y and height come from the third and fifth arguments.
    EXPECT_EQ(HoverTracker::defaultArea(400, 0, 5, 80, 20), QRect(10, 5, 380, 20));
    // A zero fourth argument falls back in the same way.
    EXPECT_EQ(HoverTracker::defaultArea(400, 30, 5, 0, 20), QRect(10, 5, 380, 20));
    // When both are given, x 30 and width 80 are used as they stand.
    EXPECT_EQ(HoverTracker::defaultArea(400, 30, 5, 80, 20), QRect(30, 5, 80, 20));
}

} // namespace
