#pragma once

#include "encoder/encodersettings.h"
#include "platform/texttable.h"

#include <cstdio>

class JobList;

// Prints on `stream` what a batch with `settings` would do with every file of `jobs`, one line
// each (source, what would happen, MB before, estimated MB after, estimated change; tab
// separated), then the estimated totals. Reads nothing and writes nothing but the stream.
// False when the stream failed.
bool PrintDryRun(std::FILE *stream, const JobList &jobs, const EncoderSettings &settings, const TextTable &texts);
