// How the server's connection slots are shared when all are taken: a newcomer of a host holding
// fewer connections takes the place of a richer host's connection that has sent least of its head
// for longest; connections with a request under way, and hosts as rich as the newcomer's would be,
// keep theirs. The clock is the test's.
#include "d2d/server/D2DConnectionSlots.h"

#include <gtest/gtest.h>

namespace {

using Place = D2DConnectionSlots::Place;

const QHostAddress kBusy(QStringLiteral("127.0.0.2"));
const QHostAddress kOther(QStringLiteral("127.0.0.3"));
const QHostAddress kNewcomer(QStringLiteral("127.0.0.9"));

class D2DConnectionSlotsTest : public ::testing::Test {
protected:
    D2DConnectionSlots::Admission admit(quint64 id, const QHostAddress& address) {
        return table.admit(Place{int(id % 3), id}, address);
    }
    void later(int seconds) { now += std::chrono::seconds(seconds); }

    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    D2DConnectionSlots table{4, [this] { return now; }};
};

TEST_F(D2DConnectionSlotsTest, EveryConnectionGetsASlotWhileOneIsFree) {
    for (quint64 id = 1; id <= 4; ++id) {
        const auto admission = admit(id, kBusy);
        EXPECT_TRUE(admission.admitted) << id;
        EXPECT_FALSE(admission.evicted.has_value()) << id;
    }
    EXPECT_EQ(table.count(), 4);
    table.release(2);
    EXPECT_EQ(table.count(), 3);
    EXPECT_TRUE(admit(5, kBusy).admitted);
}

TEST_F(D2DConnectionSlotsTest, ANewcomerTakesTheSlowestHeadOfTheRichestHost) {
    admit(1, kBusy);
    later(1);
    admit(2, kBusy);
    later(1);
    admit(3, kBusy);
    admit(4, kOther);
    table.awaitingHead(1, 3);  // the oldest, but it sent more than the others
    table.awaitingHead(2, 1);
    table.awaitingHead(3, 1);
    later(5);
    const auto admission = admit(10, kNewcomer);
    ASSERT_TRUE(admission.admitted);
    ASSERT_TRUE(admission.evicted.has_value());
    EXPECT_EQ(admission.evicted->id, 2u);  // one byte, waiting longer than the third
    EXPECT_EQ(admission.evicted->worker, 2);
    EXPECT_EQ(table.count(), 4);
    // Its own end later frees nothing more.
    table.release(2);
    EXPECT_EQ(table.count(), 4);
}

TEST_F(D2DConnectionSlotsTest, AHostAsRichAsTheNewcomersWouldBeKeepsItsSlots) {
    admit(1, kBusy);
    admit(2, kBusy);
    admit(3, kOther);
    admit(4, kOther);
    // Each would hold three against two: neither gives way to the other, nor to itself.
    EXPECT_FALSE(admit(5, kBusy).admitted);
    EXPECT_FALSE(admit(6, kOther).admitted);
    const auto admission = admit(7, kNewcomer);
    ASSERT_TRUE(admission.admitted);
    ASSERT_TRUE(admission.evicted.has_value());
    // The host that gave way may not take it back from the newcomer.
    const QHostAddress loser = admission.evicted->id <= 2 ? kBusy : kOther;
    EXPECT_FALSE(admit(8, loser).admitted);
    EXPECT_EQ(table.count(), 4);
}

TEST_F(D2DConnectionSlotsTest, AConnectionWithARequestUnderWayKeepsItsSlot) {
    for (quint64 id = 1; id <= 4; ++id) {
        admit(id, kBusy);
        table.working(id);
    }
    EXPECT_FALSE(admit(5, kNewcomer).admitted);
    // Resting between requests, a keep-alive connection gives way; its wait starts anew.
    later(10);
    table.awaitingHead(3, 0);
    later(1);
    table.awaitingHead(4, 0);
    const auto admission = admit(6, kNewcomer);
    ASSERT_TRUE(admission.evicted.has_value());
    EXPECT_EQ(admission.evicted->id, 3u);
}

}  // namespace
