/*
 * Registers the "results" scene: a results window over thirty sample files with made-up outcomes,
 * then the report of one failed file. Each FileResult takes its id from JobList::append, which
 * ties it to its job. The generator's fixed seed gives the same sizes and factors on every run.
 * QuietDesktop answers every request from the window with nothing.
 */
#include "shots.h"

#include "batch/filereport.h"
#include "joblist/joblist.h"
#include "ui/resultsdesktop.h"
#include "ui/resultswindow.h"
#include "ui/textnotice.h"

#include <QRandomGenerator>

namespace {

// A desktop that does nothing: the screenshots only look.
class QuietDesktop : public ResultsDesktop
{
public:
    void openFile(const QString &) override {}
    void showInFileManager(const QString &) override {}
    bool askYesNo(QWidget *, const QString &, const QString &) override { return false; }
    void showInformation(QWidget *, const QString &, const QString &) override {}
    void showNotice(TextNotice &) override {}
};

void resultsWindow(const shots::Context &context)
{
    const QStringList names = {
        "01 - Intro.mp3", "02 - The Long Road Home (Extended Version).mp3", "03 - Nocturne.mp3",
        "04 - Wir sind die Roboter.mp3", "05 - Гори, гори, моя звезда.mp3", "06 - 봄날.mp3",
        "07 - Interlude.mp2", "08 - Live at the Royal Albert Hall, London, 12 March 1998.mp3",
        "09 - Outro.mp3", "Podcast Episode 114 - Interview.mp3", "audiobook_chapter_01.mp3",
        "audiobook_chapter_02.mp3", "audiobook_chapter_03.mp3", "old_radio_recording.mp1",
        "Symphony No. 9 in D minor, Op. 125 - IV. Presto.mp3", "track10.mp3", "track11.mp3",
        "voice memo 2019-04-02.mp3", "Ambient Loop.mp3", "B-Side.mp3", "Cover Version.mp3",
        "Demo Tape Side A.mp3", "Demo Tape Side B.mp3", "Encore.mp3", "Finale.mp3",
        "Lullaby.mp3", "March.mp3", "Overture.mp3", "Rhapsody.mp3", "Waltz.mp3"};
    JobList jobs;
    ResultList results;
    QRandomGenerator random(7);
    for (int i = 0; i < names.size(); ++i) {
        FileEntry entry;
        entry.path = context.sampleFolder + QStringLiteral("Music/") + names[i];
        entry.fileName = names[i];
        entry.folder = context.sampleFolder + QStringLiteral("Music/");
        // bounded excludes its limit, so sizes fall between 2,000,000 and 10,999,999 bytes.
        entry.size = 2000000 + qint64(random.bounded(9000000));
        const int id = jobs.append(entry);
        FileResult result;
        result.id = id;
        result.outputPath = context.sampleFolder + QStringLiteral("Out/") + names[i];
        // Rows 3, 10, 17 and 24 fail. Even rows 10 and 24 fail encoding; odd rows 3 and 17 lack
        // their source. Failed rows get no output size.
        if (i % 7 == 3) {
            result.status = i % 2 == 0 ? FileStatus::EncodingFailed : FileStatus::SourceMissing;
        } else {
            result.status = FileStatus::Done;
            // Mostly smaller, some larger, one unchanged.
            const double factor = i % 5 == 1 ? 1.0 + random.bounded(1.2) : (i == 9 ? 1.0 : 0.2 + random.bounded(0.75));
            result.outputSize = qint64(double(entry.size) * factor);
        }
        results.append(result);
    }
    ProgramOptions options = DefaultProgramOptions(QSize(1600, 1000));
    QuietDesktop desktop;
    ResultsContext resultsContext(context.texts, results, jobs, options);
    // Set to 32, two more than the results listed.
    resultsContext.totalFiles = int(names.size()) + 2;
    resultsContext.desktop = &desktop;
    ResultsWindow window(resultsContext);
    context.saveMinAndLarge(&window, QStringLiteral("results"), QSize(1000, 750));

    // The report of a failed file, as the window shows it on a double-click.
    FileEntry failed = *jobs.find(results.at(3).id);
    failed.title = QStringLiteral("Wir sind die Roboter");
    failed.artist = QStringLiteral("Kraftwerk");
    failed.album = QStringLiteral("Die Mensch-Maschine");
    FileResult result = results.at(3);
    result.errorText = ErrorCodeText(28);
    TextNotice notice;
    notice.title = context.texts.text(TextId::FileReportTitle);
    // Marked resizable, as the help notices are when they can be made larger.
    notice.resizable = 1;
    notice.text = FileReportText(result, failed, context.texts);
    notice.textWidth = 340;
    notice.textHeight = 195;
    TextNoticeWindow report(notice);
    report.show();
    context.save(&report, QStringLiteral("results-report"), QStringLiteral("open"));
}

shots::Register results(QStringLiteral("results"), resultsWindow);

} // namespace
