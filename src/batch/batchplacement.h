#pragma once

#include <QString>

#include <functional>

// How a finished encoder output takes its place. The output is flushed to disk and then renamed
// over the target in one step, so whoever looks at the target (and a crash at any moment) sees
// either the old file whole or the new one whole. The target is never deleted first.

// A name for the encoder's output beside `target`: target + ".out", or, when a file of that name
// already exists (it is not ours to overwrite), target + "." + a random number + ".out"; when
// the target's name is too long for a suffix, "." + a random number + ".out" in its folder. The
// name is claimed by creating an empty file. When no name can be claimed (a read-only or full
// file system, a folder that refuses new files) the result is empty and `errorCode` (when given)
// holds the system's reason: an existing file is never taken over. `beforeClaiming`, when given,
// hears each name just before it is claimed (the output journal notes it, so that a batch killed
// between the claim and its record leaves nothing behind).
QString ReserveEncoderOutput(const QString &target, int *errorCode = nullptr,
                             const std::function<void(const QString &)> &beforeClaiming = {});

// The same in the folder open at `folderFd`, which holds `target` (only its name part counts
// there): each name is created in that folder, never through a symbolic link, private to the user
// (0600); its descriptor (close-on-exec, open for reading) goes to `*outputFd`. The output is then
// reached through that descriptor only, writers through its name "/dev/fd/N" (uniquefd.h):
// whoever may change the folder cannot redirect a write to another file.
QString ReserveEncoderOutput(int folderFd, const QString &target, int *outputFd, int *errorCode = nullptr,
                             const std::function<void(const QString &)> &beforeClaiming = {});

// Flushes `output`, renames it over `target` and flushes the folder entry. Returns 0, or the
// system error code; on failure `output` is left where it was and `target` untouched.
int PlaceOutput(const QString &output, const QString &target);

// The same for an output reserved in the folder open at `folderFd` and open at `outputFd`: it is
// flushed through its descriptor, renamed within that folder from the name part of `output` to the
// name part of `target`, and the folder is flushed. The rename happens only while the output's
// name still leads to that very file (no link, nothing put in its place), and the target name must
// lead to it afterwards; otherwise the result is ESTALE.
int PlaceOutput(int folderFd, int outputFd, const QString &output, const QString &target);

// True when `name` (its name part) in the folder open at `folderFd` is the very file open at `fd`,
// not a symbolic link.
bool NameLeadsTo(int folderFd, const QString &name, int fd);

// Removes `name` (its name part) from the folder open at `folderFd` when it is still the file open
// at `fd`; whatever has been put in its place stays.
void RemoveOwnFile(int folderFd, const QString &name, int fd);
