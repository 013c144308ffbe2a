// New connections wait while every slot has a request under way: each address has a share of the
// room; a full room lets a newcomer in only in place of a guest whose address was turned away
// strictly more lately, the newest of those; guests are seated the first come first, a round ends
// at the first that finds every slot busy, and a guest leaves after its patience. The clock and
// how often each address was turned away are the test's.
#include "d2d/server/D2DWaitingRoom.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using Seat = D2DWaitingRoom::Seat;
using std::chrono::milliseconds;

QHostAddress addressOf(int host) {
    return QHostAddress(QStringLiteral("127.0.1.%1").arg(host));
}

class D2DWaitingRoomTest : public ::testing::Test {
protected:
    // Descriptors stand for themselves; host h's guests are 100 * h + n.
    bool enter(int host, int n, std::optional<qintptr>* displaced = nullptr) {
        const auto entry = room.enter(100 * host + n, addressOf(host));
        if (displaced) {
            *displaced = entry.displaced ? std::optional<qintptr>(entry.displaced->descriptor)
                                         : std::nullopt;
        }
        return entry.entered;
    }
    // The guests seated in one round while `free` slots may be had; those past their patience go
    // to `expired`.
    QList<qintptr> serve(int free, QList<qintptr>* expired = nullptr) {
        QList<qintptr> seated;
        room.serve(
            [&](const D2DWaitingRoom::Guest& guest) {
                if (free == 0) {
                    return Seat::Busy;
                }
                --free;
                seated.append(guest.descriptor);
                return Seat::Seated;
            },
            [&](const D2DWaitingRoom::Guest& guest) {
                if (expired) {
                    expired->append(guest.descriptor);
                }
            });
        return seated;
    }

    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    QHash<QHostAddress, double> turnedAway;
    D2DWaitingRoom room{4, 2, milliseconds(2000),
                        [this](const QHostAddress& address) { return turnedAway.value(address); },
                        [this] { return now; }};
};

TEST_F(D2DWaitingRoomTest, GuestsAreSeatedInTheOrderTheyCameAsSlotsFree) {
    ASSERT_TRUE(enter(1, 1));
    now += milliseconds(10);
    ASSERT_TRUE(enter(2, 1));
    ASSERT_TRUE(enter(1, 2));
    EXPECT_EQ(serve(0), QList<qintptr>{}) << "every slot busy: all wait";
    EXPECT_EQ(room.count(), 3);
    EXPECT_EQ(serve(2), (QList<qintptr>{101, 201}));
    EXPECT_EQ(serve(5), (QList<qintptr>{102}));
    EXPECT_TRUE(room.isEmpty());
}

TEST_F(D2DWaitingRoomTest, AGuestLeavesAfterItsPatience) {
    ASSERT_TRUE(enter(1, 1));
    now += milliseconds(1500);
    ASSERT_TRUE(enter(2, 1));
    now += milliseconds(499);
    QList<qintptr> expired;
    EXPECT_EQ(serve(0, &expired), QList<qintptr>{});
    EXPECT_EQ(expired, QList<qintptr>{});
    now += milliseconds(1);
    EXPECT_EQ(serve(0, &expired), QList<qintptr>{});
    EXPECT_EQ(expired, QList<qintptr>{101});
    EXPECT_EQ(serve(1, &expired), QList<qintptr>{201});
}

// Who may come in, as a table: the room is full with guests 101, 302, 103 and 204 of hosts 1, 3, 1
// and 2, in that order; host 1 turned away 3 times lately, host 2 once, host 3 three times.
TEST(D2DWaitingRoomFull, TakesANewcomerOnlyInPlaceOfAHostTurnedAwayMore) {
    struct Case {
        const char* name;
        int host;
        double newcomerTurnedAway;
        std::optional<qintptr> displaced;  // none: refused
    };
    const Case cases[] = {
        {"an address holding its share", 1, 0, std::nullopt},
        {"a bystander: the newest guest of the hosts turned away most", 9, 0, 103},
        {"turned away as much as the most", 9, 3, std::nullopt},
        {"turned away more than host 2, less than hosts 1 and 3", 9, 2, 103},
        {"host 2, turned away less than hosts 1 and 3", 2, 1, 103},
        {"host 3, turned away as much as host 1", 3, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        QHash<QHostAddress, double> turnedAway = {
            {addressOf(1), 3}, {addressOf(2), 1}, {addressOf(3), 3}, {addressOf(9), 0}};
        const auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
        D2DWaitingRoom room(
            4, 2, milliseconds(2000),
            [&](const QHostAddress& address) { return turnedAway.value(address); },
            [&] { return now; });
        for (const int host : {1, 3, 1, 2}) {
            ASSERT_TRUE(room.enter(100 * host + room.count() + 1, addressOf(host)).entered);
        }
        turnedAway[addressOf(c.host)] = c.newcomerTurnedAway;
        const auto entry = room.enter(100 * c.host + 9, addressOf(c.host));
        EXPECT_EQ(entry.entered, c.displaced.has_value()) << c.name;
        EXPECT_EQ(
            entry.displaced ? std::optional<qintptr>(entry.displaced->descriptor) : std::nullopt,
            c.displaced)
            << c.name;
        EXPECT_EQ(room.count(), 4) << c.name;
    }
}

TEST_F(D2DWaitingRoomTest, AnAddressHasAShareOfTheRoom) {
    ASSERT_TRUE(enter(1, 1));
    ASSERT_TRUE(enter(1, 2));
    EXPECT_FALSE(enter(1, 3));
    EXPECT_TRUE(enter(2, 1));
    EXPECT_EQ(serve(1), QList<qintptr>{101});
    EXPECT_TRUE(enter(1, 3)) << "its guest was seated";
}

}  // namespace
