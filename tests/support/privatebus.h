#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace testsupport {

// A D-Bus daemon of the test's own, so that nothing reaches the user's desktop or the system,
// and nothing of theirs answers.
// Empty address when dbus-daemon is missing or does not start.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    QString address() const { return m_address; }
    // A new connection to this bus; disconnected when the bus object goes.
    QDBusConnection connect();

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Serves `service` on `bus` from a thread of its own, owning the bus name `serviceName`, with all
// its slots exported at `objectPath`. Its own thread lets it answer while the test's thread waits
// in a blocking call. Takes the service object; it is deleted after its thread ends.
class StandInService
{
public:
    StandInService(PrivateBus &bus, const QString &serviceName, const QString &objectPath,
                   std::unique_ptr<QObject> service);
    ~StandInService();
    StandInService(const StandInService &) = delete;
    StandInService &operator=(const StandInService &) = delete;

    // True when the name is owned and the object is exported.
    bool isReady() const { return m_ready; }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_service;
    QDBusConnection m_connection;
    QString m_serviceName;
    QString m_objectPath;
    bool m_ready = false;
};

} // namespace testsupport
