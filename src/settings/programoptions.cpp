/*
 * Builds default ProgramOptions and checks loaded ones. DefaultProgramOptions centres each window
 * on the given screen size, and SetFixedColumns forces the two job-list columns that are not
 * stored. ValidProgramOptions bounds every field, so a loader reads the stored fields, fixes the
 * columns, then validates.
 */
#include "settings/programoptions.h"

#include "platform/pathrules.h"

namespace {

bool inRange(int value, int lowest, int highest)
{
    return value >= lowest && value <= highest;
}

bool validPlacement(int x, int y, int width, int height, int minWidth, int minHeight)
{
    return inRange(x, -32767, 32767) && inRange(y, -32767, 32767) && inRange(width, minWidth, 9999)
           && inRange(height, minHeight, 9999);
}

bool validFolder(const QString &folder)
{
    return folder.isEmpty() || IsValidFolderPath(folder, false);
}

} // namespace

ProgramOptions DefaultProgramOptions(QSize screen)
{
    ProgramOptions options;
    // C++ integer division truncates toward zero, as the placement rule wants.
    options.mainX = (screen.width() - options.mainWidth) / 2;
    options.mainY = (screen.height() - options.mainHeight) / 2;
    options.progressX = (screen.width() - options.progressWidth) / 2;
    options.progressY = (screen.height() - options.progressHeight) / 2;
    options.resultsX = (screen.width() - options.resultsWidth) / 2;
    options.resultsY = (screen.height() - options.resultsHeight) / 2;
    return options;
}

void SetFixedColumns(ProgramOptions &options)
{
    options.columnVisible[0] = 1;
    options.columnVisible[1] = 0;
    options.columnOrder[0] = 0;
    options.columnOrder[1] = 1;
    options.columnWidth[0] = 25;
    options.columnWidth[1] = 0;
}

bool ValidProgramOptions(const ProgramOptions &o)
{
    if (!validPlacement(o.mainX, o.mainY, o.mainWidth, o.mainHeight, 560, 370))
        return false;
    // The range check on columnOrder comes first, so indexing placed with it stays within the 14
    // entries.
    std::array<bool, ProgramOptions::ColumnCount> placed{};
    for (int i = 0; i < ProgramOptions::ColumnCount; ++i) {
        if (!inRange(o.columnVisible[i], 0, 1) || !inRange(o.columnOrder[i], 0, 13)
            || !inRange(o.columnWidth[i], 0, 999))
            return false;
        // Fourteen distinct values in 0..13 make columnOrder a permutation.
        if (placed[o.columnOrder[i]])
            return false; // a column twice would leave another one nowhere
        placed[o.columnOrder[i]] = true;
    }
    // Columns 0 and 1 must keep the first two slots, as SetFixedColumns sets them.
    if (o.columnOrder[0] != 0 || o.columnOrder[1] != 1)
        return false;
    // Empty folders pass, so options without a remembered folder stay valid.
    return inRange(o.stayOnTop, 0, 1) && inRange(o.mainMaximized, 0, 1) && validFolder(o.addFilesFolder)
           && validFolder(o.addFolderFolder)
           && validPlacement(o.progressX, o.progressY, o.progressWidth, o.progressHeight, 360, 353)
           && validPlacement(o.resultsX, o.resultsY, o.resultsWidth, o.resultsHeight, 465, 413);
}
