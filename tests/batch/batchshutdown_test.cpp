#include "batch/batchshutdown.h"

#include "support/privatebus.h"

#include <QDBusContext>
#include <QDBusError>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <atomic>

using testsupport::PrivateBus;
using testsupport::StandInService;

namespace {

// Stands in for logind's manager object: records each PowerOff request and accepts it, or
// refuses it as logind does when the user may not power off without a password.
class LogindStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit LogindStandIn(bool refuse) : m_refuse(refuse) {}

    QList<bool> requests() const
    {
        // Takes the same mutex as PowerOff, so reading the list never overlaps a call being
        // recorded.
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

public slots:
    void PowerOff(bool interactive)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_requests << interactive;
        }
        // With the error reply the caller sees a failure; without it the empty reply counts as
        // acceptance.
        if (m_refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Interactive authentication required."));
    }

private:
    const bool m_refuse;
    mutable QMutex m_mutex;
    QList<bool> m_requests;
};

const QString LogindName = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");

} // namespace

TEST(LogindShutdown, AsksLogindAndFallsBackOnlyWhenItDoesNotAccept)
{
    PrivateBus bus;
    // The whole test needs a running dbus-daemon, so it is skipped when the private bus got no
    // address.
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";

    enum Peer { Accepts, Refuses, Absent, NoBus };
    const struct
    {
        const char *name;
        Peer peer;
        bool powersOffThroughLogind;
    } cases[] = {
        {"logind accepts", Accepts, true},
        {"logind refuses", Refuses, false},
        {"no logind on the bus", Absent, false},
        {"no bus at all", NoBus, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made in every case; in the absent and no-bus cases nothing registers it, so it never
        // receives a call.
        auto owned = std::make_unique<LogindStandIn>(c.peer == Refuses);
        LogindStandIn *logind = owned.get();
        std::unique_ptr<StandInService> service;
        if (c.peer == Accepts || c.peer == Refuses) {
            // The service takes ownership, and the raw pointer kept above stays usable while the
            // service lives.
            service = std::make_unique<StandInService>(bus, LogindName, LogindPath, std::move(owned));
            ASSERT_TRUE(service->isReady());
        }
        // A connection under a name that was never connected stands for having no bus at all.
        const QDBusConnection caller = c.peer == NoBus ? QDBusConnection(QStringLiteral("not connected")) : bus.connect();

        std::atomic<int> fallbacks{0};
        LogindShutdown shutdown([caller] { return caller; }, [&fallbacks] { fallbacks.fetch_add(1); });
        shutdown.powerOff();

        // Refusal, absence and a missing bus must each lead to exactly one fallback call.
        EXPECT_EQ(fallbacks.load(), c.powersOffThroughLogind ? 0 : 1);
        if (service) {
            // One request, never asking the user for a password.
            EXPECT_EQ(logind->requests(), QList<bool>{false});
        }
    }
}

TEST(LogindShutdown, RequestNeedsAnAnswerFromLogind)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // Another service under a different name must not count as logind.
    StandInService other(bus, QStringLiteral("org.example.NotLogind"), LogindPath,
                         std::make_unique<LogindStandIn>(false));
    ASSERT_TRUE(other.isReady());
    // The same object under another name must not count, so the request fails while nothing owns
    // the logind name.
    EXPECT_FALSE(RequestLogindPowerOff(bus.connect()));

    StandInService logind(bus, LogindName, LogindPath, std::make_unique<LogindStandIn>(false));
    ASSERT_TRUE(logind.isReady());
    EXPECT_TRUE(RequestLogindPowerOff(bus.connect()));
}

#include "batchshutdown_test.moc"
