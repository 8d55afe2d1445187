/*
 * Looks up the Qt translation catalogue for a program language and, when one exists, loads it from
 * Qt's translations folder and installs it into the application.
 */
#include "ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <iterator>

const char *QtCatalogueFor(int languageIndex)
{
    // In the order of the program's languages; Estonian, Serbian and Swedish have no Qt
    // catalogue, English needs none.
    static const char *const catalogues[] = {"qtbase_de", nullptr, nullptr, "qtbase_es", "qtbase_fr",
                                             "qtbase_ko", "qtbase_it", "qtbase_nl", "qtbase_pt_BR",
                                             "qtbase_ru", nullptr, nullptr, "qtbase_tr"};
    // An index outside the table, negative ones included, gets no catalogue instead of reading
    // past the array.
    if (languageIndex < 0 || languageIndex >= static_cast<int>(std::size(catalogues)))
        return nullptr;
    return catalogues[languageIndex];
}

QTranslator *InstallQtTranslations(QCoreApplication &app, int languageIndex)
{
    const char *catalogue = QtCatalogueFor(languageIndex);
    if (!catalogue)
        return nullptr;
    // The translator is parented to the application. On a failed load or install it is deleted at
    // once, so no idle translator stays behind.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QString::fromLatin1(catalogue), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    if (!app.installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
