/*
 * Shows start-up messages as application-modal, plain-text message boxes with one OK button; fatal
 * errors and notices differ only in their icon.
 */
#include "ui/startupmessages.h"

#include <QMessageBox>

namespace {

void show(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(icon, title, shown, QMessageBox::Ok);
    // Plain text keeps texts with markup characters from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void MessageBoxStartupUi::showFatalError(const QString &title, const QString &text)
{
    show(QMessageBox::Critical, title, text);
}

void MessageBoxStartupUi::showNotice(const QString &title, const QString &text)
{
    show(QMessageBox::Information, title, text);
}
