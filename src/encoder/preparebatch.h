#pragma once

#include "encoder/encodersettings.h"
#include "platform/texttable.h"

#include <QList>

// The questions and notices of the start command; the window shows message boxes, tests
// answer from a script.
class BatchQuestions
{
public:
    enum class Icon { Information, Warning, Question };

    virtual ~BatchQuestions() = default;
    virtual void showMessage(const QString &title, const QString &text, Icon icon) = 0;
    // A yes/no question with a question icon; true for yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
};

// What the start command knows when the user presses it.
struct BatchRequest
{
    EncoderSettings settings;  // as read from the settings panel
    bool addingFiles = false;  // the adding job is busy
    int jobListCount = 0;      // entries in the job list
    QList<int> checkedIds;     // the ids of the checked rows, first row to last
};

// What a batch starts with.
struct PreparedBatch
{
    EncoderSettings settings;
    QList<int> queue;          // ids of the files to process, in row order
};

// The checks and questions of the start command. Returns true and fills `batch` when the batch
// may start; otherwise the user has been told why (or nothing, while files are being added or
// the job list is empty) and `batch` is left alone.
bool PrepareBatch(const BatchRequest &request, const TextTable &texts, BatchQuestions &questions,
                  PreparedBatch *batch);

// Why valid settings cannot start a batch: the one reason that applies, out of the two that the
// text-table entry holds (the output folder, the bitrate limits).
QString UnusableSettingsText(const TextTable &texts, const EncoderSettings &settings);
