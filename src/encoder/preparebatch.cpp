/*
 * Decides whether a batch may start: it checks the settings, the checked files and, when sources
 * will be replaced, asks the user. It then fills the prepared batch from the request.
 */
#include "encoder/preparebatch.h"

#include "platform/pathrules.h"

QString UnusableSettingsText(const TextTable &texts, const EncoderSettings &settings)
{
    // The entry holds both reasons, one a line: the output folder, then the bitrate limits.
    const QStringList reasons = texts.text(TextId::FolderOrLimitsUnusable).split(QLatin1Char('\n'));
    const bool folderFails = settings.outputMode == 0 && !IsValidFolderPath(settings.outputFolder, false);
    // An entry that does not split into exactly two lines is shown whole, since its lines cannot
    // be matched to the two reasons.
    if (reasons.size() != 2)
        return reasons.join(QLatin1Char('\n'));
    // The folder reason wins when both fail, since the folder is checked first.
    return folderFails ? reasons[0] : reasons[1];
}

bool PrepareBatch(const BatchRequest &request, const TextTable &texts, BatchQuestions &questions,
                  PreparedBatch *batch)
{
    // No batch while files are still being added or when the job list is empty; nothing is shown
    // to the user in that case.
    if (request.addingFiles || request.jobListCount <= 0)
        return false;

    // ValidateSettings returns -1 only when the ranges hold, so each case gets its own message.
    switch (ValidateSettings(request.settings, true)) {
    case SettingsBatchConditionFails:
        questions.showMessage(texts.text(TextId::SettingsTitle), UnusableSettingsText(texts, request.settings),
                              BatchQuestions::Icon::Warning);
        return false;
    case SettingsOutOfRange:
        questions.showMessage(texts.text(TextId::SettingsTitle), texts.text(TextId::SettingsInvalid),
                              BatchQuestions::Icon::Warning);
        return false;
    default:
        break;
    }

    if (request.checkedIds.isEmpty()) {
        questions.showMessage(texts.text(TextId::InformationTitle), texts.text(TextId::NothingCheckedNotice),
                              BatchQuestions::Icon::Information);
        return false;
    }
    // Mode 2 overwrites the source files, so only a yes lets the batch go on.
    if (request.settings.outputMode == 2
        && !questions.askYesNo(texts.text(TextId::QuestionTitle), texts.text(TextId::ReplaceSourcesQuestion)))
        return false;

    // A null `batch` makes this a check alone: the result is the same, but nothing is filled in.
    if (batch) {
        batch->settings = request.settings;
        batch->queue = request.checkedIds;
    }
    return true;
}
