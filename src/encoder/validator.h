#pragma once

#include <QString>

#include <atomic>
#include <functional>

// How a validator run ended.
enum class RepairRun {
    Ended,      // the validator ended by itself (whatever it made of the file)
    NotStarted, // no validator, or it could not be started: the file is as it was
    TimedOut,   // it worked past its time limit and was ended: the file may be half repaired
    Stopped,    // the caller's stop flag was set while it worked, and it was ended
};

// Lets the stream validator repair the MPEG audio file at `filePath` in place: it fixes stream
// errors, keeps no backup and keeps the file's time stamps. Callers pass a temporary copy, never
// the user's file. Blocks until the validator has ended; its output is read and discarded. A
// validator still at work after `limitMs` (negative: the RunLimit for the file's size), or when
// `stop` is set, is killed and waited for.
RepairRun RepairWithValidator(const QString &validatorPath, const QString &filePath, qint64 limitMs = -1,
                              const std::atomic<bool> *stop = nullptr);

// A repair step as the adding and the batch call it: repairs the file at the path in place within
// the time limit and ends early when the flag (which may be null) is set.
using RepairStep = std::function<RepairRun(const QString &filePath, qint64 limitMs, const std::atomic<bool> *stop)>;
