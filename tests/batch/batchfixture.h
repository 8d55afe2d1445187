#pragma once

#include "batch/batchresult.h"
#include "batch/batchstate.h"
#include "batch/batchui.h"
#include "batch/batchscheduler.h"
#include "joblist/joblist.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

// Answers the batch's questions from a script and notes what was asked.
class ScriptedUi : public BatchUi
{
public:
    OverwriteAnswer askOverwrite(const OverwriteRequest &request) override;
    bool askYesNo(const QString &title, const QString &text) override;

    void answerOverwrite(QList<OverwriteAnswer> answers);
    void answerYesNo(QList<bool> answers);
    QStringList overwriteAsked() const;
    QStringList yesNoAsked() const; // "title|text"

    // Runs while a question is open, on the asking thread (to change the state meanwhile).
    std::function<void()> whileAsking;

private:
    mutable std::mutex lock;
    QList<OverwriteAnswer> overwriteAnswers;
    QList<bool> yesNoAnswers;
    QStringList overwriteQuestions;
    QStringList yesNoQuestions;
};

// One encoder start as the fake encoder logged it.
struct EncoderStart
{
    qint64 pid = 0;
    int nice = 0;
    QStringList arguments; // input and output as the names their descriptors lead to
    QString input() const { return arguments.value(arguments.size() - 2); }
    QString output() const { return arguments.value(arguments.size() - 1); }
    // Input and output as the encoder was given them ("/dev/fd/N" for a descriptor handed over).
    QString handedInput;
    QString handedOutput;
};

// A batch set up in a temporary folder: sources, the fake encoder (its behaviour from a control
// file beside it), a repair step that notes its calls, and a job list.
class BatchFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    QString path(const QString &relative) const { return root.filePath(relative); }
    // Writes the fake encoder's control text (a log line is added).
    void encoderControl(const QString &text);
    // Writes a source file and lists it; returns its id (queued unless told otherwise).
    int addSource(const QString &relative, const QByteArray &bytes = QByteArray(8192, 'x'),
                  bool needsRepair = false, bool queued = true);
    // Lists a file that is already there, as the adding job would.
    int listFile(const QString &relative, bool needsRepair = false, bool queued = true);
    void runWorker();

    QList<EncoderStart> encoderStarts() const;
    int encoderEnds() const;
    QStringList repairCalls() const; // the files handed to the repair step
    void forgetRepairs();
    FileResult resultFor(int id) const; // status Unfinished with id 0 when none

    QTemporaryDir root;
    JobList jobs;
    BatchJob job;
    BatchState state;
    ResultList results;
    ScriptedUi ui;
    TextTable texts;
    std::function<int(const QString &)> placementFault;
    std::function<void(int order)> encoderEndedOnRequest; // see BatchScheduler
    std::function<void(int order)> encoderStarting;       // see BatchScheduler

private:
    mutable std::mutex repairLock;
    QStringList repaired;
};

// An ID3v1 block with the given title.
QByteArray id3v1Tag(const QByteArray &title);
