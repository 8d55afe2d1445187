/*
 * Reads the encoder's status lines in two phases. Until a total frame count is locked, each line
 * is only searched for that total; after that, each line gives the current frame before '/' as a
 * share of the total. Only the first 16 characters of a line are looked at, so text farther right
 * never counts.
 */
#include "encoder/lamestatusline.h"

#include <algorithm>

namespace {

// Only the first 16 positions of a line take part.
constexpr int LastPosition = 16;

// Character at a 1-based position; a position beyond the end reads as nothing.
QChar charAt(const QString &line, int position)
{
    return position >= 1 && position <= line.size() ? line.at(position - 1) : QChar();
}

// Leading blanks skipped, then the decimal value of the leading digits; 0 without digits.
int leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    long long value = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Capping at one billion keeps a long run of digits from overflowing the int cast.
        if (value > 1000000000)
            return 1000000000;
    }
    return static_cast<int>(value);
}

} // namespace

std::optional<float> LameStatusLine::parse(const QString &line)
{
    if (totalFrames <= 0) {
        const int slash = static_cast<int>(line.indexOf(QLatin1Char('/')));
        // indexOf is 0-based, so slash + 2 is the 1-based position just after '/'. In "  123/4567
        // ( 3%)" the '/' sits at index 5, collecting starts at position 7, takes "4567" and stops
        // on the blank at position 11.
        int position = slash >= 0 ? slash + 2 : 1;
        QString collected;
        bool stoppedAtBlank = false;
        for (; position <= LastPosition; ++position) {
            const QChar c = charAt(line, position);
            if (c == QLatin1Char(' ')) {
                stoppedAtBlank = true;
                break;
            }
            if (!c.isNull())
                collected.append(c);
        }
        const int total = leadingNumber(collected);
        // The total counts only when a blank ends it within the 16 positions at position 3 or
        // later, and it is above 0; a line with no blank there leaves the reader unlocked for the
        // next line.
        if (stoppedAtBlank && position >= 3 && total > 0)
            totalFrames = total;
        // Even a line that locks the total gives no percentage.
        return std::nullopt;
    }

    QString collected;
    for (int position = 1; position <= LastPosition; ++position) {
        const QChar c = charAt(line, position);
        if (c == QLatin1Char('/')) {
            // "  123/4567" gives 123 / 4567 * 100, about 2.7; a frame number above the total is
            // clamped to 100.
            const float percent = leadingNumber(collected) * 1.0f / totalFrames * 100.0f;
            return std::clamp(percent, 0.0f, 100.0f);
        }
        if (!c.isNull())
            collected.append(c);
    }
    return std::nullopt;
}
