/*
 * Tests PrepareBatch, which checks a BatchRequest in a fixed order and either accepts it or
 * refuses it. On acceptance it fills a PreparedBatch with the checked ids and the settings; on
 * refusal it leaves the batch untouched. Every message and question goes through BatchQuestions,
 * which is scripted here and records each call as one string, so a case can compare exactly what
 * was shown.
 */
#include "encoder/preparebatch.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers yes/no questions from a script and records everything it was shown.
class ScriptedQuestions : public BatchQuestions
{
public:
    // Answers are taken from the front; once the script runs out, every question is answered no.
    QList<bool> answers;
    QStringList shown;

    void showMessage(const QString &title, const QString &text, Icon icon) override
    {
        // Records title, text and icon number joined by "|", which is the form the expected
        // strings use.
        shown << QStringLiteral("message %1|%2|%3").arg(title, text).arg(int(icon));
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        shown << QStringLiteral("question %1|%2").arg(title, text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
};

// Each entry reads "T<id>", so the expected strings name text ids. FolderOrLimitsUnusable holds
// two lines, and the cases show that only the applicable line is displayed.
TextTable numberedTexts()
{
    TextTable table;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        table.entries << QStringLiteral("T%1").arg(i);
    // The two reasons why a batch cannot start, one a line; only the one that applies is shown.
    table.entries[TextId::FolderOrLimitsUnusable] = QStringLiteral("T%1 folder\nT%1 limits").arg(TextId::FolderOrLimitsUnusable);
    return table;
}

// These are default settings with an absolute desktop folder, four jobs and three checked ids in
// non-sorted order; the "ready" case shows this request passes every check silently.
BatchRequest readyRequest()
{
    BatchRequest request;
    request.settings = DefaultEncoderSettings(QStringLiteral("/home/u/Desktop/"));
    request.jobListCount = 4;
    request.checkedIds = {7, 3, 12};
    return request;
}

// Icons are kept as numbers because showMessage records them with %3 as ints.
const QString Warning = QString::number(int(BatchQuestions::Icon::Warning));
const QString Information = QString::number(int(BatchQuestions::Icon::Information));

struct BatchCase
{
    const char *name;
    std::function<void(BatchRequest &)> change;
    QList<bool> answers;
    bool accepted;
    QStringList shown;
};

// Cases fix this order: adding files or an empty list refuses without a word, even when an answer
// is scripted. Next come invalid settings, then the output folder (only when outputMode uses it),
// then inverted limits, then nothing checked, and last the replace question, whose answer decides
// the outcome.
TEST(PrepareBatch, ChecksAndQuestionsInOrder)
{
    const BatchCase cases[] = {
        {"ready", [](BatchRequest &) {}, {}, true, {}},
        {"adding files refuses silently", [](BatchRequest &r) { r.addingFiles = true; r.settings.outputMode = 2; },
         {true}, false, {}},
        {"empty job list refuses silently", [](BatchRequest &r) { r.jobListCount = 0; r.checkedIds.clear(); },
         {}, false, {}},
        {"out of range", [](BatchRequest &r) { r.settings.channelMode = 4; }, {}, false,
         {QStringLiteral("message T%1|T%2|").arg(TextId::SettingsTitle).arg(TextId::SettingsInvalid) + Warning}},
        {"no output option chosen", [](BatchRequest &r) { r.settings.outputMode = -1; }, {}, false,
         {QStringLiteral("message T%1|T%2|").arg(TextId::SettingsTitle).arg(TextId::SettingsInvalid) + Warning}},
        {"unusable folder", [](BatchRequest &r) { r.settings.outputFolder = "/music/out"; }, {}, false,
         {QStringLiteral("message T%1|T%2 folder|").arg(TextId::SettingsTitle).arg(TextId::FolderOrLimitsUnusable) + Warning}},
        {"relative folder", [](BatchRequest &r) { r.settings.outputFolder = "output/"; }, {}, false,
         {QStringLiteral("message T%1|T%2 folder|").arg(TextId::SettingsTitle).arg(TextId::FolderOrLimitsUnusable) + Warning}},
        {"unusable folder and inverted limits",
         [](BatchRequest &r) {
             // With both the folder and the limits bad, only the folder line appears, since the
             // folder is checked first.
             r.settings.outputFolder = "output/";
             r.settings.vbrAdvanced = 1;
             r.settings.vbrMinBitrate = 13;
             r.settings.vbrMaxBitrate = 12;
         },
         {}, false, {QStringLiteral("message T%1|T%2 folder|").arg(TextId::SettingsTitle).arg(TextId::FolderOrLimitsUnusable) + Warning}},
        {"unusable folder not in use, inverted limits",
         [](BatchRequest &r) {
             // With outputMode 1 the bad folder goes unchecked, so the limits line is reported
             // instead.
             r.settings.outputMode = 1;
             r.settings.outputFolder = "output/";
             r.settings.vbrAdvanced = 1;
             r.settings.vbrMinBitrate = 13;
             r.settings.vbrMaxBitrate = 12;
         },
         {}, false, {QStringLiteral("message T%1|T%2 limits|").arg(TextId::SettingsTitle).arg(TextId::FolderOrLimitsUnusable) + Warning}},
        {"inverted limits",
         [](BatchRequest &r) { r.settings.vbrAdvanced = 1; r.settings.vbrMinBitrate = 13; r.settings.vbrMaxBitrate = 12; },
         {}, false, {QStringLiteral("message T%1|T%2 limits|").arg(TextId::SettingsTitle).arg(TextId::FolderOrLimitsUnusable) + Warning}},
        {"settings are checked before the checked rows",
         [](BatchRequest &r) { r.settings.encoderQuality = 10; r.checkedIds.clear(); }, {}, false,
         {QStringLiteral("message T%1|T%2|").arg(TextId::SettingsTitle).arg(TextId::SettingsInvalid) + Warning}},
        {"nothing checked", [](BatchRequest &r) { r.checkedIds.clear(); }, {}, false,
         {QStringLiteral("message T%1|T%2|").arg(TextId::InformationTitle).arg(TextId::NothingCheckedNotice) + Information}},
        {"replacing sources, yes", [](BatchRequest &r) { r.settings.outputMode = 2; }, {true}, true,
         {QStringLiteral("question T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::ReplaceSourcesQuestion)}},
        {"replacing sources, no", [](BatchRequest &r) { r.settings.outputMode = 2; }, {false}, false,
         {QStringLiteral("question T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::ReplaceSourcesQuestion)}},
        {"replacing sources needs no usable folder",
         [](BatchRequest &r) { r.settings.outputMode = 2; r.settings.outputFolder.clear(); }, {true}, true,
         {QStringLiteral("question T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::ReplaceSourcesQuestion)}},
        {"nothing checked is told before the replace question",
         [](BatchRequest &r) { r.settings.outputMode = 2; r.checkedIds.clear(); }, {true}, false,
         {QStringLiteral("message T%1|T%2|").arg(TextId::InformationTitle).arg(TextId::NothingCheckedNotice) + Information}},
    };
    const TextTable texts = numberedTexts();
    for (const BatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        BatchRequest request = readyRequest();
        c.change(request);
        ScriptedQuestions questions;
        questions.answers = c.answers;
        PreparedBatch batch;
        // The batch is seeded with 99 so that any write during a refusal shows up.
        batch.queue = {99};
        EXPECT_EQ(PrepareBatch(request, texts, questions, &batch), c.accepted);
        EXPECT_EQ(questions.shown, c.shown);
        if (c.accepted) {
            // Accepted batches keep the checked ids in their given order, 7, 3, 12.
            EXPECT_EQ(batch.queue, request.checkedIds);
            EXPECT_EQ(batch.settings, request.settings);
        } else {
            EXPECT_EQ(batch.queue, QList<int>{99}) << "a refused batch leaves the previous one alone";
        }
    }
}

} // namespace
