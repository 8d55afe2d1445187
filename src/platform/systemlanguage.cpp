/*
 * Finds the desktop's interface language, falling back on the locale's own language.
 */
#include "platform/systemlanguage.h"

#include <QStringList>

namespace platform {

QLocale::Language systemLanguage()
{
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    if (!languages.isEmpty()) {
        const QLocale first(languages.first());
        // An entry that names no real language, such as the C locale, is skipped in favour of the
        // system locale's language.
        if (first.language() != QLocale::C && first.language() != QLocale::AnyLanguage)
            return first.language();
    }
    return system.language();
}

} // namespace platform
