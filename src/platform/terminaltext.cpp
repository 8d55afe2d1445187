/*
 * Turns outside text into text that only shows and never steers a terminal or breaks a report
 * line. Native bytes are first decoded as strict UTF-8, with each invalid byte written as a
 * visible hex escape. The result then goes through the QString pass, which replaces control and
 * bidi characters with spaces and lone surrogates with U+FFFD.
 */
#include "platform/terminaltext.h"

namespace platform {

namespace {

// Tests one UTF-16 unit. Every character listed lies in the basic plane, so neither half of a
// surrogate pair ever matches.
bool steers(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) // C0, DEL, C1
        || c == 0x2028 || c == 0x2029             // line and paragraph separator
        || c == 0x061C || c == 0x200E || c == 0x200F // bidi marks
        || (c >= 0x202A && c <= 0x202E)             // bidi embeddings and overrides
        || (c >= 0x2066 && c <= 0x2069);            // bidi isolates
}

// Length of the valid UTF-8 sequence at `bytes[at]`; 0 when the byte there starts none.
int utf8Length(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes.at(i)); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    // Sequences that start with 0x80 to 0xC1 or 0xF5 to 0xFF fall to the final branch and are
    // rejected. Continuation bytes and overlong two-byte leads cannot start a character.
    int count = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off at the end of the array counts as invalid, so each of its bytes is
    // escaped on its own.
    if (at + count > bytes.size())
        return 0;
    for (int i = 1; i < count; ++i) {
        const uchar c = byte(at + i);
        // Only the second byte has the narrowed range. For example, E0 80 80 is rejected because
        // 0x80 is below 0xA0, while E1 80 80 is accepted.
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 0;
    }
    return count;
}

} // namespace

QString terminalText(const QString &text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        // A valid pair is stepped over as a whole, so the characters outside the basic plane stay
        // as they are.
        if (c.isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
        else if (steers(c.unicode()))
            shown[i] = QLatin1Char(' ');
    }
    return shown;
}

QString terminalText(const QByteArray &native)
{
    QString text;
    text.reserve(native.size());
    qsizetype at = 0;
    while (at < native.size()) {
        const int length = utf8Length(native, at);
        if (length == 0) {
            // For example, the bytes C3 28 give "\xC3(". The lead C3 needs a continuation byte of
            // 0x80 or more, and 28 is not one, so only the lead is escaped, and the scan goes on
            // at the next byte.
            text += QStringLiteral("\\x") + QString::number(uchar(native.at(at)), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            ++at;
            continue;
        }
        text += QString::fromUtf8(native.constData() + at, length);
        at += length;
    }
    // Valid UTF-8 can still encode controls, such as ESC or U+009B written as C2 9B, so the
    // decoded text gets the same cleaning. The backslash of an escape is not a control and stays
    // as it is.
    return terminalText(text);
}

} // namespace platform
