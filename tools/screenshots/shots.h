#pragma once

// The screenshot program: every window registers scenes that build it with sample data in one
// language; the program shows each scene at the window's smallest size and at a large size and
// writes PNG files for a person to look at.

#include "platform/texttable.h"
#include "ui/pictures.h"

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace shots {

// What a scene gets: the language's texts, the program's tables and pictures, and where to write.
struct Context
{
    int language = 2;
    QString languageCode; // "en", "de", ...
    TextTable texts;
    InfoTable info;
    ProgramPictures pictures;
    QString outputFolder; // ending with "/"
    QString sampleFolder; // a scratch folder for sample files, ending with "/"

    // Writes `window` as <scene>-<languageCode>-<variant>.png, after letting it lay itself out.
    // Returns the file written, or an empty text when the window could not be grabbed.
    QString save(QWidget *window, const QString &scene, const QString &variant) const;

    // Shows `window`, writes it at its minimum size ("min") and at `large` ("large").
    void saveMinAndLarge(QWidget *window, const QString &scene, QSize large = QSize(1600, 1000)) const;
};

struct Scene
{
    QString name;
    std::function<void(const Context &)> run;
};

std::vector<Scene> &scenes();

// Registers a scene from a file's static object: `static shots::Register r("name", function);`
struct Register
{
    Register(const QString &name, std::function<void(const Context &)> run);
};

} // namespace shots
