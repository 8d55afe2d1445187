#pragma once

#include "ui/textnotice.h"

#include <QString>

struct InfoTable;
struct TextTable;

// The text notice of a help command: 62 quick start (also F1), 63 bitrate modes and channels,
// 64 to 70 the help topics, 74 the about notice. Title, text, sizes and alignment are filled;
// the caller adds the owner window and the font. Another number gives an empty notice.
TextNotice BuildHelpNotice(const TextTable &texts, const InfoTable &info, int language, int number);

// The names of the bitrate modes (constant, average, variable) and of the channel modes (mono,
// joint stereo, stereo, dual channel), in the order of their settings values, in the chosen
// language.
QString BitrateModeName(const TextTable &texts, int mode);
QString ChannelModeName(const TextTable &texts, int mode);
