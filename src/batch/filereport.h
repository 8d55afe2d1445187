#pragma once

#include "batch/batchresult.h"
#include "joblist/fileentry.h"
#include "platform/texttable.h"

#include <QString>

#include <optional>

// The report of one processed file as the results window shows it: the source, the new file,
// the tags and the outcome, with CR LF line breaks. Without its entry (it left the job list) the
// source and tag lines stay empty.
QString FileReportText(const FileResult &result, const std::optional<FileEntry> &entry, const TextTable &texts);
