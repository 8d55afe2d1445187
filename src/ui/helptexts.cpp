#include "ui/helptexts.h"

#include "analysis/streaminfo.h"
#include "encoder/leveltables.h"
#include "platform/texttable.h"
#include "shell/programname.h"

#include <QStringList>

namespace {

constexpr int KoreanLanguage = 5;
constexpr int HelpTitleEntry = 41;

QString noAmpersand(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QString cutMnemonic(const QString &text, int language)
{
    // Korean menu texts end in their accelerator in brackets, such as "(&H)".
    return language == KoreanLanguage ? text.left(std::max<qsizetype>(0, text.size() - 4)) : noAmpersand(text);
}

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
    const auto T = [&](int entry) { return texts.text(entry); };
    const auto mode = [&](int m) { return BitrateModeName(texts, m); };
    const auto channels = [&](int c) { return ChannelModeName(texts, c); };
    const QString empty;
    TextNotice notice;
    notice.resizable = 1;
    notice.textWidth = 340;
    notice.textFlags = 0;
    QStringList lines;
    int topic = 0;
    switch (number) {
    case 18:
    case 62:
        topic = 42;
        notice.textHeight = 315;
        lines = {"1) " + T(156), T(157), empty, "2) " + T(158), T(159), empty, "3) " + T(160), T(161), empty,
                 "4) " + T(162), T(163), empty, empty, T(164)};
        break;
    case 63:
        topic = 43;
        notice.textHeight = 510;
        lines = {T(165), "- " + mode(0) + ": " + T(166), "- " + mode(1) + ": " + T(167),
                 "- " + mode(2) + ": " + T(168), empty, T(169), T(170), empty, T(171),
                 "- " + channels(0) + ": " + T(172), "- " + channels(1) + ": " + T(173),
                 "- " + channels(2) + ": " + T(174), "- " + channels(3) + ": " + T(175), empty, T(176), T(177),
                 empty, T(178), T(179), empty, T(180)};
        break;
    case 64:
        topic = 45;
        notice.textHeight = 165;
        lines = {T(181), T(182), T(183), empty, T(184), T(185)};
        break;
    case 65:
        topic = 46;
        notice.textHeight = 270;
        lines = {noAmpersand(T(17)), T(186), empty, noAmpersand(T(18)), T(187), empty, noAmpersand(T(36)), T(188),
                 empty, T(72), "- " + T(189), "- " + T(74) + ": " + T(190), "- " + T(75) + ": " + T(191)};
        break;
    case 66:
        topic = 47;
        notice.textHeight = 225;
        lines = {T(104) + ": " + T(105), T(192), empty, T(104) + ": " + T(107), T(193), empty, T(113), T(194),
                 empty, T(132), T(195)};
        break;
    case 67:
        topic = 48;
        notice.textHeight = 105;
        lines = {T(216), T(196), empty, T(218), T(197)};
        break;
    case 68:
        topic = 49;
        notice.textHeight = 255;
        lines = {T(240), T(198), empty, T(243), T(199), empty, T(245), T(200), empty, empty, T(201)};
        break;
    case 69:
        topic = 50;
        notice.textHeight = 105;
        lines = {"- " + T(202), empty, "- " + T(203)};
        break;
    case 70:
        topic = 51;
        notice.textHeight = 225;
        lines = {"- " + T(204), empty, "- " + T(205), empty, "- " + T(206), empty, "- " + T(207), empty, "- " + T(208)};
        break;
    case 74:
        notice.resizable = 0;
        notice.textWidth = 245;
        notice.textHeight = 135;
        notice.textFlags = 1;
        notice.text = joinLines({ProgramName(info, true, false), empty, info.text(13), info.text(14), empty,
                                 "Website: " + info.text(11), "Email: " + info.text(10), empty, T(140)});
        return notice;
    default:
        return TextNotice();
    }
    notice.title = cutMnemonic(T(HelpTitleEntry), language) + QStringLiteral(" - ") + cutMnemonic(T(topic), language);
    notice.text = joinLines(lines);
    return notice;
}

QString BitrateModeName(const TextTable &texts, int mode)
{
    return mode >= 0 && mode < BitrateModeCount ? texts.text(BitrateModeNamesText + mode) : QString();
}

QString ChannelModeName(const TextTable &texts, int mode)
{
    return mode >= 0 && mode < ChannelModeCount ? texts.text(ChannelModeNamesText + mode) : QString();
}
