/*
 * Registers the "progress" scene: the progress window as a banner variant for two seeds, and as a
 * text variant after one pause toggle. fill gives every window the same long file and folder
 * names, counts, times and bar positions, and three files in work.
 */
#include "shots.h"

#include "batch/batchstate.h"
#include "settings/programoptions.h"
#include "ui/banner.h"
#include "ui/progresswindow.h"
#include "ui/randomsource.h"

#include <QApplication>
#include <QPalette>

namespace {

void fill(ProgressWindow &window)
{
    window.setTitle(QStringLiteral("42.50% - Sonivex"));
    window.setFileName(QStringLiteral("07 - A Song Whose Title Is Longer Than The Window && More.mp3"));
    window.setFolder(QStringLiteral("/home/someone/Music/Some Artist With A Long Name/An Album Title That Goes On/"));
    window.setFilesLeft(QStringLiteral("128"));
    window.setTimeLeft(QStringLiteral("01:23:45"));
    window.setFileBar(64);
    window.setOverallBar(42);
    // Several files at once: a line with name and bar for each.
    window.setFilesInWork({{QStringLiteral("07 - A Song Whose Title Is Longer Than The Window && More.mp3"), 64},
                           {QStringLiteral("08 - Short.mp3"), 12},
                           {QStringLiteral("09 - Интерлюдия (노래).mp3"), 3}});
}

void progressWindows(const shots::Context &context)
{
    BannerColors colors;
    // The banner takes its text and face colours from the application palette.
    colors.windowText = QApplication::palette().color(QPalette::WindowText);
    colors.buttonFace = QApplication::palette().color(QPalette::Button);
    // Each seed shows a banner; two seeds give both drawing styles.
    for (quint32 seed : {1u, 4u}) {
        // A fixed seed makes the same banner on every run.
        RandomSource random(seed);
        Banner banner;
        buildBanner(context.texts, context.pictures, random, colors, banner);
        ProgramOptions options = DefaultProgramOptions(QSize(1280, 1024));
        BatchState state;
        ProgressWindow window({context.texts, context.info, context.language, options, state},
                              ProgressWindow::Variant::Banner, banner.image, banner.offer);
        fill(window);
        // The image is named by the banner's style, not by the seed.
        context.saveMinAndLarge(&window, QStringLiteral("progress-banner-style%1").arg(banner.style), QSize(900, 400));
    }
    // Like the banner windows, this one gets fresh options and batch state of its own.
    ProgramOptions options = DefaultProgramOptions(QSize(1280, 1024));
    BatchState state;
    ProgressWindow window({context.texts, context.info, context.language, options, state},
                          ProgressWindow::Variant::Text);
    fill(window);
    // Toggled once from the window's start state before the images are taken.
    window.togglePause();
    context.saveMinAndLarge(&window, QStringLiteral("progress-text"), QSize(900, 400));
}

shots::Register scene(QStringLiteral("progress"), progressWindows);

} // namespace
