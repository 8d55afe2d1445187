#pragma once

// Progress on the program's launcher or taskbar entry. On the Linux desktop this is the
// com.canonical.Unity.LauncherEntry "Update" signal on the session bus, which the KDE Plasma task
// manager and the GNOME and Ubuntu docks show as a bar on the program's icon. Without a session
// bus every operation does nothing.

#include <QDBusConnection>
#include <QString>

class TaskbarProgress
{
public:
    enum State : int {
        NoProgress = 0,
        Normal = 2,
        Paused = 8, // shown like Normal: the launcher entry has no paused look
        ReapplyState = -16,
    };
    static constexpr int KeepMaximum = -1;

    // `appUri` names the desktop entry, "application://" + its file name.
    TaskbarProgress(int value, int maximum, int state,
                    const QString &appUri = QStringLiteral("application://sonivex.desktop"),
                    const QDBusConnection &bus = QDBusConnection::sessionBus());
    TaskbarProgress(const TaskbarProgress &) = delete;
    TaskbarProgress &operator=(const TaskbarProgress &) = delete;

    // value is at least 0; the maximum grows to the value; KeepMaximum keeps the maximum.
    void setValue(int value, int maximum = KeepMaximum);
    // Remembers the state (ReapplyState sends the remembered one again).
    void setState(int state);
    // Done with the entry; with `clear` the bar disappears first.
    void release(bool clear);

    int value() const { return current; }
    int maximum() const { return maximumValue; }
    int state() const { return remembered; }
    QString objectPath() const;

private:
    void send(bool force);

    QString uri;
    QDBusConnection connection;
    int current = 0;
    int maximumValue = 0;
    int remembered = NoProgress;
    bool sentAny = false;
    bool sentVisible = false;
    double sentProgress = -1.0;
};
