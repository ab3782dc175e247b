// How long a light takes from announcing itself to being offered, resolved, to the browser's delegate, on loopback
// through a private avahi-daemon. Run by hand, as root, inside the namespaces the tests use:
//
//   tests/support/netns/with-private-avahi.sh <build>/bench/discovery/bench_discovery
//
// The measured time starts when the daemon reports the announcement established (its names probed, its records
// sent) and ends with the offer; the counter "from_publish_ms" also includes the daemon's probing of the names.

#include "bench/support/PrivateAvahi.h"
#include "devices/dnssd/BonjourBrowser.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"
#include "platform/SystemClock.h"
#include "tests/support/netns/SimulatedAnnouncement.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds waitLimit(10000);

class TimingDelegate final : public BonjourBrowserDelegate {
public:
    explicit TimingDelegate(const QElapsedTimer& clock) : m_clock(clock) {}

    bool bonjourBrowserDidAddService(BonjourBrowser&, const NetService& service) override
    {
        if (service.name() == awaited) {
            offeredAt = m_clock.nsecsElapsed();
        }
        return true;
    }
    void bonjourBrowserDidRemoveService(BonjourBrowser&, const NetService& service) override
    {
        if (service.name() == awaited) {
            removed = true;
        }
    }

    QString awaited;
    qint64 offeredAt = -1;
    bool removed = false;

private:
    const QElapsedTimer& m_clock;
};

void AnnouncementToOffer(benchmark::State& state)
{
    if (!inPrivateAvahi(state)) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    TimingDelegate delegate(clock);
    SystemClock systemClock;
    BonjourBrowser browser(QStringLiteral("_vlb._tcp."), QString(), systemClock);
    browser.setDelegate(&delegate);
    browser.start();

    int round = 0;
    double fromPublish = 0;
    for (auto _ : state) {
        ++round;
        SimulatedAnnouncement::Record record;
        record.hostName = QStringLiteral("bench%1.local").arg(round);
        record.address = QHostAddress(QStringLiteral("127.0.0.2"));
        record.serviceName = QStringLiteral("Bench Light %1").arg(round);
        record.serviceType = QStringLiteral("_vlb._tcp");
        record.port = 8080;
        record.txt = {"dt=210", "md=Vantor Tavo", "id=B" + QByteArray::number(round)};
        delegate.awaited = record.serviceName;
        delegate.offeredAt = -1;
        delegate.removed = false;

        SimulatedAnnouncement announcement(record);
        qint64 establishedAt = -1;
        QObject::connect(&announcement, &SimulatedAnnouncement::established, &announcement,
                         [&clock, &establishedAt] { establishedAt = clock.nsecsElapsed(); });
        const qint64 publishedAt = clock.nsecsElapsed();
        announcement.publish();
        if (!waitUntil([&delegate, &establishedAt] { return delegate.offeredAt >= 0 && establishedAt >= 0; },
                       waitLimit)) {
            state.SkipWithError("the light was not offered in time");
            break;
        }
        // Offered before the daemon reported the announcement established counts as no time at all.
        state.SetIterationTime(static_cast<double>(std::max<qint64>(delegate.offeredAt - establishedAt, 0)) / 1e9);
        fromPublish += static_cast<double>(delegate.offeredAt - publishedAt) / 1e6;

        announcement.withdraw();
        if (!waitUntil([&delegate] { return delegate.removed; }, waitLimit)) {
            state.SkipWithError("the light was not removed in time");
            break;
        }
    }
    state.counters["from_publish_ms"] = benchmark::Counter(fromPublish / std::max(round, 1));
}
BENCHMARK(AnnouncementToOffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
