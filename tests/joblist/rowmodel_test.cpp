/*
 * Tests RowModel, the table behind the job list, together with JobList, which stores file entries
 * under ids. Each row is built from a newline-separated text, one field per column with the id in
 * column 1, and keeps that id so RowFilePath and RemoveSelectedRows reach the right JobList entry
 * after sorting has moved rows. The Fixture adds an entry to both sides in step. Further cases
 * cover sorting by column kind, bulk select and check operations, and the notifications sent to an
 * observer.
 */
#include "joblist/rowmodel.h"

#include "joblist/columntitles.h"
#include "joblist/joblist.h"
#include "joblist/rowtext.h"

#include <gtest/gtest.h>

namespace {

// Row text with the given texts in columns 2.. and the id in column 1.
QString rowText(std::int32_t id, const QStringList &fromPath)
{
    // Column 0, the check column, stays empty; padding to JobColumn::Count fields, each ending in
    // a line feed, matches what RowText produces.
    QStringList texts = {QString(), QString::number(id)};
    texts += fromPath;
    while (texts.size() < JobColumn::Count)
        texts.append(QString());
    return texts.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

struct Fixture
{
    JobList list;
    // Sort rules per column come from JobListSortKinds; the list and the model are separate
    // objects linked only by ids.
    RowModel model{JobListSortKinds()};

    std::int32_t add(const QString &path, const QStringList &moreTexts = {}, bool checked = true)
    {
        FileEntry entry;
        entry.path = path;
        // The id comes from the list first so the row can carry it; a row whose id has no list
        // entry resolves to an empty path.
        const std::int32_t id = list.append(entry);
        model.appendRow(id, rowText(id, QStringList{path} + moreTexts), checked);
        return id;
    }

    QStringList paths() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(RowFilePath(model, list, row));
        return out;
    }
};

TEST(RowModel, RowTextFillsTheColumns)
{
    Fixture f;
    const std::int32_t id = f.add(QStringLiteral("/m/a.mp3"), {QStringLiteral("Title")});
    EXPECT_EQ(f.model.text(0, JobColumn::Check), QString());
    EXPECT_EQ(f.model.text(0, JobColumn::Id), QString::number(id));
    EXPECT_EQ(f.model.text(0, JobColumn::Path), QStringLiteral("/m/a.mp3"));
    EXPECT_EQ(f.model.text(0, JobColumn::Title), QStringLiteral("Title"));
    EXPECT_EQ(f.model.text(0, JobColumn::Original), QString());
    // A row past the end reads as an empty string rather than failing.
    EXPECT_EQ(f.model.text(5, JobColumn::Path), QString());
}

TEST(RowText, LineFeedsInsideTextsCannotShiftColumns)
{
    // Fields run from Path to the last column, so indexes are offset by JobColumn::Path; RowText
    // puts the id and the leading columns in front itself.
    QStringList columns(JobColumn::Count - JobColumn::Path, QStringLiteral("text"));
    columns[JobColumn::Title - JobColumn::Path] = QStringLiteral("two\nlines");
    columns[JobColumn::Path - JobColumn::Path] = QStringLiteral("/odd\nname.mp3");
    RowModel model(JobListSortKinds());
    model.appendRow(7, RowText(7, columns), true);
    EXPECT_EQ(model.text(0, JobColumn::Id), QStringLiteral("7"));
    EXPECT_EQ(model.text(0, JobColumn::Path), QStringLiteral("/odd name.mp3"));
    EXPECT_EQ(model.text(0, JobColumn::Title), QStringLiteral("two lines"));
    EXPECT_EQ(model.text(0, JobColumn::Original), QStringLiteral("text"));
    // Line feeds inside texts become spaces, so the row text keeps exactly one line feed per
    // column.
    EXPECT_EQ(RowText(7, columns).count(QLatin1Char('\n')), JobColumn::Count);
}

TEST(RowModel, SortKindsOrderRows)
{
    struct Case
    {
        int column;
        QStringList texts; // in row order before sorting
        QStringList ascending;
    };
    // Each column sorts by its own kind: Path as text ignoring case, Size as a decimal number,
    // Bitrate as an integer and Modified as a date with time. Plain text order would put "100.25"
    // before "9.50" and "96" after "320", and would misorder the dates across the year change.
    const Case cases[] = {
        {JobColumn::Path, {"b", "C", "a"}, {"a", "b", "C"}},
        {JobColumn::Size, {"10.00", "9.50", "100.25"}, {"9.50", "10.00", "100.25"}},
        {JobColumn::Bitrate, {"320", "96", "128"}, {"96", "128", "320"}},
        {JobColumn::Modified,
         {"01.02.2024 10:00:00", "31.12.2023 23:59:59", "01.02.2024 09:59:59"},
         {"31.12.2023 23:59:59", "01.02.2024 09:59:59", "01.02.2024 10:00:00"}},
    };
    for (const Case &c : cases) {
        RowModel model(JobListSortKinds());
        for (int i = 0; i < c.texts.size(); ++i) {
            QStringList texts(JobColumn::Count, QString());
            texts[c.column] = c.texts[i];
            // Ids start at 1 here, and only the tested column holds text.
            model.appendRow(i + 1, texts.join('\n') + '\n', false);
        }
        model.sort(c.column, true);
        QStringList got;
        for (int row = 0; row < model.rowCount(); ++row)
            got.append(model.text(row, c.column));
        EXPECT_EQ(got, c.ascending) << "column " << c.column;
        // Descending must be the exact reverse; the table has no ties, so the order of equal rows
        // does not enter.
        model.sort(c.column, false);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        got.clear();
        for (int row = 0; row < model.rowCount(); ++row)
            got.append(model.text(row, c.column));
        EXPECT_EQ(got, descending) << "column " << c.column;
    }
}

TEST(RowModel, UnsortableColumnsKeepTheOrder)
{
    Fixture f;
    f.add(QStringLiteral("/b.mp3"));
    f.add(QStringLiteral("/a.mp3"));
    // Check and Id have no ordering sort kind, so neither direction moves a row.
    f.model.sort(JobColumn::Check, true);
    f.model.sort(JobColumn::Id, false);
    EXPECT_EQ(f.paths(), (QStringList{QStringLiteral("/b.mp3"), QStringLiteral("/a.mp3")}));
}

TEST(RowModel, RemovingAfterSortingRemovesExactlyTheSelectedIds)
{
    Fixture f;
    const std::int32_t c = f.add(QStringLiteral("/c.mp3"));
    const std::int32_t a = f.add(QStringLiteral("/a.mp3"));
    const std::int32_t d = f.add(QStringLiteral("/d.mp3"));
    const std::int32_t b = f.add(QStringLiteral("/b.mp3"));
    f.model.sort(JobColumn::Path, true); // a b c d
    // Select the first and third rows of the sorted view: a and c.
    f.model.setSelected(0, true);
    f.model.setSelected(2, true);

    // Selection is by view row, but removal goes by the ids those rows hold, so the entries of a
    // and c go, not c and d, which were first and third when added.
    EXPECT_EQ(RemoveSelectedRows(f.model, f.list), 2);
    EXPECT_EQ(f.paths(), (QStringList{QStringLiteral("/b.mp3"), QStringLiteral("/d.mp3")}));
    EXPECT_FALSE(f.list.find(a));
    EXPECT_FALSE(f.list.find(c));
    EXPECT_EQ(f.list.find(b)->path, QStringLiteral("/b.mp3"));
    EXPECT_EQ(f.list.find(d)->path, QStringLiteral("/d.mp3"));
    // The survivors keep the sorted order b, d.
    EXPECT_EQ(f.model.idAt(0), b);
    EXPECT_EQ(f.model.idAt(1), d);

    // Ids are never reused; the removed path may come back under a new id.
    const std::int32_t again = f.add(QStringLiteral("/a.mp3"));
    EXPECT_GT(again, b);
    // The new row comes after the sorted ones, at row 2.
    EXPECT_EQ(RowFilePath(f.model, f.list, 2), QStringLiteral("/a.mp3"));
}

TEST(RowModel, RowFilePathFollowsTheId)
{
    Fixture f;
    f.add(QStringLiteral("/z.mp3"));
    f.add(QStringLiteral("/y.mp3"));
    f.model.sort(JobColumn::Path, true);
    EXPECT_EQ(RowFilePath(f.model, f.list, 0), QStringLiteral("/y.mp3"));
    EXPECT_EQ(RowFilePath(f.model, f.list, 1), QStringLiteral("/z.mp3"));
    // Rows outside 0 to rowCount minus one, including -1, give an empty string.
    EXPECT_EQ(RowFilePath(f.model, f.list, 2), QString());
    EXPECT_EQ(RowFilePath(f.model, f.list, -1), QString());
    // A row whose entry is gone leads nowhere.
    f.list.remove(f.model.idAt(0));
    EXPECT_EQ(RowFilePath(f.model, f.list, 0), QString());
}

TEST(SetAllRowStates, Operations)
{
    // Four rows with every combination of (selected, checked).
    const bool startSelected[] = {false, false, true, true};
    const bool startChecked[] = {false, true, false, true};
    struct Case
    {
        int operation;
        bool selected[4];
        bool checked[4];
    };
    // As the table expects: 0 selects all, 1 deselects all, 2 inverts the selection, 3 adds
    // checked rows to it, 4 checks all, 5 unchecks all, 6 inverts the checks, 7 adds selected rows
    // to the checks, and other numbers change nothing. Each case runs with freeze off and on, and
    // the outcome must be the same either way.
    const Case cases[] = {
        {0, {1, 1, 1, 1}, {0, 1, 0, 1}},
        {1, {0, 0, 0, 0}, {0, 1, 0, 1}},
        {2, {1, 1, 0, 0}, {0, 1, 0, 1}},
        {3, {0, 1, 1, 1}, {0, 1, 0, 1}},
        {4, {0, 0, 1, 1}, {1, 1, 1, 1}},
        {5, {0, 0, 1, 1}, {0, 0, 0, 0}},
        {6, {0, 0, 1, 1}, {1, 0, 1, 0}},
        {7, {0, 0, 1, 1}, {0, 1, 1, 1}},
        {8, {0, 0, 1, 1}, {0, 1, 0, 1}}, // unknown: nothing
    };
    for (const Case &c : cases) {
        for (bool freeze : {false, true}) {
            Fixture f;
            for (int i = 0; i < 4; ++i) {
                f.add(QStringLiteral("/%1.mp3").arg(i), {}, startChecked[i]);
                f.model.setSelected(i, startSelected[i]);
            }
            SetAllRowStates(f.model, c.operation, freeze);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(f.model.isSelected(i), c.selected[i]) << "op " << c.operation << " row " << i;
                EXPECT_EQ(f.model.isChecked(i), c.checked[i]) << "op " << c.operation << " row " << i;
            }
        }
    }
}

TEST(SetAllRowStates, InvertingChecksTwiceRestoresThem)
{
    Fixture f;
    f.add(QStringLiteral("/a.mp3"), {}, true);
    f.add(QStringLiteral("/b.mp3"), {}, false);
    // Each inversion flips every row, so after two of them a is checked and b unchecked again.
    SetAllRowStates(f.model, 6, true);
    SetAllRowStates(f.model, 6, true);
    EXPECT_TRUE(f.model.isChecked(0));
    EXPECT_FALSE(f.model.isChecked(1));
}

// Records what a view adapter would hear.
struct Recorder : RowModelObserver
{
    // Logs begin calls and rowsChanged with their row ranges; end calls stay empty, as the begin
    // entry already fixes the order.
    QStringList events;
    void beginInsertRows(int first, int last) override { events << QStringLiteral("insert %1-%2").arg(first).arg(last); }
    void endInsertRows() override {}
    void beginRemoveRows(int first, int last) override { events << QStringLiteral("remove %1-%2").arg(first).arg(last); }
    void endRemoveRows() override {}
    void beginReorderRows() override { events << QStringLiteral("reorder"); }
    void endReorderRows() override {}
    void rowsChanged(int first, int last) override { events << QStringLiteral("changed %1-%2").arg(first).arg(last); }
};

TEST(RowModel, ObserverHearsValidPositions)
{
    Fixture f;
    Recorder recorder;
    f.model.setObserver(&recorder);
    for (int i = 0; i < 6; ++i)
        f.add(QStringLiteral("/%1.mp3").arg(i), {}, false);
    for (int row : {0, 2, 3, 5})
        f.model.setSelected(row, true);
    recorder.events.clear();
    // Selected rows 0, 2, 3 and 5 form the runs 5, 2-3 and 0; removing the last run first keeps
    // the earlier positions valid when each notice is sent.
    RemoveSelectedRows(f.model, f.list);
    // From the end backwards, each contiguous run once.
    EXPECT_EQ(recorder.events, (QStringList{"remove 5-5", "remove 2-3", "remove 0-0"}));

    recorder.events.clear();
    // With freeze off, the two remaining rows were added unchecked and are checked one by one,
    // giving one notice per row.
    SetAllRowStates(f.model, 4, false);
    EXPECT_EQ(recorder.events, (QStringList{"changed 0-0", "changed 1-1"}));
    recorder.events.clear();
    SetAllRowStates(f.model, 4, false); // nothing changes: nothing to tell
    // With freeze on, unchecking both rows is reported as the single range 0-1.
    SetAllRowStates(f.model, 5, true);
    EXPECT_EQ(recorder.events, (QStringList{"changed 0-1"}));
}

} // namespace
