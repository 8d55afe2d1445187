/*
 * Implements the desktop services with Qt. Files open through the desktop's URL handler, the file
 * manager is reached over the session bus with opening the folder as fallback, and questions and
 * notices use standard message boxes.
 */
#include "ui/resultsdesktop.h"

#include "ui/textnotice.h"

#include "ui/filemanager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

void SystemResultsDesktop::openFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SystemResultsDesktop::showInFileManager(const QString &path)
{
    ShowInFileManager(path, QDBusConnection::sessionBus(), QCoreApplication::instance(), [](const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
}

bool SystemResultsDesktop::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    // No is the default button, so only an explicit Yes answers true.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void SystemResultsDesktop::showInformation(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

void SystemResultsDesktop::showNotice(TextNotice &notice)
{
    ShowTextNotice(notice);
}
