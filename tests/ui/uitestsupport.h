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
    // Each look hands a copy of itself to the next timer, so nothing refers to itself and
    // nothing stays behind once the action has run.
    struct Poll
    {
        std::function<void(QWidget *)> action;
        void operator()() const
        {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                action(modal);
                return;
            }
            QTimer::singleShot(10, *this);
        }
    };
    QTimer::singleShot(0, Poll{std::move(action)});
}

} // namespace uitest
