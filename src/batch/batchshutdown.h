#pragma once

#include <QDBusConnection>

#include <functional>

// Turns the computer off after a batch when the user asked for it. Behind an interface so that
// tests never shut anything down.
class SystemShutdown
{
public:
    virtual ~SystemShutdown() = default;
    // Asks the system to power off; whether it does is not reported.
    virtual void powerOff() = 0;
};

// Asks logind on `bus` to power off (org.freedesktop.login1.Manager.PowerOff, without asking for
// a password interactively: the user chose this in advance). True when logind accepted.
bool RequestLogindPowerOff(const QDBusConnection &bus, int timeoutMs = 25000);

// Asks logind over the system bus and runs "systemctl poweroff" when logind does not accept.
class LogindShutdown : public SystemShutdown
{
public:
    LogindShutdown();
    // Another bus and another fallback, so that tests reach a stand-in and never the machine.
    LogindShutdown(std::function<QDBusConnection()> bus, std::function<void()> fallback);
    void powerOff() override;

private:
    std::function<QDBusConnection()> m_bus;
    std::function<void()> m_fallback;
};
