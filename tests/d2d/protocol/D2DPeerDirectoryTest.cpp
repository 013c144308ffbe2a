// Trust in a device claimed by two services: neither is listed nor trusted while both are there,
// and once either leaves, the one that stays is listed and trusted from its own address, as if it
// had come alone.
#include "d2d/protocol/D2DPeerDirectory.h"

#include <gtest/gtest.h>

#include "support/PlatformTest.h"

namespace {

const QString kDevice = QStringLiteral("PEER-1");

struct LeaveCase {
    const char* name;
    bool firstLeaves;
};

class D2DPeerDirectoryTest : public testsupport::PlatformTest,
                             public ::testing::WithParamInterface<LeaveCase> {
protected:
    // A service found and resolved to `address`, with its (unlisted) entry.
    std::shared_ptr<D2DNetService> resolvedEntry(const QString& name, const QString& address) {
        auto service = std::make_shared<platform::NetService>(QStringLiteral("quivra.local."),
                                                              QStringLiteral("_http._tcp."), name);
        service->setResolved(name + QStringLiteral(".local."), 8013, {QHostAddress(address)});
        directory.model().addFoundService(service, false);
        return directory.addEntry(service);
    }
    static QByteArray profileOf(const QString& deviceID) {
        return QStringLiteral("{\"DeviceID\":\"%1\",\"UserName\":\"Bea\"}").arg(deviceID).toUtf8();
    }

    D2DPeerDirectory directory;
};

TEST_P(D2DPeerDirectoryTest, ADisputedDeviceIsTrustedAgainOnceOneClaimantLeaves) {
    const auto first = resolvedEntry(QStringLiteral("Bea"), QStringLiteral("127.0.0.2"));
    const auto second = resolvedEntry(QStringLiteral("Other"), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(directory.profileArrived(first, profileOf(kDevice)),
              D2DPeerDirectory::Profile::Listed);
    EXPECT_EQ(directory.profileArrived(second, profileOf(kDevice)),
              D2DPeerDirectory::Profile::Contested);
    EXPECT_TRUE(directory.displayServices().isEmpty());
    EXPECT_EQ(directory.confirmedEntry(kDevice), nullptr);

    const auto& gone = GetParam().firstLeaves ? first : second;
    const auto& stays = GetParam().firstLeaves ? second : first;
    // Its service goes away, as discovery tells it.
    directory.model().removeFoundService(*gone->netService(), false);
    EXPECT_EQ(directory.displayServices(), D2DNetServiceList{stays});
    EXPECT_EQ(directory.confirmedEntry(kDevice), stays);
    EXPECT_EQ(directory.confirmedEntry(kDevice, stays->netService()->addresses().first()), stays);
    EXPECT_EQ(directory.confirmedEntry(kDevice, gone->netService()->addresses().first()), nullptr);
    // A new claimant disputes it again.
    const auto third = resolvedEntry(QStringLiteral("Third"), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(directory.profileArrived(third, profileOf(kDevice)),
              D2DPeerDirectory::Profile::Contested);
    EXPECT_TRUE(directory.displayServices().isEmpty());
    EXPECT_EQ(directory.confirmedEntry(kDevice), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Claimants, D2DPeerDirectoryTest,
                         ::testing::Values(LeaveCase{"FirstLeaves", true},
                                           LeaveCase{"SecondLeaves", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
