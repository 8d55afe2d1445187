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

// Flushes `output`, renames it over `target` and flushes the folder entry. Returns 0, or the
// system error code; on failure `output` is left where it was and `target` untouched.
int PlaceOutput(const QString &output, const QString &target);
