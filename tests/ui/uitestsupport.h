#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace uitest {

// Runs `action` on the next modal window that opens (a message box, a dialog, a notice); used to
// answer or inspect windows that block in exec(). The action must close the window.
inline void onNextModal(std::function<void(QWidget *)> action)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll]() {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            action(modal);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace uitest
