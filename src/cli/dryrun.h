#pragma once

#include "encoder/encodersettings.h"
#include "joblist/addcontext.h"
#include "platform/texttable.h"

#include <cstdio>

class JobList;

// Prints on `stream` what a batch with `settings` would do with every file of `jobs`, one line
// each (source, what would happen, MB before, estimated MB after, estimated change; tab
// separated), then a line for each output folder of this program that the adding left out
// (`leftOut` may hold other things too; the folder's files count as left out), then the
// estimated totals. Reads nothing and writes nothing but the stream. False when the stream
// failed.
bool PrintDryRun(std::FILE *stream, const JobList &jobs, const QList<LeftOut> &leftOut, const EncoderSettings &settings,
                 const TextTable &texts);
