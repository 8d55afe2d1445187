/*
 * Drives AddFile, AddPaths and CreateEntry on real files written into a temporary folder. The
 * tests check which names, sizes, kinds and contents are accepted, and that one file reached
 * through several paths stays one entry. They also check what an added FileEntry holds, and that
 * repairing a damaged file works on a copy in the temp folder. Every test builds a fresh
 * AddContext from the fixture, so its counters start at zero, while the fixture's list gathers
 * everything that test adds.
 */
#include "joblist/addfiles.h"
#include "joblist/createentry.h"
#include "joblist/joblist.h"

#include "mpegfixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <sys/stat.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

struct Adding : ::testing::Test
{
    QTemporaryDir dir;
    JobList list;
    QString root;
    QString temp;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/music/");
        temp = dir.path() + QStringLiteral("/temp/");
        QDir().mkpath(root);
    }

    // The context is bound to the fixture's list; repair stays off unless asked for, and any
    // repair copy goes under temp.
    AddContext context(bool repair = false)
    {
        AddContext c(list);
        c.options.repairInvalid = repair;
        c.options.tempFolder = temp;
        return c;
    }
};

TEST_F(Adding, AcceptanceRules)
{
    ASSERT_TRUE(writeFile(root + "song.mp3", fixture::mpegFile(8000)));
    ASSERT_TRUE(writeFile(root + "LOUD.MP3", fixture::mpegFile(8000)));
    ASSERT_TRUE(writeFile(root + "old.Mp2", fixture::mpegFile(8000)));
    ASSERT_TRUE(writeFile(root + "older.mp1", fixture::mpegFile(8000)));
    ASSERT_TRUE(writeFile(root + "video.mp4", fixture::mpegFile(8000)));
    ASSERT_TRUE(writeFile(root + "noextension", fixture::mpegFile(8000)));
    ASSERT_TRUE(writeFile(root + ".hidden.mp3", fixture::mpegFile(8000)));
    ASSERT_TRUE(writeFile(root + "small.mp3", fixture::mpegFile(4095)));
    ASSERT_TRUE(writeFile(root + "enough.mp3", fixture::mpegFile(4096)));
    ASSERT_TRUE(writeFile(root + "noise.mp3", fixture::noise(8000)));
    ASSERT_TRUE(QDir().mkpath(root + "folder.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "pipe.mp3").constData(), 0600), 0);
    ASSERT_TRUE(writeFile(root + "elsewhere/linked.mp3", fixture::mpegFile(8000)));
    ASSERT_TRUE(QFile::link(root + "elsewhere/linked.mp3", root + "link.mp3"));

    // Order matters: the last song.mp3 is refused as already listed only because the first case
    // added it. Six of the fifteen names are added, as the counts after the loop check. 4095 bytes
    // is too small while 4096 passes, and the extension check ignores letter case.
    const std::pair<const char *, EntryOutcome> cases[] = {
        {"song.mp3", EntryOutcome::Added},
        {"LOUD.MP3", EntryOutcome::Added},
        {"old.Mp2", EntryOutcome::Added},
        {"older.mp1", EntryOutcome::Added},
        {"video.mp4", EntryOutcome::WrongExtension},
        {"noextension", EntryOutcome::WrongExtension},
        {".hidden.mp3", EntryOutcome::HiddenOrSystem},
        {"small.mp3", EntryOutcome::TooSmall},
        {"enough.mp3", EntryOutcome::Added},
        {"noise.mp3", EntryOutcome::NotMpeg},
        {"folder.mp3", EntryOutcome::HiddenOrSystem},
        {"pipe.mp3", EntryOutcome::HiddenOrSystem}, // refused without waiting for a writer
        {"link.mp3", EntryOutcome::Added},         // links lead to the file the user means
        {"missing.mp3", EntryOutcome::Missing},
        {"song.mp3", EntryOutcome::AlreadyListed},
    };
    AddContext c = context();
    for (const auto &[name, outcome] : cases)
        EXPECT_EQ(AddFile(c, root + name), outcome) << name;
    EXPECT_EQ(c.added, 6);
    EXPECT_EQ(list.count(), 6);
}

TEST_F(Adding, OneFileIsOneEntryWhateverItsPathSays)
{
    ASSERT_TRUE(writeFile(root + "song.mp3", fixture::mpegFile(8000)));
    ASSERT_TRUE(QDir().mkpath(root + "sub"));
    ASSERT_TRUE(QFile::link(root, root + "sub/up"));
    AddContext c = context();
    // These are five spellings of one file: plain, repeated, with "./", through "sub/.." and
    // through the link sub/up back to root. One is added and the other four count as listed. The
    // entry keeps the first spelling as its path.
    EXPECT_EQ(AddPaths(c, {root + "song.mp3", root + "song.mp3", root + "./song.mp3", root + "sub/../song.mp3",
                           root + "sub/up/song.mp3"}),
              1);
    EXPECT_EQ(c.listed, 4);
    const std::vector<FileEntry> entries = list.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, root + "song.mp3");
    EXPECT_EQ(AddFile(c, root + "sub/up/song.mp3"), EntryOutcome::AlreadyListed);

    // Once its entry is removed, the file can join again under another path.
    ASSERT_TRUE(list.remove(entries[0].id));
    EXPECT_EQ(AddFile(c, root + "sub/up/song.mp3"), EntryOutcome::Added);
}

TEST_F(Adding, EntryHoldsTheFileFactsTagsAndRow)
{
    // The file is 9000 bytes of frames plus the 128-byte ID3v1 tag; the tag's artist has two
    // trailing spaces, which the entry must drop.
    const QByteArray bytes = fixture::mpegFile(9000) + fixture::id3v1("Title", "Artist  ", "Album");
    ASSERT_TRUE(writeFile(root + "tagged.mp3", bytes));
    // Mode 0444 leaves no write bit, which the entry reports as FileAttributes::ReadOnly.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "tagged.mp3").constData(), 0444), 0);
    const platform::FileFacts facts = platform::queryFile(root + "tagged.mp3");

    AddContext c = context();
    FileEntry entry;
    ASSERT_EQ(CreateEntry(c, root + "tagged.mp3", nullptr, &entry), EntryOutcome::Added);
    EXPECT_EQ(entry.id, 1);
    EXPECT_EQ(entry.path, root + "tagged.mp3");
    EXPECT_EQ(entry.fileName, QStringLiteral("tagged.mp3"));
    EXPECT_EQ(entry.folder, root);
    EXPECT_EQ(entry.size, bytes.size());
    EXPECT_EQ(entry.attributes, FileAttributes::ReadOnly);
    EXPECT_EQ(entry.modified, facts.modified);
    EXPECT_EQ(entry.accessed, facts.accessed); // taken before the scan read the file
    EXPECT_EQ(entry.created, facts.created);
    EXPECT_FALSE(entry.needsRepair);
    EXPECT_EQ(entry.title, QStringLiteral("Title"));
    EXPECT_EQ(entry.artist, QStringLiteral("Artist"));
    EXPECT_EQ(entry.album, QStringLiteral("Album"));

    // Splitting on line feeds leaves an empty last piece, hence 15 pieces. Pieces 8 to 11 match
    // the fixture's frames: 32 kbps, constant rate, stereo, 44100 Hz.
    const QStringList row = entry.rowText.split(QLatin1Char('\n'));
    ASSERT_EQ(row.size(), 15); // 14 texts, each followed by a line feed
    EXPECT_EQ(row[0], QString());
    EXPECT_EQ(row[1], QStringLiteral("1"));
    EXPECT_EQ(row[2], root + "tagged.mp3");
    EXPECT_EQ(row[3], QStringLiteral("Title"));
    EXPECT_EQ(row[8], QStringLiteral("32"));
    EXPECT_EQ(row[9], QStringLiteral("Constant"));
    EXPECT_EQ(row[10], QStringLiteral("Stereo"));
    EXPECT_EQ(row[11], QStringLiteral("44100"));
    EXPECT_EQ(row[14], QString());
    // CreateEntry fills the caller's entry and also stores one in the list under id 1, and both
    // carry the same row text.
    EXPECT_EQ(list.find(1)->rowText, entry.rowText);
}

TEST_F(Adding, RepairWorksOnACopyThatNeverSurvives)
{
    // Noise, then a few frames: too few for the scan, enough to be worth a repair.
    const QByteArray damaged = fixture::noise(6000) + fixture::mpegFrames(3);
    ASSERT_TRUE(writeFile(root + "damaged.mp3", damaged));
    ASSERT_TRUE(writeFile(root + "hopeless.mp3", damaged));

    QStringList repaired;
    AddContext c = context(true);
    c.options.repair = [&](const QString &copy, qint64, const std::atomic<bool> *) {
        repaired << copy;
        EXPECT_TRUE(copy.startsWith(temp));
        EXPECT_EQ(readFile(copy), damaged);
        if (repaired.size() == 1) // the first file can be saved, the second cannot
            writeFile(copy, fixture::mpegFile(6000));
        return RepairRun::Ended;
    };
    FileEntry entry;
    EXPECT_EQ(CreateEntry(c, root + "damaged.mp3", nullptr, &entry), EntryOutcome::Added);
    EXPECT_TRUE(entry.needsRepair);
    // The entry keeps the size of the user's file, 6000 + 3 * 104 = 6312 bytes, not the 6000 bytes
    // of the mended copy.
    EXPECT_EQ(entry.size, damaged.size());
    EXPECT_EQ(CreateEntry(c, root + "hopeless.mp3"), EntryOutcome::NotMpeg);

    ASSERT_EQ(repaired.size(), 2);
    // Each file got its own copy path, and afterwards temp holds no entry at all, hidden ones
    // included.
    EXPECT_NE(repaired[0], repaired[1]);
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(readFile(root + "damaged.mp3"), damaged); // the user's file is untouched
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(Adding, TheValidatorRepairsACopyItsScanRefused)
{
    // mp3val is looked up on the search path; without it the test is skipped rather than failed.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("mp3val"));
    if (validator.isEmpty())
        GTEST_SKIP() << "the stream validator mp3val is not installed";
    // Three frames, then more junk than the scan crosses, then the rest of the stream.
    const QByteArray damaged = fixture::mpegFrames(3) + fixture::noise(40000) + fixture::mpegFrames(30);
    ASSERT_TRUE(writeFile(root + "junk inside.mp3", damaged));
    AddContext c = context(true);
    c.options.useValidator(validator);
    FileEntry entry;
    ASSERT_EQ(CreateEntry(c, root + "junk inside.mp3", nullptr, &entry), EntryOutcome::Added);
    EXPECT_TRUE(entry.needsRepair);
    EXPECT_EQ(readFile(root + "junk inside.mp3"), damaged);
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    AddContext off = context(false);
    off.options.useValidator(validator);
    // AlreadyListed beats the NotMpeg that the same context gives once the entry is removed, so
    // the listed check comes before the stream check.
    EXPECT_EQ(CreateEntry(off, root + "junk inside.mp3"), EntryOutcome::AlreadyListed);
    list.remove(entry.id);
    EXPECT_EQ(CreateEntry(off, root + "junk inside.mp3"), EntryOutcome::NotMpeg);
}

TEST_F(Adding, NoRepairWhenSwitchedOffOrUnsafe)
{
    ASSERT_TRUE(writeFile(root + "damaged.mp3", fixture::noise(6000)));
    int calls = 0;
    AddContext off = context(false);
    off.options.repair = [&](const QString &, qint64, const std::atomic<bool> *) {
        ++calls;
        return RepairRun::Ended;
    };
    EXPECT_EQ(CreateEntry(off, root + "damaged.mp3"), EntryOutcome::NotMpeg);

    // A temp folder planted as a link to somewhere else is not used.
    const QString elsewhere = dir.path() + "/elsewhere/";
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, dir.path() + "/planted"));
    AddContext planted = context(true);
    // dir/planted is a symbolic link to dir/elsewhere; the test expects no repair call and nothing
    // written into elsewhere.
    planted.options.tempFolder = dir.path() + "/planted/";
    planted.options.repair = [&](const QString &, qint64, const std::atomic<bool> *) {
        ++calls;
        return RepairRun::Ended;
    };
    EXPECT_EQ(CreateEntry(planted, root + "damaged.mp3"), EntryOutcome::NotMpeg);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(Adding, AFileWithoutASingleFrameIsNotCopiedForRepair)
{
    // No header anywhere is followed by the next one at its length: nothing to mend, no copy.
    ASSERT_TRUE(writeFile(root + "noise.mp3", fixture::noise(6000)));
    // 1 << 20 is 1048576 zero bytes; like the noise, they hold no 0xFF byte to start a frame
    // header, so neither file reaches the repair function.
    ASSERT_TRUE(writeFile(root + "zeros.mp3", QByteArray(1 << 20, '\0')));
    int calls = 0;
    AddContext c = context(true);
    c.options.repair = [&](const QString &, qint64, const std::atomic<bool> *) {
        ++calls;
        return RepairRun::Ended;
    };
    EXPECT_EQ(CreateEntry(c, root + "noise.mp3"), EntryOutcome::NotMpeg);
    EXPECT_EQ(CreateEntry(c, root + "zeros.mp3"), EntryOutcome::NotMpeg);
    EXPECT_EQ(calls, 0);
}

} // namespace

namespace {

// A damaged file that the validator could have mended but that could not be repaired says why,
// instead of passing for something that is no MPEG audio; no copy is left behind either way.
TEST_F(Adding, ARepairThatIsNotPossibleSaysWhy)
{
    const QByteArray damaged = fixture::noise(6000) + fixture::mpegFrames(3);
    ASSERT_TRUE(writeFile(root + "damaged.mp3", damaged));
    // A plain file at "a file" makes any folder below it impossible to create; the second case
    // puts its temp folder there.
    ASSERT_TRUE(writeFile(dir.path() + "/a file", "not a folder"));
    QTemporaryDir scripts;
    const QString hanging = scripts.filePath("validator");
    ASSERT_TRUE(writeFile(hanging, "#!/bin/sh\nexec sleep 100000\n"));
    QFile::setPermissions(hanging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The budget's reserve and the free room its function reports for any path are both 64 << 20 =
    // 67108864 bytes, which leaves nothing for the 6312-byte copy.
    platform::RoomBudget full(qint64(64) << 20, [](const QString &) { return qint64(64) << 20; });

    struct Case
    {
        const char *name;
        std::function<void(AddOptions &)> setUp;
        EntryOutcome outcome;
    } cases[] = {
        // The repair folder's disk keeps its last 64 MB: a copy would eat into them.
        {"no room", [&](AddOptions &o) { o.repairRoom = &full; }, EntryOutcome::NoRoomToRepair},
        {"no repair folder", [&](AddOptions &o) { o.tempFolder = dir.path() + "/a file/temp/"; },
         EntryOutcome::RepairCopyUnwritable},
        {"validator hangs",
         [&](AddOptions &o) {
             o.useValidator(hanging);
             o.repairLimit = RunLimit{500, 0};
         },
         EntryOutcome::RepairTimedOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AddContext adding = context(true);
        // Each case starts from a repair function that would mend the copy, so a refusal comes
        // from what the case sets up. setUp runs after this assignment, so the case's own options
        // are the last written.
        adding.options.repair = [](const QString &copy, qint64, const std::atomic<bool> *) {
            writeFile(copy, fixture::mpegFile(6000)); // would mend it, if it got the chance
            return RepairRun::Ended;
        };
        c.setUp(adding.options);
        EXPECT_EQ(CreateEntry(adding, root + "damaged.mp3"), c.outcome);
        EXPECT_EQ(list.count(), 0);
        // Only files are listed here, hidden ones included, and the damaged original is compared
        // byte for byte, whatever the outcome.
        EXPECT_TRUE(QDir(temp).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(readFile(root + "damaged.mp3"), damaged);
    }
}

} // namespace
