// Trust in a device claimed by two services: neither is listed nor trusted while both are there,
// and once either gives the device up (its service leaves, or its profile now names another
// device or this one), the one that stays is listed and trusted from its own address, as if it
// had come alone.
#include "d2d/protocol/D2DPeerDirectory.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/services/DeviceFacts.h"
#include "support/PlatformTest.h"

namespace {

const QString kDevice = QStringLiteral("PEER-1");
const QString kOtherDevice = QStringLiteral("PEER-2");

// How a claimant gives the device up.
enum class GiveUp { Leaves, NamesAnotherDevice, NamesThisDevice };

struct GiveUpCase {
    const char* name;
    GiveUp way;
};

const GiveUpCase kGiveUps[] = {{"Leaves", GiveUp::Leaves},
                               {"NamesAnotherDevice", GiveUp::NamesAnotherDevice},
                               {"NamesThisDevice", GiveUp::NamesThisDevice}};

struct ClaimantCase {
    const char* name;
    bool first;
};

const ClaimantCase kClaimants[] = {{"First", true}, {"Second", false}};

class D2DPeerDirectoryTest
    : public testsupport::PlatformTest,
      public ::testing::WithParamInterface<std::tuple<ClaimantCase, GiveUpCase>> {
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
    void giveUp(const std::shared_ptr<D2DNetService>& entry, GiveUp way) {
        switch (way) {
            case GiveUp::Leaves:
                // Its service goes away, as discovery tells it.
                directory.model().removeFoundService(*entry->netService(), false);
                break;
            case GiveUp::NamesAnotherDevice:
                EXPECT_EQ(directory.profileArrived(entry, profileOf(kOtherDevice)),
                          D2DPeerDirectory::Profile::Listed);
                break;
            case GiveUp::NamesThisDevice:
                EXPECT_EQ(directory.profileArrived(
                              entry, profileOf(platform::DeviceFacts::uniqueIdentifier())),
                          D2DPeerDirectory::Profile::Own);
                break;
        }
    }

    D2DPeerDirectory directory;
};

TEST_P(D2DPeerDirectoryTest, ADisputedDeviceIsTrustedAgainOnceOneClaimantGivesItUp) {
    const auto first = resolvedEntry(QStringLiteral("Bea"), QStringLiteral("127.0.0.2"));
    const auto second = resolvedEntry(QStringLiteral("Other"), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(directory.profileArrived(first, profileOf(kDevice)),
              D2DPeerDirectory::Profile::Listed);
    EXPECT_EQ(directory.profileArrived(second, profileOf(kDevice)),
              D2DPeerDirectory::Profile::Contested);
    EXPECT_TRUE(directory.displayServices().isEmpty());
    EXPECT_EQ(directory.confirmedEntry(kDevice), nullptr);

    const auto& [claimant, giveUpCase] = GetParam();
    const auto& gone = claimant.first ? first : second;
    const auto& stays = claimant.first ? second : first;
    giveUp(gone, giveUpCase.way);
    EXPECT_TRUE(directory.displayServices().contains(stays));
    EXPECT_EQ(directory.confirmedEntry(kDevice), stays);
    EXPECT_EQ(directory.confirmedEntry(kDevice, stays->netService()->addresses().first()), stays);
    EXPECT_EQ(directory.confirmedEntry(kDevice, gone->netService()->addresses().first()), nullptr);
    // An entry that now names another device is that device's, and only that.
    const bool namesOther = giveUpCase.way == GiveUp::NamesAnotherDevice;
    EXPECT_EQ(directory.displayServices().contains(gone), namesOther);
    EXPECT_EQ(directory.confirmedEntry(kOtherDevice), namesOther ? gone : nullptr);
    EXPECT_EQ(directory.displayServices().size(), namesOther ? 2 : 1);
    // A new claimant disputes it again.
    const auto third = resolvedEntry(QStringLiteral("Third"), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(directory.profileArrived(third, profileOf(kDevice)),
              D2DPeerDirectory::Profile::Contested);
    EXPECT_FALSE(directory.displayServices().contains(stays));
    EXPECT_EQ(directory.confirmedEntry(kDevice), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Claimants, D2DPeerDirectoryTest,
                         ::testing::Combine(::testing::ValuesIn(kClaimants),
                                            ::testing::ValuesIn(kGiveUps)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "Claimant" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
