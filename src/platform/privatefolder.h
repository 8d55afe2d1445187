#pragma once

#include <QString>

#include <sys/types.h>

struct stat;

// Private per-user folders. Other users may be able to create entries in the places these live
// (the system temp folder), and the program deletes what it finds in them, so a folder that is a
// symbolic link or belongs to someone else is refused, never followed.
namespace platform {

// The per-user runtime folder, ending with "/", which holds the single-instance lock, its socket
// and the temp folder: $XDG_RUNTIME_DIR when it names a folder that `isPrivateRuntimeFolder`
// accepts, else the private folder "runtime-<host name>/" in the user's cache folder (the host's
// name keeps two machines that share a home folder apart). Never a folder in the shared temp
// path, where another user could plant one first. Empty when neither can be had safely.
QString userRuntimeFolder(const QString &name);

// Whether a folder with these facts (from fstat on the folder itself, never through a symbolic
// link) may serve as the runtime folder of user `user`: a folder of that user that no one else
// may write to. A folder others may write to would let them take the lock and the socket, and
// receive the paths of this user's second starts.
bool isPrivateRuntimeFolder(const struct stat &facts, uid_t user);

// The per-user cache folder of the program, ending with "/": <cache>/<name>/ with <cache> being
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache; created with mode 0700 on first
// use. Unlike the runtime folder it lies on disk, so it suits files as large as a song (repair
// copies). Empty when it cannot be had safely.
QString userCacheFolder(const QString &name);

// Creates `path` (missing parent folders too) as a folder only this user can enter (0700), or
// accepts it when it already is a real folder owned by this user (its mode is then tightened to
// 0700). False, with nothing changed inside, when the path is a symbolic link, not a folder, or
// owned by another user.
bool createPrivateFolder(const QString &path);

// Deletes every non-folder entry directly inside `path`, then the folder itself if it is then
// empty. Does nothing for an empty or missing path, a symbolic link or a folder of another user.
// Subfolders and their contents stay. Reports nothing.
void removeFolderFiles(const QString &path);

} // namespace platform
