/*
 * Checks that a message built from a received dictionary finds its sender among the stored users,
 * reads its ID from text and turns a comma list into picture records that point back to it. It
 * also checks that a picture is freed with the message that owns it. The fixture closes the shared
 * SQLite wrapper first, then runs the platform teardown.
 */
#include "d2d/store/D2DMessageInfoDO.h"

#include <gtest/gtest.h>

#include "d2d/store/D2DDBService.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "support/PlatformTest.h"

namespace {

class D2DMessageInfoDOTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        D2DSqliteWrapper::getInstense().close();
        PlatformTest::TearDown();
    }
};

TEST_F(D2DMessageInfoDOTest, FromReceivedParameters) {
    D2DUserInfoDO known;
    known.setDeviceID(QStringLiteral("peer-1"));
    // The sender is looked up among stored users, so this row must exist before the dictionary is
    // read, or MessageSender comes back null.
    ASSERT_TRUE(D2DDBService::sharedD2DDBService().insertUserInfo(known));

    const auto message = D2DMessageInfoDO::initWithDictionary(
        {{QStringLiteral("DeviceID"), QStringLiteral("peer-1")},
         {QStringLiteral("MessageID"), QStringLiteral("41")},
         {QStringLiteral("MessageType"), QStringLiteral("1")},
         {QStringLiteral("MessageText"), QStringLiteral("hi")},
         {QStringLiteral("pics"), QStringLiteral("a.jpg,,b.jpg")}});
    // A dictionary with no date leaves MessageDate empty rather than filled with the current time.
    EXPECT_TRUE(message->MessageDate().isEmpty());  // not the current time
    EXPECT_EQ(message->MessageID(), 41);
    // The text "41" becomes 41 for both the message ID and the received message ID.
    EXPECT_EQ(message->RecievedMessageID(), 41);
    ASSERT_TRUE(message->MessageSender());
    EXPECT_EQ(message->MessageSender()->DeviceID(), QStringLiteral("peer-1"));
    // "a.jpg,,b.jpg" yields two pictures because the empty piece between the commas is dropped,
    // which makes "b.jpg" the second one.
    ASSERT_EQ(message->pics().size(), 2);
    EXPECT_EQ(message->pics().at(1)->PicUrl(), QStringLiteral("b.jpg"));
    EXPECT_EQ(message->pics().at(1)->messageInfo(), message);

    const auto stranger = D2DMessageInfoDO::initWithDictionary(
        {{QStringLiteral("DeviceID"), QStringLiteral("nobody")}});
    // With no stored user named "nobody", the sender stays null but the raw DeviceID is kept, and
    // a missing "pics" key gives no pictures.
    EXPECT_EQ(stranger->MessageSender(), nullptr);
    EXPECT_EQ(stranger->DeviceID(), QStringLiteral("nobody"));
    EXPECT_TRUE(stranger->pics().isEmpty());
}

TEST_F(D2DMessageInfoDOTest, PicturesGoWithTheirMessage) {
    std::weak_ptr<D2DPicInfoDO> picture;
    {
        auto message = D2DMessageInfoDO::init();
        auto pic = D2DPicInfoDO::init();
        message->addPic(pic);
        picture = pic;
    }
    // Once the scope ends, nothing else holds the picture, so the message's link to it and its
    // link back do not keep it alive.
    EXPECT_TRUE(picture.expired());
}

}  // namespace
