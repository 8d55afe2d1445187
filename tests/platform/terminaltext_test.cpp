// Outside text on its way to a terminal: whatever a file name, a tag or a playlist holds, no
// byte that steers the terminal gets through, and what can be shown stays as it was.
#include "platform/terminaltext.h"

#include <gtest/gtest.h>

namespace {

using platform::terminalText;

struct TextCase
{
    const char *name;
    QString text;
    QString shown;
};

TEST(TerminalText, ControlsBecomeSpacesAndTheRestStays)
{
    const TextCase cases[] = {
        {"plain text", QStringLiteral("Mot\u00F6rhead - Ace of Spades.mp3"), QStringLiteral("Mot\u00F6rhead - Ace of Spades.mp3")},
        {"an escape sequence that clears the screen", QStringLiteral("a\x1B[2Jb"), QStringLiteral("a [2Jb")},
        {"a window title set by OSC", QStringLiteral("\x1B]0;pwned\x07x"), QStringLiteral(" ]0;pwned x")},
        {"tab, line feed, carriage return, backspace", QStringLiteral("a\tb\nc\rd\be"), QStringLiteral("a b c d e")},
        {"NUL and DEL", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b\x7F" "c"), QStringLiteral("a b c")},
        {"C1: the single-character CSI U+009B", QStringLiteral("a\u009B2Jb"), QStringLiteral("a 2Jb")},
        {"C1: the first and last, U+0080 and U+009F", QStringLiteral("\u0080x\u009F"), QStringLiteral(" x ")},
        {"just outside C1: U+00A0 and U+00FF stay", QStringLiteral("\u00A0\u00FF"), QStringLiteral("\u00A0\u00FF")},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029c"), QStringLiteral("a b c")},
        {"a right-to-left override that turns 'mp3.exe' around", QStringLiteral("song\u202Egpj.exe"), QStringLiteral("song gpj.exe")},
        {"bidi isolates and marks", QStringLiteral("\u2066a\u2069\u200Eb\u200F\u061C"), QStringLiteral(" a  b  ")},
        {"a character beyond the BMP stays", QStringLiteral("\U0001F3B5.mp3"), QStringLiteral("\U0001F3B5.mp3")},
        {"a lone surrogate", QString(QChar(0xD800)) + QStringLiteral("x"), QString(QChar::ReplacementCharacter) + QStringLiteral("x")},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalText(c.text), c.shown);
        // The same text as bytes comes out the same (a lone surrogate has no UTF-8 form).
        if (!c.text.contains(QChar(0xD800))) {
            EXPECT_EQ(terminalText(c.text.toUtf8()), c.shown) << "as bytes";
        }
    }
}

struct BytesCase
{
    const char *name;
    QByteArray bytes;
    QString shown;
};

TEST(TerminalText, BytesThatAreNoUtf8AreShownNotSent)
{
    const BytesCase cases[] = {
        {"valid UTF-8", "Mot\xC3\xB6rhead", QStringLiteral("Mot\u00F6rhead")},
        {"Latin-1 bytes", "caf\xE9.mp3", QStringLiteral("caf\\xE9.mp3")},
        {"the 8-bit CSI byte", "a\x9B" "2Jb", QStringLiteral("a\\x9B2Jb")},
        {"ESC among bad bytes", "\xFF\x1B[31mred\xFE", QStringLiteral("\\xFF [31mred\\xFE")},
        {"C1 encoded as UTF-8", "a\xC2\x9B" "b", QStringLiteral("a b")},
        {"an overlong slash", "\xC0\xAF", QStringLiteral("\\xC0\\xAF")},
        {"an encoded surrogate", "\xED\xA0\x80", QStringLiteral("\\xED\\xA0\\x80")},
        {"a sequence cut off at the end", "ab\xE2\x82", QStringLiteral("ab\\xE2\\x82")},
        {"a sequence cut off by ASCII", "\xE2\x82" "x", QStringLiteral("\\xE2\\x82x")},
        {"above U+10FFFF", "\xF4\x90\x80\x80", QStringLiteral("\\xF4\\x90\\x80\\x80")},
        {"four bytes, valid", "\xF0\x9F\x8E\xB5", QStringLiteral("\U0001F3B5")},
        {"empty", "", QString()},
    };
    for (const BytesCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = terminalText(c.bytes);
        EXPECT_EQ(shown, c.shown);
        // Whatever came in, what goes out is valid UTF-8 without a control character.
        const QByteArray out = shown.toUtf8();
        EXPECT_EQ(QString::fromUtf8(out).toUtf8(), out);
        for (const char byte : out)
            EXPECT_GE(uchar(byte), 0x20u);
        EXPECT_FALSE(out.contains("\xC2\x80") || out.contains("\xC2\x9B") || out.contains('\x7F'));
    }
}

} // namespace
