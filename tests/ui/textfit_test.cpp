// Every language's texts fit their controls in every window, at the windows' smallest sizes and
// with a larger desktop font.
#include "batch/batchresult.h"
#include "batch/batchstate.h"
#include "batch/batchui.h"
#include "joblist/joblist.h"
#include "settings/presets.h"
#include "settings/programoptions.h"
#include "ui/elidedlabel.h"
#include "ui/encoderoptionsdialog.h"
#include "ui/helptexts.h"
#include "ui/informationwindow.h"
#include "ui/joblistview.h"
#include "ui/mainwindow.h"
#include "ui/overwritedialog.h"
#include "ui/presetmanager.h"
#include "ui/progresswindow.h"
#include "ui/resultswindow.h"
#include "ui/settingspanel.h"
#include "ui/textnotice.h"
#include "ui/uiscale.h"

#include "mainwindowfixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString plain(QString text)
{
    // A single "&" marks the mnemonic and is not drawn; "&&" draws one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A control inside a scrolling area may lie beyond the area's edge: it is scrolled, not cut.
bool scrolled(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget()); area && area->viewport() == w)
            return true;
    }
    return false;
}

// What is cut in `window`, as "kind 'text' (needed > given)": labels, buttons, check boxes and
// option buttons whose text is wider than the control (a wrapped label: taller), frame titles
// wider than their frame, column titles wider than their column, and texted controls that reach
// beyond the window.
std::string cutTexts(const QWidget &window)
{
    QStringList cut;
    const auto report = [&](const char *kind, const QString &text, int needed, int given) {
        cut.append(QStringLiteral("%1 '%2' (%3 > %4)").arg(QLatin1String(kind), text).arg(needed).arg(given));
    };
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        if (!child->isVisibleTo(&window) || child->isWindow())
            continue;
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(child); label && !qobject_cast<const ElidedLabel *>(child)) {
            text = label->text();
            if (text.isEmpty())
                continue;
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (label->height() < needed)
                    report("wrapped label", text, needed, label->height());
            } else if (label->width() < label->sizeHint().width()) {
                report("label", text, label->sizeHint().width(), label->width());
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(child)) {
            text = plain(button->text());
            if (text.isEmpty())
                continue;
            // A push button draws its text on a bevel that it may also shrink: the text counts.
            const int needed = qobject_cast<const QPushButton *>(child)
                                   ? child->fontMetrics().horizontalAdvance(text) + 6
                                   : child->sizeHint().width();
            if (child->width() < needed)
                report("button", text, needed, child->width());
        } else if (const auto *group = qobject_cast<const QGroupBox *>(child)) {
            text = plain(group->title());
            const int needed = group->fontMetrics().horizontalAdvance(text) + 8;
            if (!text.isEmpty() && group->width() < needed)
                report("frame", text, needed, group->width());
        } else if (const auto *header = qobject_cast<const QHeaderView *>(child)) {
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section) || !header->model())
                    continue;
                const QString title = header->model()->headerData(section, header->orientation()).toString();
                // The title's text with the header's margins; the job list's own test also
                // keeps room for the sort arrow.
                const int needed = header->fontMetrics().horizontalAdvance(title)
                                   + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                if (!title.isEmpty() && header->sectionSize(section) > 0 && header->sectionSize(section) < needed)
                    report("column", title, needed, header->sectionSize(section));
            }
            continue;
        } else {
            continue;
        }
        const QRect inWindow(child->mapTo(&window, QPoint(0, 0)), child->size());
        if (!window.rect().contains(inWindow) && !scrolled(child, &window))
            report("outside the window", text, inWindow.right(), window.width());
    }
    return cut.join(QStringLiteral("; ")).toStdString();
}

// Shows `window` at its smallest size, lets it lay itself out, and returns what is cut.
std::string cutAtSmallest(QWidget &window)
{
    window.show();
    QApplication::processEvents();
    window.resize(window.minimumSize().expandedTo(window.minimumSizeHint()));
    QApplication::processEvents();
    return cutTexts(window);
}

class TextFit : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_font = QApplication::font();
        if (GetParam() > 0) {
            QFont large = m_font;
            large.setPointSizeF(m_font.pointSizeF() * 1.5);
            QApplication::setFont(large);
        }
        ASSERT_EQ(LoadInfoTable(info), 1);
    }
    void TearDown() override { QApplication::setFont(m_font); }

    // Runs `check` with each language's texts.
    void forEachLanguage(const std::function<void(const TextTable &, int)> &check)
    {
        for (int language = 0; language < TextTable::LanguageCount; ++language) {
            TextTable texts;
            ASSERT_EQ(LoadTextTable(language, texts), 1) << language;
            SCOPED_TRACE(testing::Message() << "language " << language << (GetParam() > 0 ? ", large font" : ""));
            check(texts, language);
        }
    }

    InfoTable info;
    QFont m_font;
};

TEST_P(TextFit, MainWindowAndItsSettingsArea)
{
    forEachLanguage([&](const TextTable &texts, int language) {
        SettingsPanel panel(texts);
        EXPECT_EQ(cutAtSmallest(panel), "") << "settings area";

        MainWindowFixture f(language);
        f.texts.entries = texts.entries;
        for (int column = 2; column < ProgramOptions::ColumnCount; ++column)
            f.options.columnVisible[size_t(column)] = 1;
        MainWindowContext context{f.texts, info, language, f.jobList, f.options, f.settings, f.presets, nullptr, {}};
        MainWindow window(context, f.host);
        window.writeSettingsPanel();
        window.applyProgramOptions();
        EXPECT_EQ(cutAtSmallest(window), "") << "main window";
        // The status bar shows the busy notice and a count whole at the window's smallest size.
        window.setAddingState(true);
        QApplication::processEvents();
        for (int field : {0, 1}) {
            const QLabel *label = window.statusField(field);
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << "status field " << field;
        }
        // The settings area lies below the list, inside the window, without overlapping it.
        const QRect list(window.listView()->mapTo(&window, QPoint(0, 0)), window.listView()->size());
        const QWidget *panelInWindow = window.settingsPanel();
        const QRect settings(panelInWindow->mapTo(&window, QPoint(0, 0)), panelInWindow->size());
        EXPECT_LE(list.bottom(), settings.top());
        EXPECT_LE(settings.bottom(), window.statusBar()->geometry().top());
    });
}

TEST_P(TextFit, Dialogs)
{
    forEachLanguage([&](const TextTable &texts, int language) {
        EncoderSettings settings;
        EncoderOptionsDialog options(texts, settings);
        EXPECT_EQ(cutAtSmallest(options), "") << "encoder options";

        QTemporaryDir folder;
        const PresetDefaults defaults = PresetDefaults::fromTexts(texts, folder.path() + QStringLiteral("/"));
        PresetStore store;
        for (int n = 0; n < BuiltInPresetCount; ++n)
            store.presets.append(BuiltInPreset(n, defaults));
        store.startPreset = 1;
        DialogPresetQuestions questions;
        PresetManager manager({texts, store, settings, folder.filePath(QStringLiteral("Presets")),
                               SettingsFileHeader{QStringLiteral("ABC"), 2.53f}, defaults, {}, {}, {}},
                              questions);
        EXPECT_EQ(cutAtSmallest(manager), "") << "preset manager";
        // Every built-in preset's name is whole in the list at the desktop font (a larger font
        // may need more than the two thirds of the test screen the dialog may take: the row's
        // tooltip shows the rest).
        for (int row = 0; GetParam() == 0 && row < manager.list()->count(); ++row)
            EXPECT_EQ(manager.rowToolTip(row).toStdString(), "") << "preset row " << row;

        OverwriteDialog question(MakeOverwriteRequest(texts, folder.filePath(QStringLiteral("Music/a song.mp3"))));
        EXPECT_EQ(cutAtSmallest(question), "") << "overwrite question";

        InformationWindow information(texts, info);
        EXPECT_EQ(cutAtSmallest(information), "") << "information";

        for (int number : {62, 63, 64, 65, 66, 67, 68, 69, 70, 74}) {
            const TextNotice notice = BuildHelpNotice(texts, info, language, number);
            TextNoticeWindow help(notice);
            // A help window opens no taller than its designed text height; the rest scrolls.
            if (notice.resizable == 1) {
                EXPECT_LE(help.textArea()->height(), Scaled(notice.textHeight, UiScale(help.font())))
                    << "help " << number;
            }
            EXPECT_EQ(cutAtSmallest(help), "") << "help " << number;
        }
    });
}

TEST_P(TextFit, BatchWindows)
{
    forEachLanguage([&](const TextTable &texts, int language) {
        ProgramOptions options = DefaultProgramOptions(QSize(1280, 1024));
        BatchState state;
        ProgressWindow progress({texts, info, language, options, state}, ProgressWindow::Variant::Text);
        EXPECT_EQ(cutAtSmallest(progress), "") << "progress";

        JobList jobs;
        ResultList results;
        for (int i = 0; i < 3; ++i) {
            FileEntry entry;
            entry.path = QStringLiteral("/music/%1.mp3").arg(i);
            entry.fileName = QStringLiteral("%1.mp3").arg(i);
            entry.folder = QStringLiteral("/music/");
            entry.size = 4'000'000;
            FileResult result;
            result.id = jobs.append(entry);
            result.status = i == 2 ? FileStatus::EncodingFailed : FileStatus::Done;
            result.outputSize = 1'000'000;
            results.append(result);
        }
        ResultsContext context(texts, results, jobs, options);
        context.totalFiles = 3;
        ResultsWindow window(context);
        EXPECT_EQ(cutAtSmallest(window), "") << "results";
    });
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextFit, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? std::string("DesktopFont") : std::string("LargeFont");
                         });

// Every shown column of the job list shows its whole title, with room for the sort arrow, in
// every language: at the default layout, after a column was shown again, and when the window is
// wider than its columns (they share the room and none gets narrower).
TEST(TextFitColumns, ColumnTitlesInEveryLanguage)
{
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        TextTable texts;
        ASSERT_EQ(LoadTextTable(language, texts), 1) << language;
        MainWindowFixture f(language);
        f.texts.entries = texts.entries;
        MainWindowContext context{f.texts, f.info, language, f.jobList, f.options, f.settings, f.presets, nullptr, {}};
        MainWindow window(context, f.host);
        window.writeSettingsPanel();
        window.applyProgramOptions();
        window.show();
        window.dispatch(101 + 5); // the album column, hidden by default, shown again
        QHeaderView *header = window.listView()->horizontalHeader();
        const auto cutTitles = [&] {
            QStringList cut;
            for (int column = 2; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                const int needed = header->sectionSizeHint(column);
                if (header->sectionSize(column) < needed)
                    cut << QStringLiteral("%1 (%2 > %3)")
                               .arg(header->model()->headerData(column, Qt::Horizontal).toString())
                               .arg(needed)
                               .arg(header->sectionSize(column));
            }
            return cut.join(QStringLiteral("; ")).toStdString();
        };
        EXPECT_EQ(cutTitles(), "") << "language " << language;

        QList<int> narrow;
        for (int column = 0; column < header->count(); ++column)
            narrow << header->sectionSize(column);
        window.resize(window.width() + 600, window.height());
        QApplication::processEvents();
        EXPECT_EQ(cutTitles(), "") << "wide window, language " << language;
        int shownWidth = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            EXPECT_GE(header->sectionSize(column), narrow[column]) << "column " << column;
            shownWidth += header->sectionSize(column);
        }
        // The text columns took the extra room: no empty band is left at the right.
        EXPECT_GE(shownWidth, window.listView()->viewport()->width() - 1) << "language " << language;
        EXPECT_GE(shownWidth, header->length());
    }
}

// The bitrate and channel mode names are the chosen language's, in the settings area and help.
TEST(TextFitColumns, ModeNamesFollowTheLanguage)
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries.append(QStringLiteral("T%1").arg(i));
    SettingsPanel panel(texts);
    ASSERT_EQ(panel.modeCombo->count(), 3);
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(panel.modeCombo->itemText(mode), QStringLiteral("T%1").arg(TextId::FirstBitrateModeName + mode));
    ASSERT_EQ(panel.channelCombo->count(), 4);
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(panel.channelCombo->itemText(mode), QStringLiteral("T%1").arg(TextId::FirstChannelModeName + mode));
    InfoTable info;
    for (int i = 0; i < InfoTable::EntryCount; ++i)
        info.entries.append(QStringLiteral("I%1").arg(i));
    const QString help = BuildHelpNotice(texts, info, 2, 63).text;
    EXPECT_TRUE(
        help.contains(QStringLiteral("- T%1: T%2").arg(TextId::FirstBitrateModeName).arg(TextId::ModesHelpConstant)));
    EXPECT_TRUE(help.contains(
        QStringLiteral("- T%1: T%2").arg(TextId::FirstChannelModeName + 3).arg(TextId::ModesHelpDualChannel)));

    // German has its own names.
    TextTable german;
    ASSERT_EQ(LoadTextTable(0, german), 1);
    EXPECT_NE(BitrateModeName(german, 0), QStringLiteral("Constant"));
    EXPECT_NE(ChannelModeName(german, 3), QStringLiteral("Dual Channel"));
}

} // namespace
