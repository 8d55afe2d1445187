#pragma once

#include <QString>

// How start-up speaks to the user. The window layer shows message boxes; tests record the calls.
// Texts may hold "\r\n" line ends, which a window shows as one line break.
class StartupUi
{
public:
    virtual ~StartupUi() = default;
    // An error box with one OK button that blocks the program until it is closed.
    virtual void showFatalError(const QString &title, const QString &text) = 0;
    // An information box with one OK button; returns when it is closed.
    virtual void showNotice(const QString &title, const QString &text) = 0;
};
