// Every language's texts fit their controls at the windows' smallest sizes.
#include "joblist/joblist.h"
#include "settings/presets.h"
#include "ui/encoderoptionsdialog.h"
#include "ui/mainwindow.h"
#include "ui/settingspanel.h"

#include "mainwindowfixture.h"

#include <QAbstractButton>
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

} // namespace
