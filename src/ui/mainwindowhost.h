#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct PreparedBatch;
struct ProgramOptions;
struct TextNotice;

// What the main window asks of the rest of the program and of the desktop. The program wires the
// real services in; tests answer from a script.
class MainWindowHost
{
public:
    virtual ~MainWindowHost() = default;

    // The orderly end of the program.
    virtual void shutdownProgram() = 0;

    // The adding job: busy while it runs; `startAdding` runs it on the given paths, each taken
    // whole (called only while it is not busy); the abort request stops it at its next step.
    virtual bool addingBusy() const = 0;
    virtual void startAdding(const QStringList &paths) = 0;
    virtual void requestAddingAbort() = 0;

    // Starts a batch that the start command accepted; returns at once.
    virtual void startBatch(const PreparedBatch &batch) = 0;

    virtual void openWebPage(int kind) = 0;
    virtual void runPresetManager(int mode) = 0;
    virtual void runProgramInformation() = 0;

    // A language command (33 automatic, 34 + i language i); true when the choice changed.
    virtual bool runLanguageCommand(int command) = 0;
    // Writes the Presets file after the settings went into the start preset.
    virtual void savePresets() = 0;
    // Removes the Properties file and gives the default options for the primary screen.
    virtual ProgramOptions defaultLayout() = 0;

    // Desktop services.
    virtual void openFile(const QString &path) = 0;
    virtual void showInFileManager(const QString &path) = 0;
    // The open-file dialog (several files); empty when cancelled.
    virtual QStringList chooseFiles(QWidget *parent, const QString &startFolder, const QStringList &filters) = 0;
    // The folder dialog; empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &startFolder) = 0;
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text) = 0;
    enum class Icon { Information, Warning, Question, Error };
    virtual void showMessage(QWidget *parent, const QString &title, const QString &text, Icon icon) = 0;
    virtual void showNotice(TextNotice &notice) = 0;
};
