#pragma once

class QCoreApplication;
class QTranslator;

// The texts Qt itself shows (standard buttons such as Yes, No, Cancel, the file dialogs) follow
// the program's language where Qt ships a translation for it.

// The Qt catalogue of a program language; null for English and the languages Qt has none for.
const char *QtCatalogueFor(int languageIndex);

// Installs the catalogue into `app`, which owns the returned translator; null when the language
// has no catalogue or it is not installed on this system.
QTranslator *InstallQtTranslations(QCoreApplication &app, int languageIndex);
