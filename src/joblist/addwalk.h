#pragma once

#include "joblist/addcontext.h"
#include "platform/fileinfo.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <optional>
#include <vector>

// One step of adding, in the order in which the adding job takes them.
struct AddStep
{
    enum class Kind {
        NamedPath,      // a path handed in directly begins: what follows belongs to it
        FolderPath,     // the named path is a folder
        PlaylistPath,   // the named path is read as a playlist
        File,           // a file to add
        LeftOut,        // something left out on purpose, with its reason
        OutputsLeftOut, // `count` audio files in an output folder of the program, left out
    };
    Kind kind = Kind::File;
    QString path;
    bool named = false; // a File handed in directly, not found in a folder or a playlist
    std::optional<platform::FileFacts> facts; // already looked up by the walk
    LeftOutReason reason = LeftOutReason::FolderInPlaylist;
    int count = 0;
};

// Walks the paths handed to the adding job step by step, as far as the caller asks: each path,
// taken whole and with "." and ".." pieces cleaned out of its text, is a folder (its files in name
// order, and its subfolders' when recursing), a file, or a playlist whose entries follow it, in
// order, as files. Which files are added does not depend on what adding them gives, so the walk
// can run ahead of the adding and let the files be examined at once.
class AddWalk
{
public:
    AddWalk(const QStringList &paths, bool recurseFolders, const std::atomic<bool> *abortRequest);
    // The walk over one folder alone: no named paths, no playlists.
    AddWalk(const QString &folder, bool recursive, const std::atomic<bool> *abortRequest);

    // The next step; false at the end of the walk or when the abort request is set.
    bool next(AddStep &step);

private:
    struct FolderItem
    {
        QString name;
        bool isFolder = false;
        bool isLinkedFolder = false; // a symbolic link that leads to a folder
    };
    struct Frame
    {
        QString base; // ends with "/"
        std::vector<FolderItem> items;
        size_t next = 0;
        bool recursive = false;
        bool inOutputFolder = false;
    };
    struct Item
    {
        QString path;
        bool named; // handed in directly, not found in a playlist
    };

    bool aborted() const;
    void enterFolder(const QString &folder, bool recursive);
    bool nextInFolder(AddStep &step);
    void walkItem(Item item);
    int countAudioFiles(const QString &folder) const;
    static std::vector<FolderItem> listFolder(const QString &folder);

    const std::atomic<bool> *abortRequest_;
    bool recurseFolders_ = true;
    std::deque<Item> queue_;
    std::deque<AddStep> ready_; // steps of the path at hand, before its folder's files
    std::vector<Frame> frames_; // the folders being walked, innermost last
};

// True for the extensions of MPEG audio files: mp1, mp2 and mp3, in any case.
bool HasAudioExtension(const QString &path);
