// Writes screenshots of the program's windows, offscreen by default:
//   sonivex_screenshots OUTPUT_FOLDER [--lang=en,de,ko,ru] [--scene=NAME,...]
// Languages are given by the codes of the language menu's order below.

#include "shots.h"

#include "ui/qttranslations.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Language indexes follow the text containers' order.
const char *const LanguageCodes[TextTable::LanguageCount] = {"de", "et", "en", "es", "fr", "ko", "it",
                                                             "nl", "pt", "ru", "sr", "sv", "tr"};

// Returns the position of the code in LanguageCodes, the index given to the table loaders; for
// example "ko" gives 5. An unknown code gives -1, and main counts that language as failed.
int languageIndex(const QString &code)
{
    for (int i = 0; i < TextTable::LanguageCount; ++i) {
        if (code == QLatin1String(LanguageCodes[i]))
            return i;
    }
    return -1;
}

} // namespace

namespace shots {

// The list is a function-local static, so it is created on first use, even when a Register object
// in another file is constructed before anything else in this file.
std::vector<Scene> &scenes()
{
    static std::vector<Scene> all;
    return all;
}

// Each Register object appends its scene to the shared list when it is constructed, so scenes run
// in the order they were registered.
Register::Register(const QString &name, std::function<void(const Context &)> run)
{
    scenes().push_back({name, std::move(run)});
}

QString Context::save(QWidget *window, const QString &scene, const QString &variant) const
{
    // Events are handled for 50 ms so pending layout and painting finish before the grab. The file
    // is named scene-language-variant.png, for example information-de-min.png. An empty string
    // means either the grab or the write failed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const QPixmap picture = window->grab();
    if (picture.isNull())
        return QString();
    const QString file = outputFolder + scene + QLatin1Char('-') + languageCode + QLatin1Char('-') + variant
                         + QStringLiteral(".png");
    return picture.save(file) ? file : QString();
}

// The "min" shot uses the larger of the minimum size and the minimum size hint. The "large" shot
// then resizes the same window to the given size, clipped to the window's maximum.
void Context::saveMinAndLarge(QWidget *window, const QString &scene, QSize large) const
{
    window->show();
    QApplication::processEvents();
    const QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint());
    window->resize(smallest);
    save(window, scene, QStringLiteral("min"));
    const QSize biggest = large.boundedTo(window->maximumSize());
    window->resize(biggest);
    save(window, scene, QStringLiteral("large"));
}

} // namespace shots

int main(int argc, char **argv)
{
    // The offscreen platform is used unless the caller chose one; it must be set before
    // QApplication is built, because the platform is picked then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QString output;
    QStringList languages = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ko"), QStringLiteral("ru")};
    QStringList wanted;
    // Any argument without one of the two prefixes is taken as the output folder; if there are
    // several, the last one wins.
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--lang=")))
            languages = argument.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (argument.startsWith(QLatin1String("--scene=")))
            wanted = argument.mid(8).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            output = argument;
    }
    if (output.isEmpty()) {
        std::fprintf(stderr, "usage: sonivex_screenshots OUTPUT_FOLDER [--lang=en,de,...] [--scene=NAME,...]\n");
        return 2;
    }
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(output));
        return 1;
    }
    // Each language gets its own subfolder of this temporary folder, which is deleted when main
    // returns.
    QTemporaryDir samples;
    int failures = 0;
    for (const QString &code : languages) {
        shots::Context context;
        context.language = languageIndex(code);
        context.languageCode = code;
        // An unknown code skips the loaders. Any load failure counts once, and the run goes on
        // with the next language.
        if (context.language < 0 || LoadTextTable(context.language, context.texts) != 1
            || LoadInfoTable(context.info) != 1
            || !LoadProgramPictures(ProgramIconFile().toByteArray(), context.language, context.pictures)) {
            std::fprintf(stderr, "language %s did not load\n", qPrintable(code));
            ++failures;
            continue;
        }
        context.outputFolder = QDir(output).absolutePath() + QLatin1Char('/');
        context.sampleFolder = samples.path() + QLatin1Char('/') + code + QLatin1Char('/');
        QDir().mkpath(context.sampleFolder);
        // The Qt translations for this language are removed and deleted after its scenes, so the
        // next language starts without them.
        QTranslator *qtTexts = InstallQtTranslations(app, context.language);
        for (const shots::Scene &scene : shots::scenes()) {
            if (!wanted.isEmpty() && !wanted.contains(scene.name))
                continue;
            scene.run(context);
            // Every window left open by a scene is closed so the next scene starts with none.
            for (QWidget *window : QApplication::topLevelWidgets())
                window->close();
            QApplication::processEvents();
        }
        if (qtTexts) {
            QCoreApplication::removeTranslator(qtTexts);
            delete qtTexts;
        }
    }
    // Only languages that failed to load affect the exit status; the results of individual shots
    // do not.
    return failures == 0 ? 0 : 1;
}
