// The main window's estimate of the checked files' size after a batch follows the check marks,
// the bitrate shown and the skip option of the encoder options.
#include "batch/batchplan.h"
#include "mainwindowfixture.h"
#include "ui/elidedlabel.h"
#include "ui/encoderoptionsdialog.h"
#include "ui/settingspanel.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A 100-second song at `kbps`, without tags.
void addSong(MainWindowFixture &f, const QString &name, int kbps)
{
    FileEntry entry;
    entry.path = f.folder.filePath(name);
    entry.fileName = name;
    entry.size = qint64(kbps) * 1000 / 8 * 100;
    entry.averageKbps = kbps;
    entry.seconds = 100;
    entry.id = f.jobList.append(entry);
    QStringList columns(14);
    columns[1] = QString::number(entry.id);
    columns[2] = entry.path;
    for (const QString &column : columns)
        entry.rowText += column + QLatin1Char('\n');
    f.window->appendEntry(entry, true);
}

QString shownEstimate(MainWindowFixture &f)
{
    QApplication::processEvents();
    return f.window->estimateField()->fullText();
}

TEST(EstimateStatus, FollowsTheCheckedFilesAndTheSettings)
{
    MainWindowFixture f;
    f.texts.entries[TextId::SavingEstimate] = QStringLiteral("%1 checked: %2 MB after, %3 MB saved");
    EXPECT_EQ(shownEstimate(f), QString()) << "nothing checked, nothing estimated";

    addSong(f, "a.mp3", 256); // 3.05 MB
    addSong(f, "b.mp3", 256);
    // The built-in preset: 130 kbps average, so 1.55 MB each.
    EXPECT_EQ(shownEstimate(f), "2 checked: 3.10 MB after, 3.00 MB saved");

    f.window->rows().setChecked(1, false);
    EXPECT_EQ(shownEstimate(f), "1 checked: 1.55 MB after, 1.50 MB saved");

    // A 96 kbps file is left out and counts at its own size.
    addSong(f, "quiet.mp3", 96);
    EXPECT_EQ(shownEstimate(f), "2 checked: 2.69 MB after, 1.50 MB saved");

    // The bitrate shown, not yet read into the settings, is what counts: 128 kbps constant.
    SettingsPanel *panel = f.window->settingsPanel();
    panel->modeCombo->setCurrentIndex(0);
    panel->levelCombo->setCurrentIndex(11);
    EXPECT_EQ(shownEstimate(f), "2 checked: 2.67 MB after, 1.53 MB saved");

    // Without the skip option the 96 kbps file is encoded too, and grows.
    uitest::onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<EncoderOptionsDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        EXPECT_TRUE(dialog->skipSmallerBox->isChecked());
        dialog->skipSmallerBox->click();
        dialog->okButton->click();
    });
    f.window->dispatch(32);
    EXPECT_EQ(f.settings.skipSmaller, 0);
    EXPECT_EQ(shownEstimate(f), "2 checked: 3.05 MB after, 1.14 MB saved");
}

} // namespace
