/*
 * Drives a results window, built by ResultsFixture over a temporary folder with numbered texts and
 * a recording desktop, through clicks, keys and direct calls, then checks the window's summary
 * texts, the model's cells and colours, the files on disk, and the job list and results it was
 * handed. The ResultsWindowTest helpers find rows through the model by job id, so checks hold
 * whatever order the view sorts into. Restore copies sources back over new files, and Delete moves
 * new files to a trash under a temporary HOME. Closing with the box ticked takes finished entries
 * off the job list and its row model.
 */
#include "batch/batchplan.h"
#include "resultsfixture.h"

#include "joblist/rowmodel.h"
#include "ui/resultsmodel.h"

#include <QCheckBox>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QToolTip>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace resultstest;

namespace {

// One binary megabyte, the unit that the size columns and summary lines print with two decimals.
constexpr qint64 MB = 1048576;

class ResultsWindowTest : public ResultsFixture
{
protected:
    // Replaces the view's selection with the rows of the given ids; an unknown id fails the
    // assertion and ends only this helper, so the test goes on with a partial selection.
    void select(const QList<int> &ids)
    {
        QTreeView *list = window->list();
        list->clearSelection();
        for (int id : ids) {
            const int row = window->model()->rowOfId(id);
            ASSERT_GE(row, 0) << id;
            // Column 1 is used because the id column is hidden; the Rows flag widens the pick to
            // the whole row, as selectedRows() later expects.
            list->selectionModel()->select(window->model()->index(row, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void focus(int id)
    {
        // Moves the current index only, leaving the selection alone, so actions that follow the
        // focused row can be checked apart from selection actions.
        window->list()->setCurrentIndex(window->model()->index(window->model()->rowOfId(id), 1));
    }
    QString cell(int id, int column) const
    {
        // Reads the display text through the model, so the result holds whatever order the view is
        // sorted in.
        return window->model()->index(window->model()->rowOfId(id), column).data().toString();
    }
    QVariant background(int id, int column) const
    {
        // An invalid QVariant here means the cell has no background of its own and shows the
        // view's base colour.
        return window->model()->index(window->model()->rowOfId(id), column).data(Qt::BackgroundRole);
    }
    void showActive()
    {
        // Mouse and key events, and the window's shortcuts, need a shown and active window;
        // without the wait, clicks could go astray.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QList<int> shownIds() const
    {
        QList<int> ids;
        // Walks the model rows in display order, so after a header click this list gives the
        // sorted order.
        for (int row = 0; row < window->model()->rowCount(); ++row)
            ids << window->model()->row(row).id;
        return ids;
    }
};

TEST_F(ResultsWindowTest, SummaryLinesCountTheBatchAndCompareTheFinishedFiles)
{
    // The summary counts results, sources and totals: two results of 2 MB each give "2  (4.00
    // MB)", and totalFiles 4 minus 2 results leaves 2 skipped, with one failure.
    addResult("a.mp3", 2 * MB, MB);
    addResult("b.mp3", 2 * MB, 0, FileStatus::EncodingFailed);
    open(false, 4);
    EXPECT_EQ(window->countText(),
              QStringLiteral("- T%1: 2  (4.00 MB)  T%2: 2  T%3: 1")
                  .arg(TextId::FilesProcessed)
                  .arg(TextId::FilesSkipped)
                  .arg(TextId::FilesFailed));
    // Only the finished file is compared: 2 MB down to 1 MB is -50.00%, and the failed file's 2 MB
    // is left out.
    EXPECT_EQ(window->sizeText(), QStringLiteral("- T%1: 2.00 MB -> 1.00 MB  (-50.00%)").arg(TextId::TotalSize));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("T%1").arg(TextId::ResultsTitle));
}

TEST_F(ResultsWindowTest, EveryFileFailedGivesNothingToCompareGreyRowsAndReportsOnDoubleClick)
{
    const int a = addResult("a.mp3", MB, 0, FileStatus::SourceMissing);
    const int b = addResult("b.mp3", MB, 0, FileStatus::EncodingFailed);
    open();
    // With no finished file the size line falls back to a single text instead of a 0 -> 0
    // comparison.
    EXPECT_EQ(window->sizeText(), QStringLiteral("- T%1").arg(TextId::NothingToCompare));
    for (int id : {a, b}) {
        for (int column = 0; column < ResultsModel::ColumnCount; ++column)
            EXPECT_EQ(background(id, column).value<QColor>(), QColor(209, 209, 209)) << id << " " << column;
        // A failed row has no change text, which is also why it sorts as 0 in the header test.
        EXPECT_EQ(cell(id, ResultsModel::ChangeColumn), "");
    }
    const QModelIndex second = window->model()->index(window->model()->rowOfId(b), 1);
    showActive();
    const QRect rect = window->list()->visualRect(second);
    // The first click selects the row under the pointer, so the double-click then acts on that
    // row.
    QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(window->list()->viewport(), Qt::LeftButton, {}, rect.center());
    // A failed row has no new file to open, so the double-click shows a report notice and
    // desktop.opened stays empty.
    ASSERT_EQ(desktop.notices.size(), 1);
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(desktop.notices.first().endsWith(
        QStringLiteral("\r\nT%1\r\n T%2").arg(TextId::ReportResult).arg(TextId::StatusEncodingFailed)));
    EXPECT_EQ(desktop.noticeRecords.first().title, QStringLiteral("T%1").arg(TextId::FileReportTitle));
    EXPECT_EQ(desktop.noticeRecords.first().ownerWindow, window.get());
}

TEST_F(ResultsWindowTest, ChangeCellIsRedForGrowthGreenForShrinkBlendedBySize)
{
    const int doubled = addResult("doubled.mp3", MB, 2 * MB);
    const int halved = addResult("halved.mp3", 2 * MB, MB);
    const int quarter = addResult("quarter.mp3", 4 * MB, 5 * MB);
    const int same = addResult("same.mp3", MB, MB);
    open();
    // The window's base colour, which ChangeColour blends with and which a 0.00 change shows
    // unchanged.
    const QColor window = this->window->list()->palette().color(QPalette::Base);
    struct Case { int id; const char *text; QColor colour; };
    const Case cases[] = {
        {doubled, "+100.00", ChangeColour(100, window)},
        {halved, "-50.00", ChangeColour(-50, window)},
        {quarter, "+25.00", ChangeColour(25, window)},
        {same, "0.00", window},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cell(c.id, ResultsModel::ChangeColumn), c.text) << c.text;
        EXPECT_EQ(background(c.id, ResultsModel::ChangeColumn).value<QColor>(), c.colour) << c.text;
        // Only the change cell is coloured in a finished row.
        EXPECT_FALSE(background(c.id, ResultsModel::NameColumn).isValid()) << c.text;
        EXPECT_FALSE(background(c.id, ResultsModel::AfterColumn).isValid()) << c.text;
    }
    // Sizes are shown in MB with two decimals: 2 * MB prints as "2.00".
    EXPECT_EQ(cell(halved, ResultsModel::BeforeColumn), "2.00");
    EXPECT_EQ(cell(halved, ResultsModel::AfterColumn), "1.00");
}

// The expected values fit a linear blend from the window colour towards pure red or green by the
// change in percent, capped at 100 and rounded first: 24.6 rounds to 25, so white gives 255*0.75 ≈
// 191; -10 on (40,40,40) gives 40*0.9=36 and 36+25.5 ≈ 62 for green.
TEST(ResultsColours, BlendTheBaseColourWithTheWindowByTheRoundedChange)
{
    const QColor white(255, 255, 255);
    struct Case { double change; QColor window; QColor expected; };
    const Case cases[] = {
        {100, white, QColor(255, 0, 0)},
        {250, white, QColor(255, 0, 0)},      // limited to 100
        {-50, white, QColor(128, 255, 128)},  // half-way between green and white
        {-100, white, QColor(0, 255, 0)},
        {-180, white, QColor(0, 255, 0)},
        {0, white, white},                    // red of strength 0
        {0.4, white, white},                  // rounds to 0
        {24.6, white, QColor(255, 191, 191)}, // rounds to 25
        {-10, QColor(40, 40, 40), QColor(36, 62, 36)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChangeColour(c.change, c.window), c.expected) << c.change;
}

TEST_F(ResultsWindowTest, HeaderClicksSortNamesAsTextAndNumbersAsNumbers)
{
    // Names differ in case, so a case-sensitive text sort would put "A" and "D" before "b" and
    // "c"; the expected order shows names sorted regardless of case.
    const int b = addResult("b.mp3", 100 * MB, 50 * MB);    // -50
    const int a = addResult("A.mp3", 10 * MB, 12 * MB);     // +20, after 12.00
    const int c = addResult("c.mp3", MB, 0, FileStatus::EncodingFailed);
    const int d = addResult("D.mp3", 10 * MB, 9 * MB);      // -10, after 9.00
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QHeaderView *header = window->list()->header();
    // Clicks 5 pixels inside a header section's left edge, mid-height, to hit that section and not
    // the resize handle between sections.
    auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // The id column only carries the job id; it is hidden and does not take part in sorting.
    EXPECT_TRUE(window->list()->isColumnHidden(ResultsModel::IdColumn));
    click(ResultsModel::NameColumn);
    const QList<int> byName = shownIds();
    // A second click on the same header reverses the order.
    click(ResultsModel::NameColumn);
    const QList<int> byNameBack = shownIds();
    click(ResultsModel::ChangeColumn);
    const QList<int> byChange = shownIds();
    click(ResultsModel::AfterColumn);
    const QList<int> byAfter = shownIds();
    EXPECT_EQ(byName, (QList<int>{a, b, c, d}));
    EXPECT_EQ(byNameBack, (QList<int>{d, c, b, a}));
    // A failed row has no change and counts as 0; "+20.00" is a number like the others.
    EXPECT_EQ(byChange, (QList<int>{b, d, c, a}));
    EXPECT_EQ(byAfter, (QList<int>{c, d, a, b})); // 0, 9.00, 12.00, 50.00 (not text order)
    // Sorting on the id column is asked through the model directly; the order from the
    // after-column click stays as it was.
    window->model()->sort(ResultsModel::IdColumn, Qt::DescendingOrder);
    EXPECT_EQ(shownIds(), (QList<int>{c, d, a, b})); // the id column does not sort
}

TEST_F(ResultsWindowTest, RestoreCopiesTheSourceBackOverTheNewFile)
{
    const int done = addResult("a.mp3", 3000, 1000);
    const int failed = addResult("b.mp3", 2000, 0, FileStatus::SameAsSource);
    open();
    // The fixture appended results in order, so index 0 is the result of `done`.
    const QString output = results.at(0).outputPath;
    const QString source = jobs.find(done)->path;
    // A read-only source lets the test show that restore carries permissions across to the copied
    // file.
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1262304000); // 2010-01-01
    {
        QFile touch(source);
        ASSERT_TRUE(touch.open(QIODevice::ReadOnly));
        // An old modification time on the source lets the test show that restore carries file
        // dates across too.
        ASSERT_TRUE(touch.setFileTime(old, QFileDevice::FileModificationTime));
    }
    select({done, failed});
    window->restoreButton()->click();
    // Restore asks once for the whole selection, whatever the number of rows picked.
    EXPECT_EQ(desktop.questions, QStringList{QStringLiteral("T%1").arg(TextId::RestoreSourcesQuestion)});
    EXPECT_TRUE(desktop.informations.isEmpty());
    // After restore the target holds the source's 3000 bytes of 's', not the new file's 1000 bytes
    // of 'o'.
    EXPECT_EQ(testsupport::readFile(output), QByteArray(3000, 's'));
    EXPECT_EQ(QFile::permissions(output) & QFileDevice::WriteOwner, 0); // the source's permissions
    EXPECT_EQ(QFileInfo(output).lastModified(), old);                   // and dates
    EXPECT_EQ(results.at(0).status, FileStatus::Restored);
    EXPECT_EQ(results.at(0).outputSize, 3000);
    // A SameAsSource result has no separate new file, so it keeps its status even though it was
    // selected.
    EXPECT_EQ(results.at(1).status, FileStatus::SameAsSource); // nothing to restore
    EXPECT_EQ(cell(done, ResultsModel::ChangeColumn), "0.00");
    EXPECT_EQ(cell(done, ResultsModel::BeforeColumn), cell(done, ResultsModel::AfterColumn));
    EXPECT_FALSE(background(done, ResultsModel::ChangeColumn).isValid());
    // Only the restored file is compared: 3000 bytes each way rounds to 0.00 MB, and the change is
    // 0.00%.
    EXPECT_EQ(window->sizeText(), QStringLiteral("- T%1: 0.00 MB -> 0.00 MB  (0.00%)").arg(TextId::TotalSize));
    // No temporary copy is left beside the target.
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.mp3"});
}

TEST_F(ResultsWindowTest, RestoreRecreatesAMissingOutputFolder)
{
    const int id = addResult("a.mp3", 3000, 1000);
    open();
    // Removing the whole out folder shows that restore creates the target folder again before
    // copying.
    ASSERT_TRUE(QDir(path("out")).removeRecursively());
    select({id});
    window->restoreButton()->click();
    EXPECT_TRUE(desktop.informations.isEmpty());
    EXPECT_EQ(testsupport::readFile(path("out/a.mp3")), QByteArray(3000, 's'));
    EXPECT_EQ(results.at(0).status, FileStatus::Restored);
}

TEST_F(ResultsWindowTest, RestoreThatFailsLeavesTheNewFileAndTellsOnce)
{
    const int first = addResult("a.mp3", 3000, 1000);
    const int second = addResult("b.mp3", 3000, 1000);
    open();
    // Both sources are deleted, so each copy fails; the single notice shows that the failures are
    // reported once per click, not once per file.
    QFile::remove(jobs.find(first)->path);
    QFile::remove(jobs.find(second)->path);
    select({first, second});
    window->restoreButton()->click();
    EXPECT_EQ(desktop.informations, QStringList{QStringLiteral("T%1").arg(TextId::RestoreFailedNotice)});
    EXPECT_EQ(testsupport::readFile(results.at(0).outputPath), QByteArray(1000, 'o'));
    EXPECT_EQ(results.at(0).status, FileStatus::Done);
    // The row keeps its new size: 1000 of 3000 bytes is -66.67%.
    EXPECT_EQ(cell(first, ResultsModel::ChangeColumn), "-66.67");
}

TEST_F(ResultsWindowTest, RestoreAndDeleteDoNothingWithoutSelectionOrWhenTheAnswerIsNo)
{
    const int id = addResult("a.mp3", 3000, 1000);
    open();
    showActive();
    // Restore and the Delete key with nothing selected must not ask anything.
    window->restoreButton()->click();
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_TRUE(desktop.questions.isEmpty());
    // With the answer no, both buttons ask their question and then change nothing on disk or in
    // the list.
    desktop.answer = false;
    select({id});
    window->restoreButton()->click();
    window->deleteButton()->click();
    EXPECT_EQ(desktop.questions,
              (QStringList{QStringLiteral("T%1").arg(TextId::RestoreSourcesQuestion),
                           QStringLiteral("T%1").arg(TextId::DeleteNewFilesQuestion)}));
    EXPECT_EQ(testsupport::readFile(results.at(0).outputPath), QByteArray(1000, 'o'));
    EXPECT_EQ(results.size(), 1);
}

// Sends files to a trash under a temporary home for the length of a test.
class TemporaryHome
{
public:
    // Points HOME and XDG_DATA_HOME at a folder under the test's temporary directory, so the trash
    // used by Delete lands there and not in the real home.
    explicit TemporaryHome(const QString &home)
        : savedHome(qgetenv("HOME")), savedData(qgetenv("XDG_DATA_HOME")), hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        QDir().mkpath(home + "/.local/share");
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
    }
    // Puts the old values back; XDG_DATA_HOME is unset again when it had not been set before the
    // test.
    ~TemporaryHome()
    {
        qputenv("HOME", savedHome);
        if (hadData)
            qputenv("XDG_DATA_HOME", savedData);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    QByteArray savedHome;
    QByteArray savedData;
    // Tells an unset XDG_DATA_HOME from one set to an empty value, since qgetenv returns empty for
    // both.
    bool hadData;
};

TEST_F(ResultsWindowTest, DeleteSendsNewFilesToTheTrashAndRemovesTheirRows)
{
    TemporaryHome home(path("home"));
    const int done = addResult("a.mp3", 3000, 1000);
    const int gone = addResult("b.mp3", 3000, 1000);
    const int sameAsSource = addResult("c.mp3", 3000, 0, FileStatus::SameAsSource);
    const int kept = addResult("d.mp3", 3000, 1000);
    // The SameAsSource result is changed to name its own source as target, to show that Delete
    // leaves such a file alone.
    FileResult same = results.at(2);
    same.outputPath = jobs.find(sameAsSource)->path; // a failed file's target is its own source
    results.replace(2, same);
    open();
    showActive();
    // The output of `gone` is removed behind the window's back, so its delete has nothing to move.
    QFile::remove(results.at(1).outputPath);
    select({done, gone, sameAsSource});
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(desktop.questions, QStringList{QStringLiteral("T%1").arg(TextId::DeleteNewFilesQuestion)});
    EXPECT_TRUE(desktop.informations.isEmpty());

    // The layout below is the freedesktop trash: the file under files/ and a .trashinfo under
    // info/ with a percent-encoded Path that keeps its slashes, plus a DeletionDate.
    const QString trash = path("home/.local/share/Trash/");
    EXPECT_FALSE(QFile::exists(path("out/a.mp3")));
    EXPECT_EQ(testsupport::readFile(trash + "files/a.mp3"), QByteArray(1000, 'o'));
    const QString info = QString::fromUtf8(testsupport::readFile(trash + "info/a.mp3.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("\nPath=" + QUrl::toPercentEncoding(path("out/a.mp3"), "/"))) << info.toStdString();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.toStdString();

    // The deleted row went; the one removed meanwhile and the failed one stay, the source too.
    EXPECT_EQ(shownIds(), (QList<int>{gone, sameAsSource, kept}));
    // Only the row of the trashed file leaves `results`; the first entry is now `gone`.
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results.at(0).id, gone);
    EXPECT_TRUE(QFile::exists(jobs.find(sameAsSource)->path));
    EXPECT_TRUE(QFile::exists(path("out/d.mp3")));
    // The remaining Done rows gone and kept are 3000 -> 1000 bytes each: 6000 bytes prints as 0.01
    // MB, 2000 as 0.00 MB, and the change is -66.67%.
    EXPECT_EQ(window->sizeText(), QStringLiteral("- T%1: 0.01 MB -> 0.00 MB  (-66.67%)").arg(TextId::TotalSize));
}

TEST_F(ResultsWindowTest, DeleteThatCannotReachTheTrashKeepsTheFileAndTells)
{
    // A trash that is a file cannot take anything; the new file must survive.
    TemporaryHome home(path("home"));
    // A file named Trash stands where the trash folder should go, so moving to the trash must
    // fail.
    testsupport::writeFile(path("home/.local/share/Trash"), "not a folder");
    const int id = addResult("a.mp3", 3000, 1000);
    open();
    select({id});
    window->deleteButton()->click();
    EXPECT_EQ(desktop.informations, QStringList{QStringLiteral("T%1").arg(TextId::DeleteFailedNotice)});
    EXPECT_EQ(testsupport::readFile(path("out/a.mp3")), QByteArray(1000, 'o'));
    EXPECT_EQ(shownIds(), QList<int>{id});
}

TEST_F(ResultsWindowTest, ClosingWithTheBoxTickedRemovesTheFinishedEntriesFromTheJobList)
{
    // Each case closes the modal window another way; only the last leaves the remove box unticked.
    struct Case { const char *name; bool ticked; std::function<void(ResultsWindow &)> close; };
    const Case cases[] = {
        {"ok", true, [](ResultsWindow &w) { w.okButton()->click(); }},
        {"escape", true, [](ResultsWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", true, [](ResultsWindow &w) { w.close(); }},
        {"not ticked", false, [](ResultsWindow &w) { w.okButton()->click(); }},
    };
    for (const Case &c : cases) {
        // Each case starts with no results while the job list keeps growing; name prefixes keep
        // the file names of the cases apart.
        results.clear();
        const QString prefix = QString::fromUtf8(c.name) + " ";
        const int done = addResult(prefix + "a.mp3", 3000, 1000);
        const int restored = addResult(prefix + "b.mp3", 3000, 1000);
        const int failed = addResult(prefix + "c.mp3", 3000, 0, FileStatus::EncodingFailed);
        const int notQueued = addSource(prefix + "d.mp3", 10);
        // A Restored result still counts as finished and is removed like a Done one.
        FileResult r = results.at(1);
        r.status = FileStatus::Restored;
        results.replace(1, r);
        // A row model for the job list with one row per entry; the window is expected to delete
        // rows of removed ids from it.
        RowModel rows({SortKind::None, SortKind::Integer});
        for (int id : {done, restored, failed, notQueued})
            rows.appendRow(id, QString::number(id) + "\n" + QString::number(id) + "\n", true);
        int changes = 0;
        ResultsContext context{texts, results, jobs, options};
        context.desktop = &desktop;
        context.jobRows = &rows;
        context.jobListChanged = [&] { ++changes; };
        ResultsWindow w(context);
        w.removeCheckBox()->setChecked(c.ticked);
        EXPECT_TRUE(w.removeCheckBox()->isChecked() == c.ticked);
        // exec() blocks in a modal loop, so the closing action is queued to run once the window is
        // up.
        uitest::onNextModal([&](QWidget *) { c.close(w); });
        w.exec();
        EXPECT_EQ(jobs.find(done).has_value(), !c.ticked) << c.name;
        EXPECT_EQ(jobs.find(restored).has_value(), !c.ticked) << c.name;
        EXPECT_TRUE(jobs.find(failed).has_value()) << c.name;
        EXPECT_TRUE(jobs.find(notQueued).has_value()) << c.name;
        // With the box ticked only the failed and unqueued rows stay, and the failed one moves
        // from row 2 up to row 0.
        EXPECT_EQ(rows.rowCount(), c.ticked ? 2 : 4) << c.name;
        EXPECT_EQ(rows.rowOf(failed), c.ticked ? 0 : 2) << c.name;
        // jobListChanged is called once per close that removed entries, and not at all when
        // nothing was removed.
        EXPECT_EQ(changes, c.ticked ? 1 : 0) << c.name;
        EXPECT_EQ(results.size(), 3) << c.name; // the records stay for the caller
    }
}

TEST_F(ResultsWindowTest, AKeptSourceIsNoFailureNoNewFileAndLeavesTheList)
{
    // A source its new file would not have made smaller: the result names the source itself.
    const int done = addResult("a.mp3", 2 * MB, MB);
    const int kept = addResult("b.mp3", MB, 0, FileStatus::NotSmaller);
    FileResult result = results.at(1);
    // A NotSmaller result's target is its own source, with the source's size.
    result.outputPath = jobs.find(kept)->path;
    result.outputSize = MB;
    results.replace(1, result);
    const QByteArray source = testsupport::readFile(result.outputPath);
    open(true);
    // Both files count as processed: 2 MB + 1 MB gives 3.00 MB, and nothing counts as failed.
    EXPECT_EQ(window->countText(), QStringLiteral("- T%1: 2  (3.00 MB)").arg(TextId::FilesProcessed));
    // The kept file counts at its own size both ways: 3 MB before, 1 MB + 1 MB = 2 MB after, which
    // is -33.33%.
    EXPECT_EQ(window->sizeText(), QStringLiteral("- T%1: 3.00 MB -> 2.00 MB  (-33.33%)").arg(TextId::TotalSize));
    EXPECT_EQ(cell(kept, ResultsModel::ChangeColumn), "0.00");
    EXPECT_EQ(cell(kept, ResultsModel::BeforeColumn), "1.00");
    EXPECT_EQ(cell(kept, ResultsModel::AfterColumn), "1.00");
    for (int column = 0; column < ResultsModel::ColumnCount; ++column)
        EXPECT_FALSE(background(kept, column).isValid()) << column;

    // Its file is the source, not a new file: Delete leaves it, double-click tells why it stayed.
    showActive();
    select({kept});
    // Delete still asks, but the kept file is the source, so it is neither trashed nor removed
    // from the list.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(desktop.questions, QStringList{QStringLiteral("T%1").arg(TextId::DeleteNewFilesQuestion)});
    EXPECT_EQ(testsupport::readFile(result.outputPath), source);
    EXPECT_EQ(shownIds(), (QList<int>{done, kept}));
    const QRect rect = window->list()->visualRect(window->model()->index(window->model()->rowOfId(kept), 1));
    QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(window->list()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(desktop.notices.size(), 1);
    EXPECT_TRUE(desktop.notices.first().endsWith(
        QStringLiteral("\r\nT%1\r\n T%2").arg(TextId::ReportResult).arg(TextId::StatusNotSmaller)));

    // Done with, like a re-encoded file: closing with the box ticked takes it off the list.
    window->okButton()->click();
    EXPECT_FALSE(jobs.find(done).has_value());
    EXPECT_FALSE(jobs.find(kept).has_value());
}

TEST_F(ResultsWindowTest, ALeftOutFileShowsItsReasonAndTheEstimateMeetsTheSaving)
{
    // Gives the estimate line a readable format so the two values it fills in can be checked.
    texts.entries[TextId::EstimateAndActual] = QStringLiteral("estimated %1, actual %2");
    const int done = addResult("a.mp3", 2 * MB, MB);
    const int left = addResult("b.mp3", MB, 0, FileStatus::LeftOut);
    FileResult result = results.at(0);
    result.estimatedSize = MB + MB / 5;
    results.replace(0, result);
    result = results.at(1);
    result.outputPath.clear();
    result.errorText = QStringLiteral("already at the target");
    result.estimatedSize = MB;
    results.replace(1, result);
    const QString source = jobs.find(left)->path;
    const QByteArray sourceBytes = testsupport::readFile(source);
    open();
    EXPECT_EQ(window->countText(), QStringLiteral("- T%1: 2  (3.00 MB)").arg(TextId::FilesProcessed));
    EXPECT_EQ(window->sizeText(), QStringLiteral("- T%1: 3.00 MB -> 2.00 MB  (-33.33%)").arg(TextId::TotalSize));
    // Estimates sum to 1.2 MB + 1 MB = 2.2 MB against 3 MB of sources, a saving of 0.80 MB; the
    // actual saving is 3 - 2 = 1.00 MB.
    EXPECT_EQ(window->estimateText(), "- estimated 0.80, actual 1.00");
    EXPECT_EQ(cell(left, ResultsModel::ChangeColumn), "0.00");
    EXPECT_EQ(cell(left, ResultsModel::AfterColumn), "1.00");

    // Nothing was written for it: Delete leaves the source, the report gives the reason.
    showActive();
    select({left});
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(testsupport::readFile(source), sourceBytes);
    EXPECT_EQ(shownIds(), (QList<int>{done, left}));
    const QRect rect = window->list()->visualRect(window->model()->index(window->model()->rowOfId(left), 1));
    QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(window->list()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(desktop.notices.size(), 1);
    // A left-out file's report adds its error text in brackets after the status.
    EXPECT_TRUE(desktop.notices.first().endsWith(QStringLiteral("\r\nT%1\r\n T%2\r\n (already at the target)")
                                                     .arg(TextId::ReportResult)
                                                     .arg(TextId::StatusLeftOut)))
        << desktop.notices.first().toStdString();

    // Closing with the box ticked as it starts removes even a left-out entry from the job list.
    window->okButton()->click();
    EXPECT_FALSE(jobs.find(left).has_value());
}

TEST_F(ResultsWindowTest, StartsTickedAndStoresItsPlacementOnClosing)
{
    addResult("a.mp3", 3000, 1000);
    options.resultsX = 100;
    options.resultsY = 120;
    options.resultsWidth = 700;
    options.resultsHeight = 500;
    open();
    EXPECT_TRUE(window->removeCheckBox()->isChecked());
    // The stored size is used on opening as long as it is not below the minimum.
    EXPECT_EQ(window->size(), QSize(700, 500));
    window->show();
    window->resize(720, 530);
    window->move(140, 160);
    // accept() writes the window's current size and position back into the options it was handed.
    window->accept();
    EXPECT_EQ(options.resultsWidth, 720);
    EXPECT_EQ(options.resultsHeight, 530);
    EXPECT_EQ(options.resultsX, window->pos().x());
    EXPECT_EQ(options.resultsY, window->pos().y());

    // A stored size below the smallest grows to it.
    options.resultsWidth = 10;
    options.resultsHeight = 10;
    open();
    // A stored 10x10 is raised to at least the window's minimum, and the minimum size then equals
    // the size used.
    EXPECT_GE(window->width(), 465);
    EXPECT_GE(window->height(), 413);
    EXPECT_EQ(window->minimumSize(), window->size());
}

TEST_F(ResultsWindowTest, OpenLocateAndReportFollowTheFocusedRow)
{
    const int done = addResult("a.mp3", 3000, 1000);
    const int empty = addResult("b.mp3", 3000, 0);
    open();
    showActive();
    focus(done);
    window->list()->setFocus();
    // Return opens the new file of the current row, and Ctrl+E shows it in the file manager; both
    // come before the source calls, which gives the expected order of the lists.
    QTest::keyClick(window->list(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    window->openSource();
    window->showSourceInFileManager();
    const QString output = results.at(0).outputPath;
    const QString source = jobs.find(done)->path;
    EXPECT_EQ(desktop.opened, (QStringList{output, source}));
    EXPECT_EQ(desktop.located, (QStringList{output, source}));

    // An empty new file is not opened; a double-click shows its report instead.
    focus(empty);
    // The empty new file is not opened, so desktop.opened still holds only the two paths from
    // above.
    window->openOutput();
    EXPECT_EQ(desktop.opened.size(), 2);
    // Ctrl+Q shows the report of the current row, and that report names the output path.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(desktop.notices.size(), 1);
    EXPECT_TRUE(desktop.notices.first().contains(results.at(1).outputPath));
}

TEST_F(ResultsWindowTest, ARepairedFileSaysSoBesideItsName)
{
    const int repaired = addResult("a.mp3", 3000, 1000);
    const int plain = addResult("b.mp3", 3000, 1000);
    FileResult result = results.at(0);
    result.repaired = true;
    results.replace(0, result);
    open();
    EXPECT_EQ(cell(repaired, ResultsModel::NameColumn), QStringLiteral("a.mp3 (T%1)").arg(TextId::RepairedFirstNote));
    EXPECT_EQ(cell(plain, ResultsModel::NameColumn), "b.mp3");
}

TEST_F(ResultsWindowTest, WhenSourcesWereReplacedNothingCanBeRestoredOrOpenedAsSource)
{
    const int id = addResult("a.mp3", 3000, 1000);
    open(true);
    // With sources replaced, restore is disabled, and the menu items checked below as disabled
    // stay so too.
    EXPECT_FALSE(window->restoreButton()->isEnabled());
    const QList<QAction *> items = window->contextMenu()->actions();
    // Menu texts carry their shortcut after a tab, with the key name for Ctrl taken from the text
    // table.
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("T%1\tEnter").arg(TextId::OpenOutputFileItem));
    EXPECT_EQ(items.at(1)->text(),
              QStringLiteral("T%1\tT%2+E").arg(TextId::ShowInFileManagerItem).arg(TextId::ControlKeyName));
    EXPECT_FALSE(items.at(3)->isEnabled());
    EXPECT_FALSE(items.at(4)->isEnabled());
    EXPECT_TRUE(items.at(6)->isEnabled());
    focus(id);
    select({id});
    // Called directly, restore and open-source must still do nothing, since the button and menu
    // being disabled alone would not stop them.
    window->restoreSelected();
    window->openSource();
    EXPECT_TRUE(desktop.questions.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(ResultsWindowTest, ClippedCellsShowTheirWholeTextInATooltip)
{
    const int longName = addResult(QString("A very long name that cannot fit. ").repeated(4) + ".mp3", 3000, 1000);
    const int shortName = addResult("b.mp3", 3000, 1000);
    open();
    showActive();
    auto tipAt = [&](int id) {
        // A visible tooltip would make isVisible true before the new event; waiting up to 100 × 10
        // ms lets the fade-out end.
        QToolTip::hideText(); // a tooltip fades out, then it is gone
        for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait)
            QTest::qWait(10);
        const QRect cell = window->list()->visualRect(window->model()->index(window->model()->rowOfId(id), 1));
        // A ToolTip help event at the cell's centre goes straight to the viewport, as a hover
        // would; a tip only appears when the name is clipped.
        QHelpEvent help(QEvent::ToolTip, cell.center(), window->list()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(window->list()->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(longName), jobs.find(longName)->fileName);
    EXPECT_EQ(tipAt(shortName), QString());
}

TEST_F(ResultsWindowTest, RightClickOnARowOpensTheMenuAndElsewhereNothing)
{
    const int id = addResult("a.mp3", 3000, 1000);
    open();
    showActive();
    QTreeView *list = window->list();
    const QPoint onRow = list->visualRect(window->model()->index(window->model()->rowOfId(id), 1)).center();
    // Three pixels above the viewport's bottom lies below the single row, so the index there is
    // invalid.
    const QPoint below(onRow.x(), list->viewport()->height() - 3);
    emit list->customContextMenuRequested(below);
    EXPECT_FALSE(window->contextMenu()->isVisible());
    emit list->customContextMenuRequested(onRow);
    EXPECT_TRUE(window->contextMenu()->isVisible());
    window->contextMenu()->hide();
}

TEST_F(ResultsWindowTest, SelectAllAndInvertSelection)
{
    const int a = addResult("a.mp3", 3000, 1000);
    const int b = addResult("b.mp3", 3000, 1000);
    const int c = addResult("c.mp3", 3000, 1000);
    open();
    showActive();
    select({b});
    // Inverting the selection of b alone selects a and c.
    window->invertSelection();
    auto selected = [&] {
        QList<int> ids;
        for (const QModelIndex &index : window->list()->selectionModel()->selectedRows())
            ids << window->model()->row(index.row()).id;
        // selectedRows follows selection order, so the ids are sorted before comparing.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(selected(), (QList<int>{a, c}));
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{a, b, c}));
}

} // namespace
