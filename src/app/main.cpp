#include "platform/terminationwatcher.h"
#include "shell/program.h"
#include "shell/programname.h"
#include "settings/texttable.h"
#include "shell/startup.h"
#include "ui/pictures.h"
#include "ui/startupmessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPixmap>
#include <QMainWindow>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// Every orderly end of the program ends here: nothing is left to tidy once ShutdownProgram has
// saved and deleted what it must, and other threads are not waited for.
[[noreturn]] void endProcess()
{
    std::fflush(nullptr);
    ::_exit(0);
}

// The main window's close button ends the program through ShutdownProgram.
class CloseToShutdown : public QObject
{
public:
    explicit CloseToShutdown(Program &program)
        : m_program(program)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && !m_program.shuttingDown.load()) {
            event->ignore();
            ShutdownProgram(m_program);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Program &m_program;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Program program;
    program.shutdown.endProcess = endProcess;

    platform::TerminationWatcher termination;
    QObject::connect(&termination, &platform::TerminationWatcher::terminationRequested, &app,
                     [&program] { ShutdownProgram(program); });

    StartupEnvironment environment = systemStartupEnvironment(app.arguments().mid(1));
    ProgramPictures pictures;
    environment.loadPictures = [&pictures](Program &p) {
        return LoadProgramPictures(ProgramIconFile().toByteArray(), p.languageIndex, pictures);
    };
    MessageBoxStartupUi startupUi;
    if (StartProgram(program, environment, startupUi) != StartResult::Running)
        return 0;

    QMainWindow window;
    window.setWindowTitle(ProgramName(program.info, false, false));
    window.setWindowIcon(QIcon(QPixmap::fromImage(pictures.icon)));
    window.resize(560, 370);
    CloseToShutdown closeFilter(program);
    window.installEventFilter(&closeFilter);
    program.shutdown.closeMainWindow = [&window] {
        if (QThread::currentThread() == window.thread())
            window.close();
        else
            QMetaObject::invokeMethod(&window, &QMainWindow::close, Qt::BlockingQueuedConnection);
    };

    program.options.PendingPaths = ResolvePendingPaths(program.options.PendingPaths, program.programFolder);

    window.show();
    app.exec();
    ShutdownProgram(program);
    return 0;
}
