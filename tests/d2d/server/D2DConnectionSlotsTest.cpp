// How the server's connection slots are shared when all are taken: a newcomer takes the slot of a
// resting connection first, then of the head that has waited longest past the grace, whatever its
// address holds; within the grace, and only from an address turned away (its connections taken
// or refused) no less lately than the newcomer's, strictly more for a newcomer that sent nothing
// yet, a head of an address that churns, then of the one turned away most, then the one that sent
// least of its head, a newcomer that sent nothing yet last; never one whose request is under way.
// An address that lost a connection that had no request churns for the grace after.
// The clock is the test's.
#include "d2d/server/D2DConnectionSlots.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Place = D2DConnectionSlots::Place;
using std::chrono::seconds;

const QHostAddress kBusy(QStringLiteral("127.0.0.2"));
const QHostAddress kOther(QStringLiteral("127.0.0.3"));
const QHostAddress kNewcomer(QStringLiteral("127.0.0.9"));
constexpr seconds kGrace{5};

class D2DConnectionSlotsTest : public ::testing::Test {
protected:
    D2DConnectionSlots::Admission admit(quint64 id, const QHostAddress& address) {
        return table.admit(Place{int(id % 3), id}, address);
    }
    // The connection `id` was admitted and answered a request; it now rests.
    void admitResting(quint64 id, const QHostAddress& address) {
        ASSERT_TRUE(admit(id, address).admitted);
        table.working(id);
        table.awaitingHead(id, 0);
    }
    // A newcomer's address of its own, 127.0.1.<id>.
    static QHostAddress addressOf(quint64 id) {
        return QHostAddress(QStringLiteral("127.0.1.%1").arg(id));
    }
    // The connection a newcomer from `address` takes the slot of; 0 when it is refused.
    quint64 takenFor(quint64 id, const QHostAddress& address) {
        const auto admission = admit(id, address);
        if (!admission.admitted) {
            return 0;
        }
        EXPECT_TRUE(admission.evicted.has_value()) << id;
        return admission.evicted ? admission.evicted->id : 0;
    }
    void later(std::chrono::milliseconds time) { now += time; }

    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    D2DConnectionSlots table{4, kGrace, [this] { return now; }};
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

// Four addresses holding one resting connection each: past the grace, the one resting longest
// gives way to the newcomer, though no address holds more than the newcomer would.
TEST_F(D2DConnectionSlotsTest, TheConnectionRestingLongestPastTheGraceGivesWay) {
    const QHostAddress addresses[] = {kBusy, kOther, QHostAddress(QStringLiteral("127.0.0.4")),
                                      QHostAddress(QStringLiteral("127.0.0.5"))};
    for (quint64 id = 1; id <= 4; ++id) {
        admitResting(id, addresses[id - 1]);
        later(seconds(1));
    }
    // The first one's rest ended in a request that is under way; the second rests longest.
    table.working(1);
    later(kGrace);
    const auto admission = admit(10, kNewcomer);
    ASSERT_TRUE(admission.admitted);
    ASSERT_TRUE(admission.evicted.has_value());
    EXPECT_EQ(admission.evicted->id, 2u);
    EXPECT_EQ(admission.evicted->worker, 2);
    EXPECT_EQ(table.count(), 4);
    // Its own end later frees nothing more.
    table.release(2);
    EXPECT_EQ(table.count(), 4);
    // The newcomer is within its grace: the next one takes the third, resting longer.
    EXPECT_EQ(takenFor(11, addressOf(11)), 3u);
}

// A head trickling in within the grace keeps its slot while another connection has outwaited it,
// however many its address holds and however little the other's address holds. Within the grace
// the head that sent least gives way, a newcomer that sent nothing yet (its request may be on its
// way) only after it, and an address whose head was taken churns: its heads go first.
TEST_F(D2DConnectionSlotsTest, AHeadWithinTheGraceOutlastsAConnectionPastIt) {
    admitResting(1, kOther);
    later(kGrace);
    admit(2, kBusy);
    admit(3, kBusy);
    later(seconds(1));
    admit(4, kBusy);
    table.awaitingHead(2, 10);
    table.awaitingHead(3, 40);
    table.awaitingHead(4, 20);
    later(seconds(1));
    EXPECT_EQ(takenFor(10, addressOf(10)), 1u);
    // Within the grace all: the one that sent least of its head gives way, not the newcomer.
    EXPECT_EQ(takenFor(11, addressOf(11)), 2u);
    table.awaitingHead(10, 60);
    table.awaitingHead(11, 60);
    // The busy host churns now: its heads go first, though they sent more than the others.
    EXPECT_EQ(takenFor(12, addressOf(12)), 4u);
    // Past the grace, the longest wait gives way, whatever it sent.
    later(kGrace);
    EXPECT_EQ(takenFor(13, addressOf(13)), 3u);
}

// The wait of a connection that rested begins again with its next head's first byte, so a head
// sent slowly after a long rest has its grace too; one that never ends loses it again.
TEST_F(D2DConnectionSlotsTest, ARestEndsWithTheNextHeadsFirstByte) {
    admitResting(1, kBusy);
    later(seconds(1));
    admitResting(2, kOther);
    admit(3, kBusy);
    admit(4, kBusy);
    table.working(3);
    table.working(4);
    later(kGrace * 3);
    table.awaitingHead(1, 5);
    table.awaitingHead(1, 9);  // more of the same head: its wait goes on
    later(seconds(1));
    EXPECT_EQ(takenFor(10, addressOf(10)), 2u);
    table.awaitingHead(10, 30);
    later(kGrace);
    EXPECT_EQ(takenFor(11, addressOf(11)), 1u);
}

// A host whose slow head was taken, and that connects again at once, takes back only a slot that
// outwaited its grace: hosts cut one after another cannot each take the next within its grace. A
// host that lost nothing is let in all the same, in the place of a churning host's head first.
TEST_F(D2DConnectionSlotsTest, AHostThatLostAHeadTakesOnlyOneThatOutwaitedItsGrace) {
    admit(1, kBusy);
    table.awaitingHead(1, 5);
    later(seconds(1));
    admit(2, kOther);
    table.awaitingHead(2, 5);
    later(kGrace);
    admit(3, kNewcomer);
    admit(4, kNewcomer);
    table.awaitingHead(3, 20);
    table.awaitingHead(4, 20);
    const QHostAddress bystander(QStringLiteral("127.0.0.200"));
    EXPECT_EQ(takenFor(10, bystander), 1u);
    later(seconds(1));
    // The host cut connects again: the other host's head has outwaited its grace.
    EXPECT_EQ(takenFor(11, kBusy), 2u);
    // That one's host connects again: nothing has outwaited its grace now.
    EXPECT_FALSE(admit(12, kOther).admitted);
    // A host that lost nothing is let in all the same: in the place of the churning host's head,
    // not of the bystander's that sent nothing yet.
    later(seconds(1));
    table.awaitingHead(11, 30);
    EXPECT_EQ(takenFor(13, QHostAddress(QStringLiteral("127.0.0.201"))), 11u);
    // Once the grace after its loss is over, the host no longer churns, but it lost more lately
    // than the host of the only head left: it takes that head once it outwaited its grace.
    later(seconds(4));
    for (const quint64 id : {3, 4, 10}) {
        table.working(id);
    }
    table.awaitingHead(13, 40);
    EXPECT_FALSE(admit(14, kOther).admitted);
    later(kGrace);
    EXPECT_EQ(takenFor(15, kOther), 13u);
}

// A host that sends a whole head on each connection and rests, whose connections are taken, keeps
// coming back: it cannot take the slot of a bystander whose head is still coming (the bystander
// lost nothing) within its grace, and the bystander is let in again as soon as a slot is free.
TEST_F(D2DConnectionSlotsTest, AChurnerThatRestsCannotTakeABystandersHead) {
    const QHostAddress churner(QStringLiteral("127.0.0.66"));
    const QHostAddress bystander(QStringLiteral("127.0.0.1"));
    for (quint64 id = 1; id <= 4; ++id) {
        admitResting(id, churner);
    }
    for (quint64 id = 10; id <= 13; ++id) {
        EXPECT_NE(takenFor(id, bystander), 0u) << id;
    }
    // Its next connection finds only the bystander's heads within their grace.
    EXPECT_FALSE(admit(20, churner).admitted);
    later(seconds(1));
    EXPECT_FALSE(admit(21, churner).admitted);
    table.working(10);
    table.release(10);
    EXPECT_TRUE(admit(30, bystander).admitted);
    // The bystander's head within its grace stays; past it, it gives way.
    later(kGrace);
    for (const quint64 id : {11, 12, 13, 30}) {
        table.working(id);
    }
    table.awaitingHead(11, 7);
    EXPECT_FALSE(admit(22, churner).admitted);
    later(kGrace);
    EXPECT_EQ(takenFor(23, churner), 11u);
}

// Past the grace a connection that had its answer and rests gives way before a head; a host whose
// resting connection was taken comes back at once. Within the grace a head of the host that lost
// the most lately gives way first, then a head, then a resting one, a newcomer that sent nothing
// yet last, and not to one of an address turned away no less than its own: it came first.
TEST_F(D2DConnectionSlotsTest, ARestingConnectionGivesWayBeforeAHeadPastTheGrace) {
    admit(1, kBusy);
    table.awaitingHead(1, 5);
    later(seconds(1));
    admitResting(2, kOther);
    later(seconds(1));
    admitResting(3, QHostAddress(QStringLiteral("127.0.0.4")));
    later(seconds(1));
    admit(4, QHostAddress(QStringLiteral("127.0.0.5")));
    table.awaitingHead(4, 5);
    later(kGrace * 2);
    EXPECT_EQ(takenFor(10, kNewcomer), 2u);
    EXPECT_EQ(takenFor(11, kOther), 3u);
    EXPECT_EQ(takenFor(12, addressOf(12)), 1u);
    later(seconds(1));
    table.working(10);
    table.awaitingHead(10, 0);
    table.awaitingHead(11, 20);
    table.awaitingHead(12, 30);
    EXPECT_EQ(takenFor(14, addressOf(14)), 4u);
    EXPECT_EQ(takenFor(15, addressOf(15)), 11u);
    EXPECT_EQ(takenFor(16, addressOf(16)), 12u);
    EXPECT_EQ(takenFor(17, addressOf(17)), 10u);
    EXPECT_FALSE(admit(18, addressOf(18)).admitted);
}

// A connection that came with its whole head has its request under way from the start, before its
// worker read a byte: newcomers take every other slot first, and once it rests it gives way past
// the grace.
TEST_F(D2DConnectionSlotsTest, AConnectionThatCameWithItsWholeHeadKeepsItsSlot) {
    for (quint64 id = 1; id <= 4; ++id) {
        admit(id, kBusy);
        table.awaitingHead(id, 1);
        later(seconds(1));
    }
    const auto bystander = table.admit(Place{0, 10}, kOther, 60, true);
    ASSERT_TRUE(bystander.admitted);
    ASSERT_TRUE(bystander.evicted.has_value());
    EXPECT_EQ(bystander.evicted->id, 1u);
    for (const quint64 id : {11, 12, 13}) {
        later(seconds(1));
        EXPECT_EQ(takenFor(id, addressOf(id)), id - 9);
    }
    // The newcomers that sent nothing yet came first: one more like them, of an address turned
    // away no less, waits.
    EXPECT_FALSE(admit(14, addressOf(14)).admitted);
    table.working(10);
    table.awaitingHead(10, 0);
    later(kGrace);
    EXPECT_EQ(takenFor(15, addressOf(15)), 10u);
}

// A host that rests on its connections and reconnects as soon as one is taken comes straight back
// (its connections were served: it does not churn), but only in the places of its own or of hosts
// that lost as much lately: the bystander, who lost nothing, keeps its resting connection and its
// newcomer that sent nothing yet. Only a connection past its grace is anyone's.
TEST_F(D2DConnectionSlotsTest, AHostThatKeepsComingBackTakesOnlyFromHostsLikeIt) {
    const QHostAddress bystander(QStringLiteral("127.0.0.200"));
    for (quint64 id = 1; id <= 4; ++id) {
        admitResting(id, kBusy);
    }
    EXPECT_EQ(takenFor(10, bystander), 1u);
    table.working(10);
    table.awaitingHead(10, 0);
    for (quint64 id = 11; id <= 13; ++id) {
        EXPECT_EQ(takenFor(id, kBusy), id - 9) << id;
        table.working(id);
        table.awaitingHead(id, 0);
    }
    // The bystander opens another connection: the busy host's resting one gives way.
    EXPECT_EQ(takenFor(20, bystander), 11u);
    // Coming back again and again, served each time, the busy host takes only its own.
    for (quint64 id = 21; id <= 30; ++id) {
        const quint64 taken = takenFor(id, kBusy);
        EXPECT_TRUE(taken != 0 && taken != 10 && taken != 20) << id << ": " << taken;
        table.working(id);
        table.awaitingHead(id, 0);
    }
    later(kGrace);
    EXPECT_EQ(takenFor(32, kBusy), 10u);
}

// However a host's connections were turned away lately, refused for want of a place or by the
// limits on each address, they count against it as connections it lost do: within the grace it
// cannot take the place of a bystander turned away less, whether the bystander's connection has
// sent nothing yet (its request may be on its way) or rests between requests. A bystander's
// connection that sent nothing yet came first: a host turned away no more than it, even one that
// comes with its whole request, waits too.
TEST_F(D2DConnectionSlotsTest, AHostTurnedAwayMoreCannotTakeABystandersPlaceWithinTheGrace) {
    enum class TurnedAway { Never, ForWantOfAPlace, ByTheLimits };
    struct Case {
        const char* name;
        TurnedAway turnedAway;
        bool bystanderRests;
    };
    const Case cases[] = {
        {"refused for want of a place; the bystander sent nothing yet", TurnedAway::ForWantOfAPlace,
         false},
        {"refused for want of a place; the bystander rests", TurnedAway::ForWantOfAPlace, true},
        {"refused by the limits; the bystander sent nothing yet", TurnedAway::ByTheLimits, false},
        {"refused by the limits; the bystander rests", TurnedAway::ByTheLimits, true},
        {"never turned away; the bystander sent nothing yet", TurnedAway::Never, false},
    };
    const QHostAddress flood(QStringLiteral("127.0.0.66"));
    const QHostAddress bystander(QStringLiteral("127.0.0.200"));
    for (const Case& c : cases) {
        D2DConnectionSlots places{4, kGrace, [this] { return now; }};
        // Every place has a request under way but one, that has sent nothing yet.
        for (quint64 id = 1; id <= 4; ++id) {
            ASSERT_TRUE(places.admit(Place{0, id}, addressOf(id)).admitted) << c.name;
            if (id != 3) {
                places.working(id);
            }
        }
        for (quint64 id = 10; id < 20; ++id) {
            if (c.turnedAway == TurnedAway::ByTheLimits) {
                places.refusedByLimits(flood);
            } else if (c.turnedAway == TurnedAway::ForWantOfAPlace) {
                EXPECT_FALSE(places.admit(Place{0, id}, flood).admitted) << c.name;
            }
        }
        later(seconds(1));
        places.release(4);
        ASSERT_TRUE(places.admit(Place{0, 30}, bystander).admitted) << c.name;
        if (c.bystanderRests) {
            places.working(30);
            places.awaitingHead(30, 0);
        }
        later(seconds(1));
        const auto admission = places.admit(Place{0, 31}, flood, 60, true);
        EXPECT_FALSE(admission.admitted) << c.name;
        EXPECT_EQ(places.count(), 4) << c.name;
    }
}

// A bystander whose connection was taken once comes straight back, within the grace, into the place
// of a host turned away more often lately, though that host never lost a place: it was refused.
TEST_F(D2DConnectionSlotsTest, ABystanderThatLostOnceTakesThePlaceOfAHostRefusedMore) {
    const QHostAddress bystander(QStringLiteral("127.0.0.200"));
    const QHostAddress flood(QStringLiteral("127.0.0.66"));
    const QHostAddress gentle(QStringLiteral("127.0.0.67"));
    admitResting(1, bystander);
    for (quint64 id = 2; id <= 4; ++id) {
        ASSERT_TRUE(admit(id, addressOf(id)).admitted);
        table.working(id);
    }
    // The only place that may give way is the bystander's resting one: a host that lost nothing
    // takes it.
    EXPECT_EQ(takenFor(5, gentle), 1u);
    table.working(5);
    // The flooding host is refused again and again, by the limits and for want of a place.
    for (quint64 id = 10; id < 16; ++id) {
        table.refusedByLimits(flood);
        EXPECT_FALSE(admit(id, flood).admitted) << id;
    }
    for (quint64 id = 2; id <= 4; ++id) {
        table.release(id);
        admitResting(id + 20, flood);
    }
    table.awaitingHead(5, 0);
    later(seconds(1));
    // All rest within their grace: the bystander takes a place of the host refused most.
    const auto admission = admit(40, bystander);
    ASSERT_TRUE(admission.admitted);
    ASSERT_TRUE(admission.evicted.has_value());
    EXPECT_GE(admission.evicted->id, 22u);
    EXPECT_LE(admission.evicted->id, 24u);
    // Coming back, the flooding host takes a place of its own, not the bystander's nor the other
    // host's, both turned away less.
    const quint64 taken = takenFor(41, flood);
    EXPECT_TRUE(taken >= 22 && taken <= 24 && taken != admission.evicted->id) << taken;
}

// A bystander refused while every connection had a request under way, refused as anyone would have
// been, is not turned away for it: a host that comes later, turned away no more than the bystander
// before, cannot take its newcomer that sent nothing yet, though it comes with its whole request.
TEST_F(D2DConnectionSlotsTest, ARefusalWhileEveryRequestIsUnderWayCountsAgainstNoOne) {
    const QHostAddress bystander(QStringLiteral("127.0.0.200"));
    for (quint64 id = 1; id <= 4; ++id) {
        ASSERT_TRUE(admit(id, addressOf(id)).admitted);
        table.working(id);
    }
    EXPECT_FALSE(admit(10, bystander).admitted);
    later(seconds(1));
    table.release(4);
    ASSERT_TRUE(admit(11, bystander).admitted);
    const QHostAddress host(QStringLiteral("127.0.0.66"));
    EXPECT_FALSE(table.admit(Place{0, 12}, host, 60, true).admitted);
}

// Hosts never turned away fill every slot with connections that send nothing: a newcomer turned
// away as seldom takes the place of one of them only when their address holds several slots and its
// own none, whether it comes with its whole request or sends it a moment later; one host's single
// connection, or a newcomer whose address holds a slot already, keeps to the rule that the one not
// yet heard came first.
TEST_F(D2DConnectionSlotsTest, AnAddressHoldingSeveralSilentSlotsGivesWayToOneHoldingNone) {
    struct Case {
        const char* name;
        int holders;  // addresses sharing the four slots
        bool newcomerHoldsOne;
        bool wholeHead;
        bool takesAPlace;
    };
    const Case cases[] = {
        {"one host holds all; the newcomer sends its request with it", 1, false, true, true},
        {"one host holds all; the newcomer sends nothing yet", 1, false, false, true},
        {"two hosts hold two each", 2, false, true, true},
        {"four hosts hold one each", 4, false, true, false},
        {"the newcomer's address holds a slot already", 1, true, true, false},
    };
    for (const Case& c : cases) {
        D2DConnectionSlots places{4, kGrace, [this] { return now; }};
        const int held = c.newcomerHoldsOne ? 3 : 4;
        for (int index = 0; index < held; ++index) {
            const quint64 id = quint64(index + 1);
            ASSERT_TRUE(places.admit(Place{0, id}, addressOf(1 + index % c.holders)).admitted)
                << c.name;
        }
        if (c.newcomerHoldsOne) {
            ASSERT_TRUE(places.admit(Place{0, 4}, kNewcomer).admitted) << c.name;
            places.working(4);
        }
        later(seconds(1));
        const auto admission =
            places.admit(Place{0, 10}, kNewcomer, c.wholeHead ? 60 : 0, c.wholeHead);
        EXPECT_EQ(admission.admitted, c.takesAPlace) << c.name;
        EXPECT_EQ(admission.evicted.has_value(), c.takesAPlace) << c.name;
        EXPECT_EQ(places.count(), 4) << c.name;
    }
}

// How often an address was turned away lately halves every grace, whatever turned it away: a host
// that stopped coming back is soon turned away less than one that keeps coming, and its heads
// within their grace are no longer the newcomers' to take.
TEST_F(D2DConnectionSlotsTest, TheTurnedAwayCountHalvesEveryGrace) {
    for (int i = 0; i < 4; ++i) {
        table.refusedByLimits(kBusy);
    }
    EXPECT_DOUBLE_EQ(table.turnedAway(kBusy), 4);
    later(kGrace);
    EXPECT_DOUBLE_EQ(table.turnedAway(kBusy), 2);
    later(std::chrono::milliseconds(kGrace) / 2);
    EXPECT_NEAR(table.turnedAway(kBusy), 2 / std::sqrt(2.0), 1e-9);
    later(std::chrono::milliseconds(kGrace) / 2);
    EXPECT_DOUBLE_EQ(table.turnedAway(kBusy), 1);
    // One more now counts whole, beside what is left of the others.
    table.refusedByLimits(kBusy);
    EXPECT_DOUBLE_EQ(table.turnedAway(kBusy), 2);
    later(kGrace);
    EXPECT_DOUBLE_EQ(table.turnedAway(kBusy), 1);

    // Three graces later the host counts 1/8; another refused once now counts 1: it cannot take
    // the host's heads, that came within their grace (without the halving it took one).
    later(kGrace * 3);
    for (quint64 id = 1; id <= 4; ++id) {
        ASSERT_TRUE(admit(id, kBusy).admitted);
        table.awaitingHead(id, 10);
    }
    table.refusedByLimits(kOther);
    EXPECT_DOUBLE_EQ(table.turnedAway(kBusy), 0.125);
    EXPECT_FALSE(admit(10, kOther).admitted);
    EXPECT_EQ(table.count(), 4);
}

// A connection whose client sent more requests without reading the answers gives way like a
// resting one; one that only waits for its answer to leave keeps its slot.
TEST_F(D2DConnectionSlotsTest, AConnectionHeldByAnswersItsClientDoesNotTakeGivesWay) {
    for (quint64 id = 1; id <= 4; ++id) {
        admit(id, addressOf(id));
        table.working(id);
    }
    table.heldByAnswers(3);
    EXPECT_EQ(takenFor(10, kNewcomer), 3u);
    table.working(10);
    EXPECT_FALSE(admit(11, kOther).admitted);
}

TEST_F(D2DConnectionSlotsTest, AConnectionWithARequestUnderWayKeepsItsSlot) {
    for (quint64 id = 1; id <= 4; ++id) {
        admit(id, kBusy);
        table.working(id);
    }
    later(kGrace * 10);
    EXPECT_FALSE(admit(5, kNewcomer).admitted);
    EXPECT_EQ(table.count(), 4);
    // Resting between requests, a keep-alive connection gives way; its wait starts anew.
    table.awaitingHead(3, 0);
    later(seconds(1));
    table.awaitingHead(4, 0);
    later(kGrace);
    EXPECT_EQ(takenFor(6, addressOf(6)), 3u);
}

// Whoever frees a slot, the newcomer that took it or the connection that ends or is given up, the
// table says so once, with the address, before the slot is anyone else's: the server counts the
// connection as closing from then on.
TEST(D2DConnectionSlotsLeaving, EveryConnectionIsToldAsLeavingOnceWhenItsSlotGoes) {
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    QList<QHostAddress> left;
    D2DConnectionSlots table(
        2, kGrace, [&] { return now; }, [&](const QHostAddress& address) { left.append(address); });
    ASSERT_TRUE(table.admit(Place{0, 1}, kBusy).admitted);
    ASSERT_TRUE(table.admit(Place{1, 2}, kOther).admitted);
    table.working(1);
    table.awaitingHead(1, 0);
    now += kGrace;
    const auto admission = table.admit(Place{2, 3}, kNewcomer);
    ASSERT_TRUE(admission.evicted.has_value());
    EXPECT_EQ(left, QList<QHostAddress>{kBusy}) << "taken for the newcomer";
    table.release(1);  // the taken one ends: its slot went already
    EXPECT_EQ(left, QList<QHostAddress>{kBusy});
    table.release(2);
    table.release(2);
    EXPECT_EQ(left, (QList<QHostAddress>{kBusy, kOther}));
    EXPECT_FALSE(table.admit(Place{0, 4}, kBusy).evicted.has_value()) << "its slot is free";
    EXPECT_EQ(left.size(), 2);
}

}  // namespace
