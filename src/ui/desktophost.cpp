#include "ui/desktophost.h"

#include "settings/language.h"
#include "settings/presets.h"
#include "settings/settingsheader.h"
#include "shell/program.h"
#include "ui/filemanager.h"
#include "ui/mainwindow.h"
#include "ui/textnotice.h"
#include "ui/webpage.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QUrl>

namespace {

// Runs `step` on the thread of `context` and waits for it; directly when already there.
void onThreadOf(QObject *context, const std::function<void()> &step)
{
    if (!context || QThread::currentThread() == context->thread())
        step();
    else
        QMetaObject::invokeMethod(context, step, Qt::BlockingQueuedConnection);
}

void openFolderOnDesktop(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

QSize PrimaryScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

DesktopHost::DesktopHost(Program &program, JobList &jobList, QObject *parent)
    : QObject(parent),
      m_program(program),
      m_adding(jobList),
      m_properties(program.paths.propertiesFile, SettingsFileHeader::fromInfoTable(program.info),
                   program.options.disableSavingProperties),
      m_options(DefaultProgramOptions(PrimaryScreenSize())),
      m_bus(QDBusConnection::sessionBus()),
      m_openFolder(openFolderOnDesktop)
{
}

DesktopHost::~DesktopHost()
{
    // The orderly end must not reach a host that is gone (the window may already be gone too).
    if (m_attached) {
        m_program.shutdown.saveProperties = nullptr;
        m_program.shutdown.closeMainWindow = nullptr;
        m_program.shutdown.stopAdding = nullptr;
    }
}

void DesktopHost::attach(MainWindow *window)
{
    m_window = window;
    m_attached = true;
    connect(&m_adding, &AddingJob::started, window, [window] { window->setAddingState(true); });
    connect(&m_adding, &AddingJob::entryAdded, window,
            [window](qint32 id, const QString &rowText, bool checked, int) {
                FileEntry entry;
                entry.id = id;
                entry.rowText = rowText;
                window->appendEntry(entry, checked);
            });
    connect(&m_adding, &AddingJob::outputFilesLeftOut, window,
            [window](int count, const QStringList &folders) { window->noteLeftOutOutputs(count, folders); });
    // A job that ends may report after the next one began (each runs on its own thread), so the
    // window follows the busy flag rather than the order of the reports.
    connect(&m_adding, &AddingJob::finished, window, [this, window] { window->setAddingState(m_adding.isBusy()); });

    // The orderly end may start on any thread; the window and its options belong to this one.
    m_program.shutdown.saveProperties = [this] { onThreadOf(this, [this] { saveProperties(); }); };
    m_program.shutdown.closeMainWindow = [this] {
        onThreadOf(this, [this] {
            if (m_window)
                m_window->closeForShutdown();
        });
    };
    // The adding job is safe to stop and wait for from any thread but its own.
    m_program.shutdown.stopAdding = [this] {
        m_adding.requestAbort();
        m_adding.waitUntilIdle();
    };
}

void DesktopHost::loadProperties()
{
    m_options = m_properties.loadProperties(PrimaryScreenSize());
}

void DesktopHost::saveProperties()
{
    m_properties.saveProperties(m_options);
}

void DesktopHost::shutdownProgram()
{
    ShutdownProgram(m_program);
}

bool DesktopHost::addingBusy() const
{
    return m_adding.isBusy();
}

void DesktopHost::startAdding(const QStringList &paths)
{
    const EncoderSettings &s = m_program.settings;
    AddOptions options;
    options.recurseFolders = s.recurseFolders == 1;
    options.repairInvalid = s.repairInvalid == 1;
    options.checkNewFiles = s.checkNewFiles == 1;
    options.tempFolder = m_program.repairFolder;
    if (options.repairInvalid && !m_program.paths.validatorPath.isEmpty())
        options.useValidator(m_program.paths.validatorPath);
    const bool startsJob = !paths.isEmpty() && !m_adding.isBusy();
    m_adding.addPaths(paths, options);
    // The window turns busy now, so that no command slips in before the job's own report; it
    // turns idle when the job's last report arrives, even if the job has already ended.
    if (startsJob && m_window)
        m_window->setAddingState(true);
}

void DesktopHost::requestAddingAbort()
{
    m_adding.requestAbort();
}

void DesktopHost::startBatch(const PreparedBatch &batch)
{
    if (batchStarter)
        batchStarter(batch);
}

void DesktopHost::openWebPage(int kind)
{
    OpenWebPage(m_program.info, m_program.languageIndex, kind);
}

void DesktopHost::runPresetManager(int mode)
{
    if (presetManager)
        presetManager(mode);
}

void DesktopHost::runProgramInformation()
{
    if (programInformation)
        programInformation();
}

bool DesktopHost::runLanguageCommand(int command)
{
    return RunLanguageCommand(command, m_program.languageIndex, m_program.paths.languageFile,
                              SettingsFileHeader::fromInfoTable(m_program.info));
}

void DesktopHost::savePresets()
{
    ::savePresets(m_program.paths.presetsFile, m_program.presets, SettingsFileHeader::fromInfoTable(m_program.info));
}

ProgramOptions DesktopHost::defaultLayout()
{
    return m_properties.resetLayout(PrimaryScreenSize());
}

void DesktopHost::openFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopHost::showInFileManager(const QString &path)
{
    ShowInFileManager(path, m_bus, this, m_openFolder);
}

QStringList DesktopHost::chooseFiles(QWidget *parent, const QString &startFolder, const QStringList &filters)
{
    // The filters name their patterns twice: once in their text for the eye, once at the end for
    // the dialog; the dialog shows the text only.
    QString selected = filters.value(0);
    return QFileDialog::getOpenFileNames(parent, QString(), startFolder, filters.join(QStringLiteral(";;")),
                                         &selected, QFileDialog::HideNameFilterDetails);
}

QString DesktopHost::chooseFolder(QWidget *parent, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(parent, QString(), startFolder);
}

namespace {

int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons, const std::optional<QFont> &font,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(icon, title, shown, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (font)
        box.setFont(*font);
    return box.exec();
}

} // namespace

bool DesktopHost::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    // Every question here may lead to something that cannot be undone: Return answers No.
    return showBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_messageFont,
                   QMessageBox::No)
           == QMessageBox::Yes;
}

void DesktopHost::showMessage(QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    const QMessageBox::Icon shown = icon == Icon::Warning    ? QMessageBox::Warning
                                    : icon == Icon::Question ? QMessageBox::Question
                                    : icon == Icon::Error    ? QMessageBox::Critical
                                                             : QMessageBox::Information;
    showBox(parent, shown, title, text, QMessageBox::Ok, m_messageFont);
}

void DesktopHost::showNotice(TextNotice &notice)
{
    ShowTextNotice(notice);
}
