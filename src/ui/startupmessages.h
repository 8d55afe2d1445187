#pragma once

#include "shell/startupui.h"

// Start-up's messages as message boxes. They have no owner window (none exists yet) and block the
// whole program until closed.
class MessageBoxStartupUi : public StartupUi
{
public:
    void showFatalError(const QString &title, const QString &text) override;
    void showNotice(const QString &title, const QString &text) override;
};
