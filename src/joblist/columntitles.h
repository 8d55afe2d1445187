#pragma once

#include "joblist/rowmodel.h"

#include <QString>
#include <vector>

struct TextTable;

// The job list's columns, by index.
namespace JobColumn {
enum : int {
    Check = 0, // holds the row's check box, no text
    Id = 1,    // the entry's id, always hidden
    Path,
    Title,
    Artist,
    Album,
    Size,
    Modified,
    Bitrate,
    BitrateKind,
    StereoMode,
    SampleRate,
    Copyright,
    Original,
    Count
};
}

// The title shown in the header of a job-list column. The texts of columns 2-13 are also the
// column menu's item texts, so they carry a keyboard accelerator that the header must not show:
// "&" marks it in most languages, while Korean (language 5) appends it in brackets, such as
// "(&P)", which is cut off (the size column's text ends in a longer suffix).
QString ColumnTitle(const TextTable &texts, int language, int column);

std::vector<SortKind> JobListSortKinds();
