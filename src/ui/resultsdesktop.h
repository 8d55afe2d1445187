#pragma once

#include <QString>

class QWidget;
struct TextNotice;

// What the results window asks of the desktop: opening and locating files, its questions and
// notices. The program uses the system's services; tests record the calls and script answers.
class ResultsDesktop
{
public:
    virtual ~ResultsDesktop() = default;

    // Opens the file with the program the desktop associates with it.
    virtual void openFile(const QString &path) = 0;
    // Shows the file selected in the file manager (its folder when no file manager answers).
    virtual void showInFileManager(const QString &path) = 0;
    // A yes/no question with the question icon; true for yes.
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void showInformation(QWidget *parent, const QString &title, const QString &text) = 0;
    // Shows the notice modally.
    virtual void showNotice(TextNotice &notice) = 0;
};

// The desktop's own services: the associated program through the desktop's URL handler, the file
// manager over D-Bus (org.freedesktop.FileManager1.ShowItems), message boxes and text notices.
class SystemResultsDesktop : public ResultsDesktop
{
public:
    void openFile(const QString &path) override;
    void showInFileManager(const QString &path) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    void showInformation(QWidget *parent, const QString &title, const QString &text) override;
    void showNotice(TextNotice &notice) override;
};
