#include "encoder/preparebatch.h"

#include "encoder/encoderarguments.h"

bool PrepareBatch(const BatchRequest &request, const TextTable &texts, BatchQuestions &questions,
                  PreparedBatch *batch)
{
    using namespace BatchTexts;
    if (request.addingFiles || request.jobListCount <= 0)
        return false;

    switch (ValidateSettings(request.settings, true)) {
    case SettingsBatchConditionFails:
        questions.showMessage(texts.text(SettingsTitle), texts.text(FolderOrLimitsUnusable),
                              BatchQuestions::Icon::Warning);
        return false;
    case SettingsOutOfRange:
        questions.showMessage(texts.text(SettingsTitle), texts.text(SettingsInvalid),
                              BatchQuestions::Icon::Warning);
        return false;
    default:
        break;
    }

    if (request.checkedIds.isEmpty()) {
        questions.showMessage(texts.text(NoticeTitle), texts.text(NothingChecked),
                              BatchQuestions::Icon::Information);
        return false;
    }
    if (request.settings.outputMode == 2
        && !questions.askYesNo(texts.text(QuestionTitle), texts.text(ReplaceSources)))
        return false;

    if (batch) {
        batch->settings = request.settings;
        batch->queue = request.checkedIds;
        batch->arguments = BuildEncoderArguments(request.settings);
    }
    return true;
}
