/*
 * Builds the title and text of each help notice from the language's text table, and the about
 * notice from the information table. BuildHelpNotice picks a topic, a fixed height and a list of
 * lines by command number. It then joins the lines with CR LF and makes the title from the Help
 * menu text and the topic text, both without their accelerator marks. The about notice skips that
 * last step, returning early with its own size and flags and an empty title.
 */
#include "ui/helptexts.h"

#include "analysis/streaminfo.h"
#include "encoder/leveltables.h"
#include "platform/texttable.h"
#include "shell/programname.h"

#include <QStringList>

namespace {

constexpr int KoreanLanguage = 5;

QString noAmpersand(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// For Korean the last four characters are cut whatever they are, and any other ampersand stays; a
// text shorter than four characters becomes empty. Other languages only lose their ampersands.
QString cutMnemonic(const QString &text, int language)
{
    // Korean menu texts end in their accelerator in brackets, such as "(&H)".
    return language == KoreanLanguage ? text.left(std::max<qsizetype>(0, text.size() - 4)) : noAmpersand(text);
}

// Every line, the last one too, ends in CR LF, so the text ends with a line break; an empty list
// gives an empty string.
QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

TextNotice BuildHelpNotice(const TextTable &texts, const InfoTable &info, int language, int number)
{
    using namespace TextId;
    // Short lookups keep the line lists readable; mode and channels give an empty string for a
    // value out of range.
    const auto T = [&](int entry) { return texts.text(entry); };
    const auto mode = [&](int m) { return BitrateModeName(texts, m); };
    const auto channels = [&](int c) { return ChannelModeName(texts, c); };
    const QString empty;
    TextNotice notice;
    // Defaults shared by the help topics; the about notice overrides all of them.
    notice.resizable = 1;
    notice.textWidth = 340;
    notice.textFlags = 0;
    QStringList lines;
    // Each topic case sets this; it stays 0 only on paths that return before the title is built.
    int topic = 0;
    switch (number) {
    // Both numbers give the same quick start notice.
    case 18:
    case 62:
        topic = QuickStartItem;
        notice.textHeight = 315;
        // Each empty entry becomes a blank line after joining; two in a row leave a wider gap
        // before the closing text.
        lines = {"1) " + T(QuickStartFillHeading), T(QuickStartFillText), empty,
                 "2) " + T(QuickStartSettingsHeading), T(QuickStartSettingsText), empty,
                 "3) " + T(QuickStartOutputHeading), T(QuickStartOutputText), empty,
                 "4) " + T(QuickStartStartHeading), T(QuickStartStartText), empty, empty, T(QuickStartClosing)};
        break;
    case 63:
        topic = ModesAndChannelsItem;
        notice.textHeight = 510;
        // mode(0) to mode(2) and channels(0) to channels(3) are the names in settings order, each
        // paired with its explanation.
        lines = {T(ModesHelpIntro), "- " + mode(0) + ": " + T(ModesHelpConstant),
                 "- " + mode(1) + ": " + T(ModesHelpAverage), "- " + mode(2) + ": " + T(ModesHelpVariable), empty,
                 T(ModesHelpBitrate), T(ModesHelpNoGain), empty, T(ModesHelpChannelsIntro),
                 "- " + channels(0) + ": " + T(ModesHelpMono), "- " + channels(1) + ": " + T(ModesHelpJointStereo),
                 "- " + channels(2) + ": " + T(ModesHelpStereo), "- " + channels(3) + ": " + T(ModesHelpDualChannel),
                 empty, T(ModesHelpSampleRateIntro), T(ModesHelpSampleRate), empty, T(ModesHelpAdvancedIntro),
                 T(ModesHelpAdvanced), empty, T(ModesHelpTip)};
        break;
    case 64:
        topic = AddingFilesTopic;
        notice.textHeight = 165;
        lines = {T(AddingHelpDrop), T(AddingHelpFolders), T(AddingHelpLeftOut), empty, T(AddingHelpTerminal),
                 T(AddingHelpOptions)};
        break;
    case 65:
        topic = OptionsAndOutputTopic;
        notice.textHeight = 270;
        // Menu item texts carry an ampersand for their accelerator, which is dropped for display
        // here.
        lines = {noAmpersand(T(IncludeSubfoldersItem)), T(OutputHelpSubfolders), empty,
                 noAmpersand(T(RepairDamagedItem)), T(OutputHelpRepair), empty,
                 noAmpersand(T(ResetLayoutItem)), T(OutputHelpResetLayout), empty,
                 T(OutputFrame), "- " + T(OutputHelpFolder),
                 "- " + T(BesideSourcesOption) + ": " + T(OutputHelpBeside),
                 "- " + T(ReplaceSourcesOption) + ": " + T(OutputHelpReplace)};
        break;
    case 66:
        topic = EncoderOptionsTopic;
        notice.textHeight = 225;
        lines = {T(OutputFilesFrame) + ": " + T(KeepFoldersOption), T(EncoderHelpKeepFolders), empty,
                 T(OutputFilesFrame) + ": " + T(CopyTagsOption), T(EncoderHelpCopyTags), empty,
                 T(VariableBitrateFrame), T(EncoderHelpAdvanced), empty, T(EffortLabel), T(EncoderHelpEffort)};
        break;
    case 67:
        topic = DuringBatchTopic;
        notice.textHeight = 105;
        lines = {T(ShutDownOption), T(BatchHelpShutDown), empty, T(PauseButton), T(BatchHelpPause)};
        break;
    case 68:
        topic = ResultsWindowTopic;
        notice.textHeight = 255;
        lines = {T(ChangeColumn), T(ResultsHelpChange), empty, T(RestoreSourcesButton), T(ResultsHelpRestore), empty,
                 T(DeleteNewFilesButton), T(ResultsHelpDelete), empty, empty, T(ResultsHelpMouse)};
        break;
    case 69:
        topic = PresetsTopic;
        notice.textHeight = 105;
        lines = {"- " + T(PresetsHelpSwitch), empty, "- " + T(PresetsHelpSave)};
        break;
    case 70:
        topic = TipsAndTricksTopic;
        notice.textHeight = 225;
        lines = {"- " + T(TipColumns), empty, "- " + T(TipKeepOnTop), empty, "- " + T(TipCloseAfterBatch), empty,
                 "- " + T(TipKeys), empty, "- " + T(TipKeepOriginals)};
        break;
    case 74:
        // The about notice has a fixed size and text flags 1, keeps an empty title and returns
        // before the shared title step.
        notice.resizable = 0;
        notice.textWidth = 245;
        notice.textHeight = 135;
        notice.textFlags = 1;
        notice.text = joinLines({ProgramName(info, true, false), empty, info.text(InfoId::AboutDescription),
                                 info.text(InfoId::Copyright), empty, "Website: " + info.text(InfoId::WebAddress),
                                 "Email: " + info.text(InfoId::EmailAddress), empty, T(AboutThanks)});
        return notice;
    default:
        // Any other number gives a default TextNotice, with none of the fields set above.
        return TextNotice();
    }
    // For example a Help menu text "&Help" and a topic "&Presets" give "Help - Presets"; in Korean
    // the last four characters of each are cut instead.
    notice.title = cutMnemonic(T(HelpMenu), language) + QStringLiteral(" - ") + cutMnemonic(T(topic), language);
    notice.text = joinLines(lines);
    return notice;
}

QString BitrateModeName(const TextTable &texts, int mode)
{
    // Names follow FirstBitrateModeName in settings order; a mode outside 0 to BitrateModeCount -
    // 1 gives an empty string instead of another entry's text.
    return mode >= 0 && mode < BitrateModeCount ? texts.text(TextId::FirstBitrateModeName + mode) : QString();
}

QString ChannelModeName(const TextTable &texts, int mode)
{
    return mode >= 0 && mode < ChannelModeCount ? texts.text(TextId::FirstChannelModeName + mode) : QString();
}
