#include "ui/qttranslations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Qt's own button texts follow the program's language where Qt has a catalogue for it.
TEST(QtTranslations, StandardButtonsSpeakTheProgramsLanguage)
{
    struct Case
    {
        int language;
        const char *cancel; // null: the language has no catalogue and Qt stays English
    } cases[] = {
        {0, "Abbrechen"}, {9, "Отмена"}, {4, "Annuler"}, {2, nullptr}, {1, nullptr}, {10, nullptr}, {-1, nullptr}, {13, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        QTranslator *translator = InstallQtTranslations(*QCoreApplication::instance(), c.language);
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        if (c.cancel) {
            ASSERT_NE(translator, nullptr) << "the Qt translations package is missing";
            EXPECT_EQ(cancel, QString::fromUtf8(c.cancel));
            QCoreApplication::removeTranslator(translator);
            delete translator;
        } else {
            EXPECT_EQ(translator, nullptr);
            EXPECT_EQ(cancel, QStringLiteral("Cancel"));
        }
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
}

} // namespace
