#pragma once

#include "analysis/audiolength.h"
#include "batch/batchqueue.h"
#include "batch/batchresult.h"
#include "batch/batchstate.h"
#include "batch/timeleft.h"
#include "encoder/encoder.h"
#include "encoder/encodersettings.h"
#include "encoder/runlimit.h"
#include "encoder/validator.h"
#include "joblist/fileentry.h"
#include "platform/roombudget.h"
#include "platform/texttable.h"
#include "platform/uniquefd.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BatchScheduler;
class BatchUi;
class JobList;
class OutputJournal;
class SourceLock;

// Everything one batch works from, fixed before the worker starts.
struct BatchJob
{
    const JobList *jobList = nullptr;
    BatchQueue queue;
    EncoderSettings settings;
    // The program that re-encodes the files (never null), and the settings part of its command
    // line as its settingsArguments() made them from `settings`.
    std::shared_ptr<const Encoder> encoder = DefaultEncoder();
    QStringList encoderArguments;
    QString encoderPath;
    // Repairs the file at the given path in place (the validator pass); unset when there is no
    // validator, and the copy is then encoded as it is.
    RepairStep repair;
    // How long the encoder and the validator may work on one file before they are ended.
    RunLimit runLimit;
    // The room of the repair copies, shared by the files in work and the adding; null means the
    // program's own (RoomBudget::repairCopies).
    platform::RoomBudget *repairRoom = nullptr;
    QString tempFolder;           // ends with "/"
    // Where repair copies go, ending with "/": private and on disk (a copy can be as large as a
    // song); empty means tempFolder.
    QString repairFolder;
    // Where the journals of reserved encoder outputs live (see outputjournal.h); empty means
    // tempFolder + "outputs/". Every front end that shares it cleans up after the others.
    QString outputJournalFolder;
    std::optional<int> encoderNice;
    // With keepFolderStructure: the folder (ending with "/") whose subfolders are recreated below
    // the output folder; empty means the folder all listed files share. Shards of one collection
    // given the same base place their files as one batch of the whole collection would.
    QString structureBase;
    // How many files are in work at once (1: one after the other).
    int parallelFiles = 1;
};

// Re-encodes one file of a batch through all of its steps: output folder and name, the
// overwrite question, repair, the encoder run with its progress, the checks, tags, permissions
// and dates, placement, and its FileResult unless it was abandoned. It knows nothing of the other
// files: what it shares with them (questions, targets, progress, encoder starts) goes through the
// BatchScheduler, on whose slot thread it runs.
class BatchWorker
{
public:
    enum class FileEnd { Record, Abandon, EndBatch };
    enum class Answer { None, ReplaceAll, KeepAll };

    // `order` is the file's place in the batch's queue.
    BatchWorker(BatchScheduler &batch, const FileEntry &entry, int order);
    ~BatchWorker();

    FileEnd run(FileResult &result);

private:
    struct FileWork
    {
        FileStatus status = FileStatus::Unfinished;
        QString errorText;
        // The file the encoder reads, as the name of its descriptor (`readFd`): the locked source
        // or the repaired copy. Every step reads it through that descriptor, never by a name.
        QString source;
        int readFd = -1;
        const SourceLock *sourceLock = nullptr; // the locked source, its identity recorded
        QString repairCopy;
        platform::RoomBudget::Claim repairRoom; // held while the repair copy exists
        platform::UniqueFd repairFd;
        int folderFd = -1; // the output folder, opened once; the output and the target are in it
        QString encoderOutput; // the reserved output's path, for the journal and the rename
        platform::UniqueFd outputFd;
        QString output; // the reserved output as the name of its descriptor
        QString target;
        bool replace = false;
        bool repairDone = false;
        bool repaired = false; // a repaired copy of the source is what the encoder read
        AudioLength sourceLength;   // the walk of the file the encoder reads
        AudioLength originalLength; // the walk of the user's file
        bool killed = false;
        quint32 exitCode = 0;
        qint64 runDuration = 0;
    };

    FileEnd processFile(const FileEntry &entry, FileResult &result);
    QString outputFolderFor(const FileEntry &entry) const;
    void encode(const FileEntry &entry, FileWork &work);
    // True when the user asked the batch, or this file, to end or to hold.
    bool endRequested();
    void measureSource(FileWork &work);
    void check(const FileEntry &entry, FileWork &work);
    // False when the output falls short of its source (status and reason set); `passed` tells
    // whether the lengths could be compared and matched.
    bool checkLength(FileWork &work, bool &passed);
    bool repair(FileWork &work);
    QString repairFolder() const;
    void place(const FileEntry &entry, FileWork &work);
    // Tells a failed encoding that found no room for its output (a read-only or full file
    // system) from one that failed on its own.
    static void explainFailedOutput(FileWork &work);
    static void appendSourceId3v1(const QString &source, const QString &output);
    void askDiskFull(const QString &target);
    // Waits out a pause; true when the file shall start again from the beginning.
    bool waitWhileHolding(const FileWork &work);

    void setFileProgress(float percent);
    void discountTime(qint64 milliseconds);

    BatchScheduler &batch;
    const FileEntry &entry;
    const int order;
    const BatchJob &job;
    BatchState &state;
    const TextTable &texts;
};
