/*
 * Provides the scaffolding for batch tests. ScriptedUi answers overwrite and yes/no questions from
 * lists set in advance, records each question asked, and touches those lists only under its mutex.
 * BatchFixture::SetUp builds a temporary tree: it links a fake encoder as bin/Encoder.exe, steers
 * it through a control file, fills in the job's settings and replaces repair with a recorder.
 * addSource and listFile register files in the job list and queue. runWorker runs a scheduler on
 * the calling thread, and encoderStarts and encoderEnds read back the log the fake encoder writes.
 */
#include "batchfixture.h"

#include "platform/fileinfo.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using testsupport::readFile;
using testsupport::writeFile;

OverwriteAnswer ScriptedUi::askOverwrite(const OverwriteRequest &request)
{
    // The hook runs before the lock is taken, so it can call answerOverwrite or answerYesNo
    // without deadlocking on the mutex, which is not recursive.
    if (whileAsking)
        whileAsking();
    std::lock_guard<std::mutex> guard(lock);
    overwriteQuestions << request.path;
    // Once the scripted answers run out, every further question is answered with Keep.
    return overwriteAnswers.isEmpty() ? OverwriteAnswer::Keep : overwriteAnswers.takeFirst();
}

bool ScriptedUi::askYesNo(const QString &title, const QString &text)
{
    if (whileAsking)
        whileAsking();
    std::lock_guard<std::mutex> guard(lock);
    yesNoQuestions << title + QLatin1Char('|') + text;
    // With no scripted answer left the reply is no; each answer is used only once.
    return !yesNoAnswers.isEmpty() && yesNoAnswers.takeFirst();
}

void ScriptedUi::answerOverwrite(QList<OverwriteAnswer> answers)
{
    std::lock_guard<std::mutex> guard(lock);
    overwriteAnswers = std::move(answers);
}

void ScriptedUi::answerYesNo(QList<bool> answers)
{
    std::lock_guard<std::mutex> guard(lock);
    yesNoAnswers = std::move(answers);
}

QStringList ScriptedUi::overwriteAsked() const
{
    std::lock_guard<std::mutex> guard(lock);
    return overwriteQuestions;
}

QStringList ScriptedUi::yesNoAsked() const
{
    std::lock_guard<std::mutex> guard(lock);
    return yesNoQuestions;
}

void BatchFixture::SetUp()
{
    ASSERT_TRUE(root.isValid());
    // One numbered text per entry, "T0", "T1" and so on, so that every lookup by index finds a
    // distinct string.
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1").arg(i);

    QDir().mkpath(path("bin"));
    // The link fails if the name already exists, which holds because each test gets its own fresh
    // root.
    ASSERT_TRUE(QFile::link(testsupport::helperPath("fake_encoder"), path("bin/Encoder.exe")));
    // An empty control text still writes the log line, so every run has a log for encoderStarts to
    // read.
    encoderControl(QString());

    job.jobList = &jobs;
    job.settings.outputMode = 0;
    job.settings.outputFolder = path("out") + QLatin1Char('/');
    job.settings.keepFolderStructure = 0;
    job.settings.copyTags = 0;
    job.settings.repairInvalid = 0;
    job.encoderArguments = QStringList{QStringLiteral("--abr"), QStringLiteral("130")};
    job.encoderPath = path("bin/Encoder.exe");
    // The stub ignores the size and the cancel flag, records the path and always reports Ended.
    job.repair = [this](const QString &file, qint64, const std::atomic<bool> *) {
        std::lock_guard<std::mutex> guard(repairLock);
        repaired << file;
        return RepairRun::Ended;
    };
    job.tempFolder = path("temp") + QLatin1Char('/');
}

void BatchFixture::encoderControl(const QString &text)
{
    const QString log = QStringLiteral("log=") + path("bin/encoder.log") + QLatin1Char('\n');
    ASSERT_TRUE(writeFile(path("bin/Encoder.exe.control"), (log + text).toUtf8()));
}

int BatchFixture::addSource(const QString &relative, const QByteArray &bytes, bool needsRepair, bool queued)
{
    EXPECT_TRUE(writeFile(path(relative), bytes));
    return listFile(relative, needsRepair, queued);
}

int BatchFixture::listFile(const QString &relative, bool needsRepair, bool queued)
{
    const QString file = path(relative);
    const platform::FileFacts facts = platform::queryFile(file);
    FileEntry entry;
    entry.path = file;
    entry.fileName = QFileInfo(file).fileName();
    entry.folder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    entry.size = facts.size;
    entry.created = facts.created;
    entry.modified = facts.modified;
    entry.accessed = facts.accessed;
    entry.needsRepair = needsRepair;
    // The id comes from the job list; queued only decides whether the id also goes onto the queue.
    const int id = jobs.append(entry);
    if (queued)
        job.queue << id;
    return id;
}

void BatchFixture::runWorker()
{
    BatchScheduler scheduler(job, state, results, ui, texts);
    scheduler.placementFault = placementFault;
    scheduler.encoderEndedOnRequest = encoderEndedOnRequest;
    scheduler.encoderStarting = encoderStarting;
    // running is 1 only for the duration of the run, so code that checks it sees a live batch.
    state.running = 1;
    scheduler.run();
    state.running = 0;
}

QList<EncoderStart> BatchFixture::encoderStarts() const
{
    QList<EncoderStart> starts;
    const QList<QByteArray> lines = readFile(path("bin/encoder.log")).split('\n');
    for (const QByteArray &line : lines) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // A "handed" line fills in the input and output of every start already read with the same
        // pid. A handed line that comes before its start matches nothing.
        if (fields.value(0) == QLatin1String("handed")) {
            for (EncoderStart &start : starts) {
                if (start.pid == fields.value(1).toLongLong()) {
                    start.handedInput = fields.value(2);
                    start.handedOutput = fields.value(3);
                }
            }
        }
        if (fields.value(0) != QLatin1String("start"))
            continue;
        EncoderStart start;
        start.pid = fields.value(1).toLongLong();
        start.nice = fields.value(2).toInt();
        start.arguments = fields.mid(3);
        starts << start;
    }
    return starts;
}

int BatchFixture::encoderEnds() const
{
    // Counts "end\t" anywhere in the log, not only at the start of a line.
    return static_cast<int>(readFile(path("bin/encoder.log")).count("end\t"));
}

QStringList BatchFixture::repairCalls() const
{
    std::lock_guard<std::mutex> guard(repairLock);
    return repaired;
}

void BatchFixture::forgetRepairs()
{
    std::lock_guard<std::mutex> guard(repairLock);
    repaired.clear();
}

FileResult BatchFixture::resultFor(int id) const
{
    for (const FileResult &result : results.all()) {
        if (result.id == id)
            return result;
    }
    return FileResult{};
}

QByteArray id3v1Tag(const QByteArray &title)
{
    QByteArray tag("TAG");
    // A title longer than 30 bytes is cut and a shorter one is NUL-padded; the remaining fields up
    // to 128 bytes stay zero.
    tag += title.leftJustified(30, '\0', true);
    tag += QByteArray(128 - tag.size(), '\0');
    return tag;
}
