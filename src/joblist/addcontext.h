#pragma once

#include "encoder/runlimit.h"
#include "encoder/validator.h"
#include "joblist/fileentry.h"
#include "platform/roombudget.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>

class JobList;

// The toggles and services that adding files depends on, fixed for one run of the adding job.
struct AddOptions
{
    bool recurseFolders = true; // a folder brings its subfolders' files too
    bool repairInvalid = true;  // let the validator repair a copy of a file the scan refuses
    bool checkNewFiles = true;  // new rows start checked
    // Threads that examine files at once; 0 means every core the program may run on. The list
    // comes out the same with any number.
    int threads = 0;
    QString tempFolder;         // private folder for repair copies, ending with "/"
    // Repairs the file at the given path in place; empty when no validator is at hand, which
    // makes a refused file stay refused.
    RepairStep repair;
    // Ends a repair in work when set (the adding's abort request, so that an abort or a request
    // to end the program need not wait for the validator); may be null.
    const std::atomic<bool> *stopRepair = nullptr;
    // How long the validator may work on a copy.
    RunLimit repairLimit;
    // The room of the repair copies, shared with everything else that makes such copies; null
    // means the program's own (RoomBudget::repairCopies).
    platform::RoomBudget *repairRoom = nullptr;

    // Repairs with the stream validator program at `validatorPath`.
    void useValidator(const QString &validatorPath);
};

// Why a file did or did not join the list.
enum class EntryOutcome {
    Added,
    WrongExtension, // not .mp1, .mp2 or .mp3
    Missing,        // cannot be examined
    HiddenOrSystem, // a hidden name, or not a regular file
    TooSmall,       // under 4096 bytes
    AlreadyListed,  // an entry has this path, or is this file (device and inode) under another
    NotMpeg,        // the stream scan refused it (also after a repair)
    // The stream scan refused it, and a repair could not be tried or finished:
    NoRoomToRepair,       // the repair folder's disk has no room for a copy
    RepairCopyUnwritable, // no copy can be written in the repair folder (read-only, refused)
    RepairTimedOut,       // the validator passed its time limit and was ended
};

// Why something met while adding was left out on purpose; the front ends name it with its reason.
enum class LeftOutReason {
    FolderInPlaylist, // a playlist entry names a folder: playlists name files, never whole folders
    LinkedFolder,     // a symbolic link to a folder inside an added folder is not followed
    OutputFolder,     // a folder this program made for its new files, met inside an added folder
    PathTooLong,      // a file or folder whose full path is longer than the system can open
    WebAddress,       // a playlist entry that is a web address, not a file
};

struct LeftOut
{
    QString path; // for a web address: the entry as the playlist has it
    LeftOutReason reason;
    int files = 0; // for an output folder: the audio files in it and its subfolders
};

// The words for a reason, as the front ends show them.
QString LeftOutReasonText(LeftOutReason reason);
// The words for one thing left out: its reason, with the count of files an output folder held.
QString LeftOutText(const LeftOut &item);

// What one path handed to AddPaths came to, with everything it brought along.
struct PathReport
{
    enum class Kind { File, Folder, Playlist };
    QString path;
    Kind kind = Kind::File;
    EntryOutcome outcome = EntryOutcome::Missing; // for a file: its own outcome
    int added = 0;  // entries added for this path (a folder's or playlist's files included)
    int listed = 0; // files it named that the list already held
    QList<LeftOut> leftOut; // what it brought along that was left out on purpose
};

// Hears of the adding job's results, on the thread that adds.
class AddListener
{
public:
    virtual ~AddListener() = default;
    virtual void entryAdded(const FileEntry &entry, bool checked) = 0;
    virtual void pathDone(const PathReport &) {}
};

// Everything one run of adding works with.
struct AddContext
{
    explicit AddContext(JobList &jobList) : list(jobList) {}

    JobList &list;
    AddOptions options;
    const std::atomic<bool> *abortRequest = nullptr;
    AddListener *listener = nullptr;
    int added = 0;  // entries added so far in this run
    int listed = 0; // files met that the list already held
    QList<LeftOut> leftOut; // everything left out on purpose in this run, in order
    int leftOutOutputs = 0; // audio files in output folders of the program, left out (also in leftOut)

    bool aborted() const { return abortRequest && abortRequest->load(std::memory_order_relaxed); }
};
