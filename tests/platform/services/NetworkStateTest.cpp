/*
 * Checks how NetworkState reports the link and how NetworkReachability rates a host on top of it.
 * Most tests replace the link check through setCheck, so the answers follow the chosen Link rather
 * than the machine's real state. TearDown clears that check after each test.
 */
#include "platform/services/NetworkState.h"

#include <gtest/gtest.h>

#include "platform/services/NetworkReachability.h"

namespace {

using platform::NetworkReachability;
using platform::NetworkState;
using Link = NetworkState::Link;
using Status = NetworkReachability::Status;

class NetworkStateTest : public ::testing::Test {
protected:
    // The checks below capture loop cases by reference, so clearing the check after each test
    // leaves none pointing at cases that are gone, and later tests see the real link state.
    void TearDown() override { NetworkState::setCheck({}); }
};

TEST_F(NetworkStateTest, WithoutANetworkManagerTheInterfacesAnswer) {
    // A non-empty backend name means a network manager gives the answers instead of the
    // interfaces, so the comparison below would not test the interfaces.
    if (!NetworkState::backendName().isEmpty()) {
        GTEST_SKIP() << "a network manager runs here: "
                     << NetworkState::backendName().toStdString();
    }
    EXPECT_EQ(NetworkState::isOnLocalNetwork(), NetworkState::hasRunningInterface(false));
    EXPECT_EQ(NetworkState::isConnected(), NetworkState::hasRunningInterface(false));
}

TEST_F(NetworkStateTest, OnlyWiFiOrEthernetCountAsALocalNetwork) {
    struct Case {
        Link link;
        bool local;
        bool connected;
    };
    const Case cases[] = {
        {Link::None, false, false},
        {Link::LocalNetwork, true, true},
        {Link::OtherNetwork, false, true},
    };
    for (const Case& c : cases) {
        // Each case replaces the previous check, and the lambda reads `c` only while that case is
        // current.
        NetworkState::setCheck([&] { return c.link; });
        EXPECT_EQ(NetworkState::isOnLocalNetwork(), c.local) << int(c.link);
        EXPECT_EQ(NetworkState::isConnected(), c.connected) << int(c.link);
    }
}

TEST_F(NetworkStateTest, AHostIsReachableWhileTheMachineIsOnANetwork) {
    // Addresses need no lookup, so nothing leaves the machine here.
    struct Case {
        const char* host;
        Link link;
        Status expected;
    };
    // Any link other than None yields ReachableViaWiFi, even OtherNetwork. Loopback hosts are
    // reachable with no link at all, and an empty host is never reachable.
    const Case cases[] = {
        {"192.0.2.1", Link::LocalNetwork, Status::ReachableViaWiFi},
        {"https://192.0.2.1:8443/list?c=1", Link::OtherNetwork, Status::ReachableViaWiFi},
        {"192.0.2.1", Link::None, Status::NotReachable},
        {"2001:db8::1", Link::None, Status::NotReachable},
        // The loopback interface serves loopback hosts without any network.
        {"localhost", Link::None, Status::ReachableViaWiFi},
        {"http://127.0.0.1:1/reverse", Link::None, Status::ReachableViaWiFi},
        {"", Link::LocalNetwork, Status::NotReachable},
    };
    for (const Case& c : cases) {
        NetworkState::setCheck([&] { return c.link; });
        EXPECT_EQ(NetworkReachability::currentReachabilityStatus(QString::fromLatin1(c.host)),
                  c.expected)
            << c.host << " link " << int(c.link);
    }
}

}  // namespace
