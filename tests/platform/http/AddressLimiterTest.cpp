#include "platform/http/AddressLimiter.h"

#include <gtest/gtest.h>

namespace {

using platform::AddressLimiter;
using platform::AddressLimits;
using std::chrono::seconds;

const QHostAddress kFirst(QStringLiteral("192.168.1.20"));
const QHostAddress kSecond(QStringLiteral("192.168.1.21"));
const QHostAddress kThird(QStringLiteral("192.168.1.22"));

// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
    platform::Clock clock() {
        return [this] { return now; };
    }
};

TEST(AddressLimiterTest, OneAddressGetsItsShareAndNoMore) {
    AddressLimits limits;
    limits.maxConnections = 5;
    limits.maxPerAddress = 3;
    limits.maxUnauthenticatedPerAddress = 2;
    AddressLimiter limiter(limits);
    EXPECT_TRUE(limiter.admit(kFirst));
    EXPECT_TRUE(limiter.admit(kFirst));
    EXPECT_FALSE(limiter.admit(kFirst)) << "a third connection that has shown no credential";
    limiter.authenticated(kFirst);
    EXPECT_TRUE(limiter.admit(kFirst));
    limiter.authenticated(kFirst);
    EXPECT_FALSE(limiter.admit(kFirst)) << "the address holds its share";
    EXPECT_TRUE(limiter.admit(kSecond));
    EXPECT_TRUE(limiter.admit(kSecond));
    EXPECT_EQ(limiter.connectionCount(), 5);
    EXPECT_FALSE(limiter.admit(kThird)) << "the server is full";
    limiter.release(kFirst, true);
    EXPECT_TRUE(limiter.admit(kThird));
    // Connections that end give their address its share back.
    limiter.release(kSecond, false);
    limiter.release(kSecond, false);
    EXPECT_EQ(limiter.connectionCount(), 3);
    EXPECT_TRUE(limiter.admit(kSecond));
    EXPECT_TRUE(limiter.admit(kSecond));
    EXPECT_FALSE(limiter.admit(kSecond));
}

// A connection the server gave up leaves its place at once: it no longer counts against the
// server's bound or its address's share, but against a bound of closing ones of its own, in all
// and per address, until its socket is gone.
TEST(AddressLimiterTest, AConnectionGivenUpLeavesItsPlaceButStaysCountedUntilClosed) {
    AddressLimits limits;
    limits.maxConnections = 4;
    limits.maxPerAddress = 2;
    limits.maxClosing = 3;
    AddressLimiter limiter(limits);
    for (const QHostAddress& address : {kFirst, kFirst, kSecond, kSecond}) {
        ASSERT_TRUE(limiter.admit(address));
    }
    ASSERT_FALSE(limiter.admit(kThird)) << "the server is full";
    limiter.leave(kFirst);
    EXPECT_EQ(limiter.connectionCount(), 4) << "the closing one is still counted";
    EXPECT_EQ(limiter.closingCount(), 1);
    EXPECT_TRUE(limiter.admit(kFirst)) << "its place and its address's share are free";
    limiter.leave(kSecond);
    EXPECT_FALSE(limiter.admit(kFirst)) << "a place is free, but the address holds its share";
    limiter.leave(kFirst);
    EXPECT_EQ(limiter.closingCount(), 3);
    EXPECT_FALSE(limiter.admit(kThird)) << "the server holds all the closing ones it may";
    EXPECT_TRUE(limiter.closingFull());
    limiter.closed(kSecond, false);
    EXPECT_FALSE(limiter.admit(kFirst))
        << "a place is free, but the address holds its share of closing connections";
    EXPECT_FALSE(limiter.closingFull());
    EXPECT_TRUE(limiter.admit(kThird)) << "a closing one went";
    limiter.closed(kFirst, false);
    limiter.closed(kFirst, false);
    limiter.closed(kFirst, false);  // nothing: the address has no other closing connection
    EXPECT_EQ(limiter.closingCount(), 0);
    EXPECT_EQ(limiter.connectionCount(), 3);
    EXPECT_TRUE(limiter.admit(kFirst));
}

// Three failures within a minute lock an address out for a minute; the test sets the time.
class AddressLimiterLockoutTest : public ::testing::Test {
protected:
    static AddressLimits lockoutLimits() {
        AddressLimits limits;
        limits.failuresBeforeLockout = 3;
        limits.lockoutTime = seconds(60);
        return limits;
    }
    void fail(const QHostAddress& address, int times) {
        for (int i = 0; i < times; ++i) {
            limiter.countFailure(address);
        }
    }

    ManualClock time;
    AddressLimiter limiter{lockoutLimits(), time.clock()};
};

TEST_F(AddressLimiterLockoutTest, FailuresLockTheAddressOutForAWhile) {
    fail(kFirst, 2);
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(0));
    fail(kFirst, 1);
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(60));
    EXPECT_EQ(limiter.lockoutLeft(kSecond), seconds(0)) << "other addresses may go on";
    time.now += std::chrono::milliseconds(59500);
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(1));
    time.now += std::chrono::milliseconds(500);
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(0));
    // After the lockout the address starts counting again.
    fail(kFirst, 2);
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(0));
    fail(kFirst, 1);
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(60));
}

TEST_F(AddressLimiterLockoutTest, FailuresFurtherApartThanTheLockoutTimeAreForgotten) {
    fail(kFirst, 2);
    time.now += seconds(61);
    fail(kFirst, 2);
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(0));
}

// Failures from more addresses than are remembered cost old failure counts, never a lockout.
TEST_F(AddressLimiterLockoutTest, ManyFailingAddressesDoNotLiftALockout) {
    fail(kFirst, 3);
    for (quint32 i = 1; i <= quint32(AddressLimiter::kMaxAddresses) + 100; ++i) {
        fail(QHostAddress((10u << 24) + i), 1);
    }
    EXPECT_EQ(limiter.lockoutLeft(kFirst), seconds(60));
    EXPECT_TRUE(limiter.admit(kSecond));
}

}  // namespace
