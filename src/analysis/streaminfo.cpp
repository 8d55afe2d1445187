/*
 * Turns StreamInfo display codes into their fixed texts; a code is its index in the table.
 */
#include "analysis/streaminfo.h"

#include <array>

QString StreamCodeText(int code)
{
    // These texts are the same in every language.
    static constexpr std::array<const char *, 27> texts = {
        "",         "1",           "2",      "2.5",          "1",    "2",        "3",
        "",         "x",           "Constant", "Average",    "Variable", "0 Byte", "1 Byte",
        "",         "x",           "Stereo", "Joint Stereo", "Dual Channel", "Mono", "",
        "x",        "",            "x",      "",             "50/15 ms", "CITT j.17",
    };
    // Negative codes and codes from 27 up give an empty text, as do codes whose entry is empty,
    // such as 0.
    if (code < 0 || code >= int(texts.size()))
        return QString();
    return QString::fromLatin1(texts[size_t(code)]);
}
