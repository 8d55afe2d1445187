#pragma once

#include <QSet>
#include <QString>

#include <mutex>
#include <sys/types.h>

// A batch reserves its encoder outputs beside their targets (see batchplacement.h), so a batch
// that is killed leaves them there. The journal records each reserved output with its device and
// inode in a file of the batch's own, locked while the batch runs; the next batch removes what
// the journals of ended batches still point to.
class OutputJournal
{
public:
    // Starts a journal in `folder` (created private when missing). With an empty folder, or when
    // no journal can be made there, nothing is recorded.
    explicit OutputJournal(const QString &folder);
    // An orderly end: the journal goes, and with it every record, unless an output it records
    // (and does not keep on purpose) is still there; then it stays for a later batch to finish.
    ~OutputJournal();
    OutputJournal(const OutputJournal &) = delete;
    OutputJournal &operator=(const OutputJournal &) = delete;

    bool active() const { return fd >= 0; }
    // Records `target` as a file the batch is about to reserve an output for, and its folder (with
    // the folder's identity). The clean-up acts only on outputs named after a recorded target,
    // in a recorded folder that is still the very folder recorded.
    void target(const QString &path);
    // Records the file now at `path` as a reserved output. Each record may come from any thread.
    void reserved(const QString &path);
    // Records that the batch is about to claim `path` for an output by creating it empty; until
    // the claim is recorded with reserved(), the clean-up removes only an empty file there that
    // is no older than this record.
    void claiming(const QString &path);
    // Records that the output at `path` is kept on purpose (it could not be placed).
    void kept(const QString &path);
    // Records a running encoder, so that the clean-up after a killed batch can end it before it
    // removes the output that encoder may still be writing.
    void encoderStarted(pid_t pid);

private:
    void append(const QByteArray &line);

    int fd = -1;
    QByteArray journalPath;
    std::mutex appending; // the files in work record at the same time
    QSet<QByteArray> recordedFolders; // under `appending`
};

// Removes the outputs recorded by journals in `folder` whose batches have ended without an
// orderly end: a recorded path is removed only when it is still the very file recorded (same
// device and inode) and was not kept on purpose. An encoder such a journal records that still runs
// (the very process: same start time, and its program is the encoder at `encoderPath`) is ended
// first, and waited for, so that it cannot create or fill its output after the clean-up. Journals
// of running batches stay untouched, and so does a journal with a recorded output that could not
// be removed. Returns the number of files removed.
//
// A journal is not trusted beyond what a batch could have written: a record is acted on only when
// it is plausible. A file goes only when its name is an output name of a recorded target (the
// target's name + ".out", + "." + digits + ".out", or "." + digits + ".out") in that target's
// folder, which must be recorded and still be the very folder recorded; a process is ended only
// when it runs the encoder (no process without `encoderPath`). Other records are ignored.
int RemoveAbandonedOutputs(const QString &folder, const QString &encoderPath = QString());
