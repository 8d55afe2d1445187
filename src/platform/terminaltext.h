#pragma once

#include <QByteArray>
#include <QString>

// Text from outside (file names, tags, playlist entries, an encoder's words) on its way to a
// terminal or into one line of a tab-separated report. A terminal obeys control characters: an
// escape sequence in a file name could move the cursor, rewrite the screen or set the window's
// title, and a line break or tab would break the report's lines.
namespace platform {

// The text with every character that steers rather than shows made a space: the C0 controls
// (tab and line breaks included), DEL, the C1 controls U+0080 to U+009F (a terminal takes
// U+009B as the start of an escape sequence), the line and paragraph separators and the
// bidirectional formatting characters (which make a name read in another order than it is
// stored). A lone UTF-16 surrogate becomes U+FFFD.
QString terminalText(const QString &text);

// A name given as this system's bytes, in the same way; a byte that is not part of valid UTF-8
// is shown as "\xNN" (two hexadecimal digits, upper case), so no byte reaches the terminal raw.
QString terminalText(const QByteArray &native);

} // namespace platform
