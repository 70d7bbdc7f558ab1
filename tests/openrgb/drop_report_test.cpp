// The log lines of disconnected clients stay few however many are dropped.
#include "openrgb/drop_report.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qv71t::openrgb {
namespace {

// Feeds DropReport runs of disconnections and checks the exact lines it logs. Each test builds its
// own Log, whose report appends to lines through a callback, then calls dropped() for each
// disconnection and endPeriod() by hand, so no test waits on a clock.
struct Log {
    QStringList lines;
    // The callback holds the address of this Log, so a Log must not be copied or moved. lines is
    // declared first because the callback writes to it.
    DropReport report{[this](const QString& line) { lines.append(line); }};
};

TEST(DropReport, NamesTheFirstDropsAndCountsTheRestOncePerPeriod) {
    Log log;
    // Only the last of the 5000 drops has a different reason, which shows below that the count
    // line quotes the latest one.
    for (int i = 0; i < 5000; ++i)
        log.report.dropped(i == 4999 ? QStringLiteral("a malformed packet")
                                     : QStringLiteral("too many clients"));
    // One line for each named drop plus the single notice that counting has begun: 10 named out of
    // 5000 leaves the 4990 counted below.
    ASSERT_EQ(log.lines.size(), DropReport::kNamedDrops + 1);
    EXPECT_EQ(log.lines.front(), QStringLiteral("a client was disconnected for too many clients"));
    EXPECT_EQ(log.lines.back(), QStringLiteral("further disconnections are counted once a minute"));
    log.report.endPeriod();
    ASSERT_EQ(log.lines.size(), DropReport::kNamedDrops + 2);
    EXPECT_EQ(log.lines.back(), QStringLiteral("4990 more clients were disconnected, the latest "
                                               "for a malformed packet"));
    // Still busy: counted again at the end of the next period, not named.
    log.report.dropped(QStringLiteral("too many clients"));
    EXPECT_EQ(log.lines.size(), DropReport::kNamedDrops + 2);
    log.report.endPeriod();
    EXPECT_EQ(log.lines.back(),
              QStringLiteral("1 more clients were disconnected, the latest for too many clients"));
}

TEST(DropReport, AQuietPeriodLetsTheNextDropsBeNamedAgain) {
    Log log;
    for (int i = 0; i < DropReport::kNamedDrops + 3; ++i)
        log.report.dropped(QStringLiteral("too many clients"));
    log.report.endPeriod(); // counts the three
    // The first call alone would not bring naming back: a period that had drops to count keeps the
    // next ones counted too.
    log.report.endPeriod(); // nothing came: quiet
    const qsizetype before = log.lines.size();
    log.report.dropped(QStringLiteral("a packet left unfinished"));
    ASSERT_EQ(log.lines.size(), before + 1);
    EXPECT_EQ(log.lines.back(),
              QStringLiteral("a client was disconnected for a packet left unfinished"));
}

TEST(DropReport, AFewDropsAreEachNamedAndNothingIsCounted) {
    Log log;
    log.report.dropped(QStringLiteral("answers it does not read"));
    log.report.dropped(QStringLiteral("a malformed packet"));
    log.report.endPeriod();
    EXPECT_EQ(log.lines,
              (QStringList{QStringLiteral("a client was disconnected for answers it does not read"),
                           QStringLiteral("a client was disconnected for a malformed packet")}));
}

} // namespace
} // namespace qv71t::openrgb
