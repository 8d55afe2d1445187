#pragma once

#include <QLocale>

namespace platform {

// The language the user's desktop speaks: the first of the user's interface languages (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG), as Qt reads them.
QLocale::Language systemLanguage();

} // namespace platform
