/*
 * Registers four screenshot scenes: the main window, its menus, the encoder options dialog and
 * three help notices. SampleWindow builds a MainWindow over its own job list, options, settings
 * and presets. It is wired to QuietHost, whose overrides do nothing, so actions in the window lead
 * nowhere. fillSampleRows puts each sample row into both the JobList and the window. A static
 * shots::Register object at the end hands each scene function over, and every scene writes its
 * images through the Context's save or saveMinAndLarge.
 */
#include "shots.h"

#include "analysis/columntexts.h"
#include "joblist/joblist.h"
#include "joblist/rowtext.h"
#include "settings/presets.h"
#include "settings/programoptions.h"
#include "ui/encoderoptionsdialog.h"
#include "ui/helptexts.h"
#include "ui/mainwindow.h"
#include "ui/mainwindowhost.h"
#include "ui/textnotice.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

// A host that answers nothing: the scenes only look at the windows.
class QuietHost : public MainWindowHost
{
public:
    void shutdownProgram() override {}
    bool addingBusy() const override { return false; }
    void startAdding(const QStringList &) override {}
    void requestAddingAbort() override {}
    void startBatch(const PreparedBatch &) override {}
    void openWebPage(int) override {}
    void runPresetManager(int) override {}
    void runProgramInformation() override {}
    bool runLanguageCommand(int) override { return false; }
    void savePresets() override {}
    // The only override whose result matters: the same default options for a 1600 by 1000 screen
    // that SampleWindow starts from.
    ProgramOptions defaultLayout() override { return DefaultProgramOptions(QSize(1600, 1000)); }
    void openFile(const QString &) override {}
    void showInFileManager(const QString &) override {}
    QStringList chooseFiles(QWidget *, const QString &, const QStringList &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
    bool askYesNo(QWidget *, const QString &, const QString &) override { return false; }
    void showMessage(QWidget *, const QString &, const QString &, Icon) override {}
    void showNotice(TextNotice &) override {}
};

// Rows for a music collection: long and short paths, tags in several scripts, every mode.
void fillSampleRows(JobList &list, MainWindow &window, int count)
{
    // The empty fifth artist and album give rows with no such tags; the path then uses "Unknown"
    // and "Singles" in their place.
    const QStringList artists = {QStringLiteral("Die Ärzte"), QStringLiteral("The Long Distance Orchestra of Somewhere"),
                                 QStringLiteral("아이유"), QStringLiteral("Кино"), QString()};
    const QStringList albums = {QStringLiteral("Live in Köln"), QStringLiteral("Greatest Hits 1971–1999 (Remastered)"),
                                QStringLiteral("꽃갈피"), QStringLiteral("Группа крови"), QString()};
    const int8_t modes[] = {StreamCode::JointStereo, StreamCode::Stereo, StreamCode::Mono, StreamCode::DualChannel};
    const int8_t kinds[] = {StreamCode::Constant, StreamCode::Variable, StreamCode::Average};
    for (int i = 0; i < count; ++i) {
        // One index serves both lists, so artist k always comes with album k, cycling through
        // 0..4.
        const int album = i % albums.size();
        ListedFile file;
        // Each arg fills the lowest remaining placeholder. For i = 0 this gives
        // "/home/user/Music/Die Ärzte/Live in Köln/001 - Track number 1 with a rather long title
        // that goes on.mp3", because 0 % 7 == 0 adds the long tail.
        file.path = QStringLiteral("/home/user/Music/%1/%2/%3 - Track number %4%5.mp3")
                        .arg(artists[album].isEmpty() ? QStringLiteral("Unknown") : artists[album],
                             albums[album].isEmpty() ? QStringLiteral("Singles") : albums[album])
                        .arg(i + 1, 3, 10, QLatin1Char('0'))
                        .arg(i % 20 + 1)
                        .arg(i % 7 == 0 ? QStringLiteral(" with a rather long title that goes on") : QString());
        // Multiplication and modulo bind left to right, so sizes stay between 2,000,000 and
        // 10,999,999 bytes. For example, i = 100 gives 9,173,300 % 9,000,000 + 2,000,000 =
        // 2,173,300.
        file.size = 2'000'000 + qint64(i) * 91'733 % 9'000'000;
        // Each row is one day (86,400 seconds) later than the row before it.
        file.modified = 1'700'000'000 + qint64(i) * 86'400;
        TagTexts tags;
        // Rows 4, 13, 22, ... get no title.
        tags.title = i % 9 == 4 ? QString() : QStringLiteral("Track number %1").arg(i % 20 + 1);
        tags.artist = artists[album];
        tags.album = albums[album];
        StreamInfo summary;
        summary.version = StreamCode::Mpeg1;
        summary.layer = StreamCode::Layer3;
        // Bitrates cycle through 128, 160, 192, 224 and 256.
        summary.bitrate = int16_t(128 + (i % 5) * 32);
        summary.bitrateKind = kinds[i % 3];
        // Every fourth row (3, 7, 11, ...) is 48 kHz, the rest 44.1 kHz.
        summary.sampleRate = i % 4 == 3 ? 48000 : 44100;
        summary.stereoMode = modes[i % 4];
        summary.copyright = StreamCode::CopyrightClear;
        summary.original = StreamCode::Original;
        summary.status = 1;
        FileEntry entry;
        entry.path = file.path;
        entry.size = file.size;
        entry.averageKbps = summary.bitrate;
        // Bits divided by bits per second. For example, 2,000,000 bytes at 128 kbps: 16,000,000 /
        // 128,000 = 125 seconds.
        entry.seconds = double(file.size) * 8.0 / (summary.bitrate * 1000.0);
        const QStringList columns = ListColumnTexts(file, tags, summary);
        // A row whose id comes back as 0 is left out of the window.
        entry.id = list.append(entry);
        if (entry.id == 0)
            continue;
        // Built only after append, because the row text needs the id that append returned.
        entry.rowText = RowText(entry.id, columns);
        // The second argument is false on every sixth row (5, 11, 17, ...).
        window.appendEntry(entry, i % 6 != 5);
    }
}

// Owns everything the MainWindow is built from. Since window is the last member, it is destroyed
// before the list, options, settings, presets and host it was given.
struct SampleWindow
{
    JobList list;
    ProgramOptions options = DefaultProgramOptions(QSize(1600, 1000));
    EncoderSettings settings;
    PresetStore presets;
    QuietHost host;
    std::unique_ptr<MainWindow> window;

    explicit SampleWindow(const shots::Context &context)
    {
        const PresetDefaults defaults = PresetDefaults::fromTexts(context.texts, context.sampleFolder);
        // Every built-in preset, numbered 0 up to BuiltInPresetCount - 1. The working settings are
        // copied from the first one, and its output folder is then moved into the scratch folder.
        for (int n = 0; n < BuiltInPresetCount; ++n)
            presets.presets.append(BuiltInPreset(n, defaults));
        presets.startPreset = 1;
        settings = presets.presets.first().settings;
        settings.outputFolder = context.sampleFolder + QStringLiteral("Re-encoded music/");
        // Every optional column shown, so the headers' texts can be checked too.
        for (int column = 2; column < ProgramOptions::ColumnCount; ++column)
            options.columnVisible[size_t(column)] = 1;
        MainWindowContext windowContext{context.texts, context.info, context.language, list, options,
                                        settings, presets, &context.pictures, QApplication::font("QMessageBox")};
        window = std::make_unique<MainWindow>(windowContext, host);
        window->writeSettingsPanel();
        window->applyProgramOptions();
    }
};

void mainWindow(const shots::Context &context)
{
    SampleWindow sample(context);
    // 300 rows run through every cycle above (5 albums, 4 modes, 3 bitrate kinds, 20 track
    // numbers) many times.
    fillSampleRows(sample.list, *sample.window, 300);
    sample.window->show();
    // Handles the pending events once, so the shown and filled window has been processed before
    // the first image.
    QApplication::processEvents();
    // As it opens: the default placement fitted to the screen.
    context.save(sample.window.get(), QStringLiteral("mainwindow"), QStringLiteral("open"));
    // Maximised (set by hand as well, for a screen without a window manager).
    sample.window->showMaximized();
    // screen() can be null; then only showMaximized applies.
    if (const QScreen *screen = sample.window->screen())
        sample.window->setGeometry(screen->availableGeometry());
    context.save(sample.window.get(), QStringLiteral("mainwindow"), QStringLiteral("maximised"));
    // The window is brought back to normal before resizing, so the minimum size is not held by the
    // maximised state.
    sample.window->showNormal();
    sample.window->resize(sample.window->minimumSize());
    context.save(sample.window.get(), QStringLiteral("mainwindow"), QStringLiteral("min"));
    sample.window->resize(1600, 1000);
    context.save(sample.window.get(), QStringLiteral("mainwindow"), QStringLiteral("large"));

    // While files are being added, and with an empty list.
    SampleWindow empty(context);
    empty.window->show();
    empty.window->setAddingState(true);
    context.save(empty.window.get(), QStringLiteral("mainwindow"), QStringLiteral("adding"));
}

// Each menu of the menu bar and the two pop-up menus, opened.
void menus(const shots::Context &context)
{
    SampleWindow sample(context);
    sample.window->show();
    QList<QMenu *> all;
    // An action without a menu still adds a null entry, which keeps positions lined up with names.
    // Null entries are skipped below.
    for (QAction *title : sample.window->menuBar()->actions())
        all.append(title->menu());
    all << sample.window->listMenu() << sample.window->columnMenu();
    // Names pair with menus by position: the menu bar's menus in order, then the list and column
    // pop-ups. The loop stops at the shorter of the two lists.
    const QStringList names = {QStringLiteral("file"), QStringLiteral("list"), QStringLiteral("settings"),
                               QStringLiteral("presets"), QStringLiteral("help"), QStringLiteral("rows"),
                               QStringLiteral("columns")};
    for (int i = 0; i < all.size() && i < names.size(); ++i) {
        QMenu *menu = all[i];
        if (!menu)
            continue;
        menu->popup(QPoint(0, 0));
        context.save(menu, QStringLiteral("menu-") + names[i], QStringLiteral("open"));
        // The settings menu's submenus hold the longest texts.
        if (names[i] == QLatin1String("settings")) {
            // Submenus are numbered 1, 2, ... in the order of the menu's actions; actions without
            // a submenu do not count.
            int sub = 0;
            for (QAction *item : menu->actions()) {
                if (QMenu *submenu = item->menu()) {
                    submenu->popup(QPoint(0, 0));
                    context.save(submenu, QStringLiteral("menu-settings-sub%1").arg(++sub), QStringLiteral("open"));
                    // Each submenu is closed before the next opens, so every image shows one
                    // submenu.
                    submenu->hide();
                }
            }
        }
        // The menu is closed before the next one pops up at the same corner.
        menu->hide();
    }
}

void encoderOptions(const shots::Context &context)
{
    SampleWindow sample(context);
    // The dialog edits the sample's settings, with the sample window as its parent.
    EncoderOptionsDialog dialog(context.texts, sample.settings, sample.window.get());
    context.saveMinAndLarge(&dialog, QStringLiteral("encoderoptions"), QSize(1000, 800));
}

void notices(const shots::Context &context)
{
    for (int number : {62, 63, 74}) {
        TextNotice notice = BuildHelpNotice(context.texts, context.info, context.language, number);
        notice.font = QApplication::font("QMessageBox");
        TextNoticeWindow window(notice);
        // Notice 74 is written as "about"; the others as "help62" and "help63".
        const QString scene = number == 74 ? QStringLiteral("about") : QStringLiteral("help%1").arg(number);
        // As it opens, sized to its text; a help window may also be made larger (or as small as
        // its title bar, where the text gives way).
        window.show();
        context.save(&window, scene, QStringLiteral("open"));
        // Only a notice with resizable set to 1 also gets a "large" image at 900 by 800.
        if (notice.resizable == 1) {
            window.resize(900, 800);
            context.save(&window, scene, QStringLiteral("large"));
        }
    }
}

// Each object adds its scene under the given name when static objects are initialised.
shots::Register mainScene(QStringLiteral("mainwindow"), mainWindow);
shots::Register menuScene(QStringLiteral("menus"), menus);
shots::Register optionsScene(QStringLiteral("encoderoptions"), encoderOptions);
shots::Register noticeScene(QStringLiteral("notices"), notices);

} // namespace
