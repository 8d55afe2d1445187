#pragma once

#include <QString>

// Lets the stream validator repair the MPEG audio file at `filePath` in place: it fixes stream
// errors, keeps no backup and keeps the file's time stamps. Callers pass a temporary copy, never
// the user's file. Blocks until the validator has ended, without a time limit; its output is read
// and discarded. A validator that cannot be started leaves the file as it was, silently.
void RepairWithValidator(const QString &validatorPath, const QString &filePath);
