#pragma once

#include <QSize>
#include <QString>

#include <array>

// Where the windows were, the job-list column layout and the add dialogs' last folders; kept in
// the Properties file. Folders are POSIX folder paths ending in "/", or empty.
struct ProgramOptions
{
    static constexpr int ColumnCount = 14;
    using Columns = std::array<int, ColumnCount>;

    int mainX = 0;
    int mainY = 0;
    int mainWidth = 560;
    int mainHeight = 370;
    Columns columnVisible{1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0};
    Columns columnOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    Columns columnWidth{25, 0, 150, 120, 100, 80, 70, 125, 50, 80, 80, 65, 65, 60};
    int stayOnTop = 0;
    int mainMaximized = 0;
    QString addFilesFolder;
    QString addFolderFolder;
    int progressX = 0;
    int progressY = 0;
    int progressWidth = 360;
    int progressHeight = 353;
    int resultsX = 0;
    int resultsY = 0;
    int resultsWidth = 465;
    int resultsHeight = 413;

    bool operator==(const ProgramOptions &) const = default;
};

// The defaults, with each window centred on a primary screen of the given size.
ProgramOptions DefaultProgramOptions(QSize screen);

// Columns 0 and 1 of the job list are fixed: shown / hidden, first and second, 25 and 0 wide.
void SetFixedColumns(ProgramOptions &options);

// Whether every field lies in the range a loaded file may give it. The column order must also
// be a real display order: columns 2..13 each exactly once behind the fixed columns 0 and 1.
bool ValidProgramOptions(const ProgramOptions &options);
