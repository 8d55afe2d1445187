// Every language's texts fit their controls at the windows' smallest sizes.
#include "joblist/joblist.h"
#include "settings/presets.h"
#include "ui/encoderoptionsdialog.h"
#include "ui/mainwindow.h"
#include "ui/joblistview.h"
#include "ui/settingspanel.h"

#include "mainwindowfixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

// Labels and buttons whose text is wider than the control, as "text (needed > given)".
std::string cutTexts(const QWidget &window)
{
    QStringList cut;
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(child))
            text = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(child))
            text = button->text();
        if (text.isEmpty() || !child->isVisibleTo(&window))
            continue;
        // A push button draws its text on a bevel that it may also shrink: the text itself counts.
        const int needed = qobject_cast<const QPushButton *>(child)
                               ? child->fontMetrics().horizontalAdvance(text) + 6
                               : child->sizeHint().width();
        if (child->width() < needed)
            cut.append(QStringLiteral("%1 (%2 > %3)").arg(text).arg(needed).arg(child->width()));
    }
    return cut.join(QStringLiteral("; ")).toStdString();
}

TEST(TextFit, SettingsAreaOptionsDialogAndStatusBarInEveryLanguage)
{
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        TextTable texts;
        ASSERT_EQ(LoadTextTable(language, texts), 1) << language;

        SettingsPanel panel(texts);
        panel.resize(panel.baseSize());
        panel.show();
        EXPECT_EQ(cutTexts(panel), "") << "settings area, language " << language;

        EncoderSettings settings;
        EncoderOptionsDialog dialog(texts, settings);
        dialog.resize(dialog.minimumSize());
        dialog.show();
        EXPECT_EQ(cutTexts(dialog), "") << "encoder options, language " << language;

        // The status bar shows the busy notice and a count whole at the window's smallest size.
        MainWindowFixture f(language);
        f.texts.entries = texts.entries;
        MainWindowContext context{f.texts, f.info, language, f.jobList, f.options, f.settings, f.presets, nullptr, {}};
        MainWindow window(context, f.host);
        window.resize(window.minimumSize());
        window.show();
        window.setAddingState(true);
        QApplication::processEvents();
        for (int field : {0, 1}) {
            const QLabel *label = window.statusField(field);
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << "status field " << field << ", language " << language;
        }
    }
}

// Every shown column of the job list shows its whole title, with room for the sort arrow, in
// every language: at the default layout, after a column was shown again, and when the window is
// wider than its columns (they share the room and none gets narrower).
TEST(TextFit, ColumnTitlesInEveryLanguage)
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

} // namespace
