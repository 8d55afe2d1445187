#include "joblist/joblist.h"
#include "platform/instancechannel.h"
#include "platform/terminationwatcher.h"
#include "platform/texttable.h"
#include "shell/program.h"
#include "shell/programname.h"
#include "shell/startup.h"
#include "shell/startupoptions.h"
#include "ui/desktophost.h"
#include "ui/desktopnotifier.h"
#include "batch/parallelfilesoption.h"
#include "ui/informationwindow.h"
#include "ui/mainwindow.h"
#include "ui/pictures.h"
#include "ui/qttranslations.h"
#include "ui/secondstart.h"
#include "ui/presetmanager.h"
#include "ui/progresswindow.h"
#include "ui/startupmessages.h"
#include "ui/windowbatch.h"

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>
#include <unistd.h>

namespace {

// Every orderly end of the program ends here: nothing is left to tidy once ShutdownProgram has
// saved and deleted what it must, and other threads are not waited for.
[[noreturn]] void endProcess(int exitCode)
{
    std::fflush(nullptr);
    ::_exit(exitCode);
}

// "sonivex --version": the name and version on standard output, without a window or a display.
int printVersion(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    InfoTable info;
    if (!LoadInfoTable(info)) {
        std::fputs("sonivex: the program's information table cannot be loaded\n", stderr);
        return 1;
    }
    const QByteArray line = VersionLine(QStringLiteral("sonivex"), info).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (AsksForVersion(arguments))
            return printVersion(argc, argv);
    }
    QApplication app(argc, argv);
    // Ties the windows to the installed sonivex.desktop (its icon and name in docks and task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("sonivex"));
    Program program;
    program.shutdown.endProcess = [&program] { endProcess(program.shutdown.exitCode); };

    // A batch that runs when the request comes ends in order first (see WindowBatch).
    WindowBatch *runningBatches = nullptr;
    platform::TerminationWatcher termination;
    QObject::connect(&termination, &platform::TerminationWatcher::terminationRequested, &app,
                     [&program, &runningBatches] {
                         const auto end = [&program] { ShutdownProgram(program); };
                         if (runningBatches)
                             runningBatches->endProgramInOrder(end);
                         else
                             end();
                     });

    StartupEnvironment environment = systemStartupEnvironment(app.arguments().mid(1));
    ProgramPictures pictures;
    environment.loadPictures = [&pictures](Program &p) {
        return LoadProgramPictures(ProgramIconFile().toByteArray(), p.languageIndex, pictures);
    };
    MessageBoxStartupUi startupUi;
    switch (StartProgram(program, environment, startupUi)) {
    case StartResult::Running:
        break;
    case StartResult::Ended:
        return 0;
    case StartResult::HandOverFailed:
        return 1;
    }
    InstallQtTranslations(app, program.languageIndex);
    QApplication::setWindowIcon(ProgramWindowIcon(pictures.icon));
    // A second start hands its paths over through this socket; they arrive once the event loop
    // runs, after the window below is built.
    platform::InstanceServer secondStarts;
    secondStarts.listen(program.instanceSocket);

    // The main window: built hidden, filled from the settings in use, placed as the Properties
    // file says, then shown while the files of the command line are being added.
    JobList jobList;
    DesktopHost host(program, jobList);
    const QFont messageFont = QApplication::font("QMessageBox");
    host.setMessageFont(messageFont);
    host.loadProperties();
    MainWindowContext context{program.texts, program.info,     program.languageIndex, jobList, host.options(),
                              program.settings, program.presets, &pictures,           messageFont};
    MainWindow window(context, host);
    host.attach(&window);
    DialogPresetQuestions presetQuestions;
    host.presetManager = [&](int mode) {
        PresetManagerContext presetContext{program.texts,
                                           program.presets,
                                           program.settings,
                                           program.paths.presetsFile,
                                           SettingsFileHeader::fromInfoTable(program.info),
                                           PresetDefaults::fromTexts(program.texts, program.desktopFolder),
                                           [&window] { window.readSettingsPanel(); },
                                           [&window] { window.rebuildPresetEntries(); },
                                           messageFont};
        PresetManager manager(presetContext, presetQuestions, &window);
        manager.run(mode);
    };
    host.programInformation = [&] {
        InformationWindow information(program.texts, program.info, &window);
        information.exec();
    };
    WindowBatchContext batchContext(program.texts, program.info, jobList, host.options());
    batchContext.language = program.languageIndex;
    batchContext.pictures = &pictures;
    batchContext.programName = ProgramName(program.info, false, false);
    batchContext.encoderPath = program.paths.encoderPath;
    batchContext.validatorPath = program.paths.validatorPath;
    batchContext.tempFolder = program.tempFolder;
    batchContext.repairFolder = program.repairFolder;
    batchContext.optionsFile = OptionsFilePath(program.paths.dataFolder);
    window.setOptionsFile(batchContext.optionsFile);
    batchContext.mainWindow = &window;
    batchContext.jobRows = &window.rows();
    batchContext.jobListChanged = [&window] { window.showListCount(); };
    batchContext.messageFont = messageFont;
    batchContext.endProgram = [&program] { ShutdownProgram(program); };
    DesktopNotifier notifier(QDBusConnection::sessionBus());
    batchContext.notify = [&notifier](const BatchNotice &notice) { notifier.notify(notice); };
    WindowBatch windowBatch(batchContext);
    runningBatches = &windowBatch;
    SecondStart secondStart(
        window, [&windowBatch] { return windowBatch.running(); },
        [&windowBatch] {
            if (ProgressWindow *progress = windowBatch.progressWindow()) {
                progress->showNormal();
                progress->raise();
                progress->activateWindow();
            }
        });
    QObject::connect(&secondStarts, &platform::InstanceServer::pathsReceived, &secondStart, &SecondStart::receive);
    QObject::connect(&windowBatch, &WindowBatch::finished, &secondStart, &SecondStart::batchEnded);
    host.batchStarter = [&windowBatch](const PreparedBatch &batch) { windowBatch.start(batch); };
    // While a batch runs the main window is hidden and the batch's windows come and go; the
    // program ends only through ShutdownProgram, never because its last window closed.
    app.setQuitOnLastWindowClosed(false);
    window.writeSettingsPanel();
    window.applyProgramOptions();
    window.addCommandLinePaths(program.options.PendingPaths, program.workingFolder);
    window.show();

    app.exec();
    ShutdownProgram(program);
    return 0;
}
