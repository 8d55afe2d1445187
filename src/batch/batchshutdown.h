#pragma once

// Turns the computer off after a batch when the user asked for it. Behind an interface so that
// tests never shut anything down.
class SystemShutdown
{
public:
    virtual ~SystemShutdown() = default;
    // Asks the system to power off; whether it does is not reported.
    virtual void powerOff() = 0;
};

// Asks logind over the system bus (org.freedesktop.login1.Manager.PowerOff) and falls back to
// "systemctl poweroff" when that call fails.
class LogindShutdown : public SystemShutdown
{
public:
    void powerOff() override;
};
