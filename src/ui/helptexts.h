#pragma once

#include "ui/textnotice.h"

struct InfoTable;
struct TextTable;

// The text notice of a help command: 62 quick start (also F1), 63 bitrate modes and channels,
// 64 to 70 the help topics, 74 the about notice. Title, text, sizes and alignment are filled;
// the caller adds the owner window and the font. Another number gives an empty notice.
TextNotice BuildHelpNotice(const TextTable &texts, const InfoTable &info, int language, int number);
