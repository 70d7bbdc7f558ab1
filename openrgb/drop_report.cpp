/*
 * Turns a stream of disconnections into a bounded number of log lines. The first ones go to the
 * sink at once, later ones are only counted, and a single-shot timer ends each period with a
 * summary or, if nothing was counted, a reset.
 */
#include "openrgb/drop_report.h"

#include <utility>

namespace qv71t::openrgb {

DropReport::DropReport(Sink sink, std::chrono::milliseconds period, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {
    period_.setSingleShot(true);
    period_.setInterval(period);
    connect(&period_, &QTimer::timeout, this, &DropReport::endPeriod);
}

void DropReport::dropped(const QString& why) {
    // Starting a running QTimer restarts it, so without this test steady drops would keep
    // postponing the summary.
    if (!period_.isActive())
        period_.start();
    if (named_ < kNamedDrops) {
        ++named_;
        if (sink_)
            sink_(QStringLiteral("a client was disconnected for %1").arg(why));
        if (named_ == kNamedDrops && sink_)
            sink_(QStringLiteral("further disconnections are counted once a minute"));
        return;
    }
    ++unreported_;
    latest_ = why;
}

void DropReport::endPeriod() {
    period_.stop();
    if (unreported_ == 0) {
        named_ = 0; // a quiet period: the next ones are named again
        return;
    }
    // With 12 drops in the first period, ten are named and this line reports 2.
    if (sink_)
        sink_(QStringLiteral("%1 more clients were disconnected, the latest for %2")
                  .arg(unreported_)
                  .arg(latest_));
    unreported_ = 0;
    period_.start(); // one more period, to see whether it stays busy
}

} // namespace qv71t::openrgb
