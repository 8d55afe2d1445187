#pragma once

#include "joblist/addingjob.h"
#include "settings/programoptions.h"
#include "settings/propertiesfile.h"
#include "ui/mainwindowhost.h"

#include <QDBusConnection>
#include <QFont>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class JobList;
class MainWindow;
struct Program;

// The program behind the main window: the adding job on its own thread, the desktop's dialogs
// and services, the settings files and the orderly end. The windows that other parts of the
// program bring (preset manager, program information, the batch) are plugged in through the
// hooks; a command whose hook is unset does nothing.
class DesktopHost : public QObject, public MainWindowHost
{
    Q_OBJECT
public:
    DesktopHost(Program &program, JobList &jobList, QObject *parent = nullptr);
    ~DesktopHost() override;

    // The window whose state the adding job reports to; its reports arrive on the main thread.
    void attach(MainWindow *window);

    // The Properties file of this run, and the options the main window edits.
    const PropertiesFile &propertiesFile() const { return m_properties; }
    ProgramOptions &options() { return m_options; }
    // Reads the Properties file (or the defaults for the primary screen) into options().
    void loadProperties();
    // Writes options() to the Properties file; nothing with saving disabled.
    void saveProperties();

    // The session bus for the file manager; tests hand in a private bus.
    void setBus(const QDBusConnection &bus) { m_bus = bus; }
    // What opens a folder when no file manager answers; the desktop's default by default.
    void setFolderOpener(std::function<void(const QString &)> opener) { m_openFolder = std::move(opener); }
    void setMessageFont(std::optional<QFont> font) { m_messageFont = std::move(font); }

    AddingJob &addingJob() { return m_adding; }

    // Windows of other parts of the program.
    std::function<void(int mode)> presetManager;
    std::function<void()> programInformation;
    std::function<void(const PreparedBatch &)> batchStarter;

    // MainWindowHost
    void shutdownProgram() override;
    bool addingBusy() const override;
    void startAdding(const QStringList &paths) override;
    void requestAddingAbort() override;
    void startBatch(const PreparedBatch &batch) override;
    void openWebPage(int kind) override;
    void runPresetManager(int mode) override;
    void runProgramInformation() override;
    bool runLanguageCommand(int command) override;
    void savePresets() override;
    ProgramOptions defaultLayout() override;
    void openFile(const QString &path) override;
    void showInFileManager(const QString &path) override;
    QStringList chooseFiles(QWidget *parent, const QString &startFolder, const QStringList &filters) override;
    QString chooseFolder(QWidget *parent, const QString &startFolder) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    void showMessage(QWidget *parent, const QString &title, const QString &text, Icon icon) override;
    void showNotice(TextNotice &notice) override;

private:
    Program &m_program;
    AddingJob m_adding;
    PropertiesFile m_properties;
    ProgramOptions m_options;
    QPointer<MainWindow> m_window;
    bool m_attached = false;
    QDBusConnection m_bus;
    std::function<void(const QString &)> m_openFolder;
    std::optional<QFont> m_messageFont;
};

// The size of the primary screen, for the default window placement.
QSize PrimaryScreenSize();
