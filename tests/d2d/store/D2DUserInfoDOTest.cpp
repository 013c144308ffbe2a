/*
 * Checks how a peer's profile dictionary is read. Text fields are percent-decoded and then cut to
 * a length cap. Fields that are not sent stay empty. A DeviceID is kept only if it passes
 * isAcceptablePeerDeviceID.
 */
#include "d2d/store/D2DUserInfoDO.h"

#include <gtest/gtest.h>

#include "platform/services/DeviceFacts.h"
#include "support/PlatformTest.h"

namespace {

using D2DUserInfoDOTest = testsupport::PlatformTest;

TEST_F(D2DUserInfoDOTest, PeerProfileIsDecodedAndBounded) {
    // "%20%26%20" decodes to " & " and "%2B" to "+". The 200 extra characters push the name past
    // kMaxPeerTextLength, so it is cut.
    const D2DUserInfoDO user = D2DUserInfoDO::initWithDictionary(
        {{QStringLiteral("DeviceID"), QStringLiteral("0A1B-2c3d")},
         {QStringLiteral("UserName"),
          QStringLiteral("Ann%20%26%20Bo") + QString(200, QLatin1Char('x'))},
         {QStringLiteral("DeviceType"), QStringLiteral("Phone%2B")},
         {QStringLiteral("UserType"), QStringLiteral("0")}});
    EXPECT_EQ(user.DeviceID(), QStringLiteral("0A1B-2c3d"));
    EXPECT_EQ(user.UserName().size(), D2DUserInfoDO::kMaxPeerTextLength);
    EXPECT_TRUE(user.UserName().startsWith(QStringLiteral("Ann & Bo")));
    EXPECT_EQ(user.DeviceType(), QStringLiteral("Phone+"));
    // Keys the peer did not send leave the field empty and the group ID at 0.
    EXPECT_TRUE(user.UserSex().isEmpty());  // not sent
    EXPECT_EQ(user.Group().GroupID(), 0);
}

TEST_F(D2DUserInfoDOTest, OnlyPlainIdentifiersOfOtherDevicesAreAccepted) {
    struct Case {
        QString id;
        bool accepted;
    };
    // 64 characters pass and 65 fail. Empty IDs, dot names, slashes, spaces, a non-ASCII letter,
    // "Cache", "tmp" and this device's own identifier are refused, the last in lower case as well.
    for (const Case& c : {
             Case{QStringLiteral("peer-1"), true},
             Case{QString(64, QLatin1Char('a')), true},
             Case{QString(65, QLatin1Char('a')), false},
             Case{QString(), false},
             Case{QStringLiteral(".."), false},
             Case{QStringLiteral("a/b"), false},
             Case{QStringLiteral("a b"), false},
             Case{QStringLiteral("p\u00e9er"), false},
             Case{QStringLiteral("Cache"), false},
             Case{QStringLiteral("tmp"), false},
             Case{platform::DeviceFacts::uniqueIdentifier(), false},
             Case{platform::DeviceFacts::uniqueIdentifier().toLower(), false},
         }) {
        EXPECT_EQ(D2DUserInfoDO::isAcceptablePeerDeviceID(c.id), c.accepted) << c.id.toStdString();
    }
    // A refused ID such as "../x" leaves DeviceID empty rather than keeping the text.
    const D2DUserInfoDO refused =
        D2DUserInfoDO::initWithDictionary({{QStringLiteral("DeviceID"), QStringLiteral("../x")}});
    EXPECT_TRUE(refused.DeviceID().isEmpty());
}

}  // namespace
