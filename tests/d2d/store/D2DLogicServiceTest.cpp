/*
 * Tests the service that stores messages, their pictures and user records in the device-link
 * database and reads them back. A message is stored together with its pictures, and if one picture
 * fails nothing of the message is kept. History is paged and the peer list is ordered by last
 * connection. The own record is made on first request and never listed as a peer. Records are
 * built with the helpers below, and the database singleton is closed after each test.
 */
#include "d2d/store/D2DLogicService.h"

#include <gtest/gtest.h>

#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/services/DeviceFacts.h"
#include "support/PlatformTest.h"

namespace {

class D2DLogicServiceTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        D2DSqliteWrapper::getInstense().close();
        PlatformTest::TearDown();
    }

    // Only the device ID is set; every other field keeps its default.
    static std::shared_ptr<D2DUserInfoDO> user(const QString& deviceID) {
        auto record = std::make_shared<D2DUserInfoDO>();
        record->setDeviceID(deviceID);
        return record;
    }

    // Type 1 marks a picture message. The text test below sets type 0 on a message built here.
    static std::shared_ptr<D2DMessageInfoDO> pictureMessage(const QStringList& urls) {
        auto message = D2DMessageInfoDO::init();
        message->setMessageType(1);
        message->setMessageSender(user(QStringLiteral("me")));
        message->setMessageReciever(user(QStringLiteral("peer")));
        for (const QString& url : urls) {
            auto picture = D2DPicInfoDO::init();
            picture->setPicUrl(url);
            message->addPic(picture);
        }
        return message;
    }

    // Returns -1 when the query fails or gives no row, which keeps a failed count apart from an
    // empty table's 0.
    static int count(const char* table) {
        const auto rows = D2DDBService::sharedD2DDBService().executeQuery(
            QStringLiteral("SELECT count(*) AS n FROM %1").arg(QLatin1String(table)));
        return rows && !rows->isEmpty() ? rows->first().value(QStringLiteral("n")).toInt() : -1;
    }

    D2DLogicService logic;
};

TEST_F(D2DLogicServiceTest, PictureMessageIsStoredWithItsPicturesInOneGo) {
    D2DDBService& db = D2DDBService::sharedD2DDBService();
    // A leftover picture row with PicID 9 makes the new pictures take 10, 11 and 12. The message
    // still gets ID 1, so message IDs do not depend on the picture table.
    ASSERT_TRUE(db.executeNonQuery(
        QStringLiteral("INSERT INTO d2d_picinfo(PicID, MessageID, PicUrl) VALUES(9, 0, 'old')")));
    auto message = pictureMessage({QStringLiteral("file:///a.jpg"), QStringLiteral("file:///b.jpg"),
                                   QStringLiteral("file:///c.jpg")});
    ASSERT_TRUE(logic.insertMessage(*message));
    EXPECT_EQ(message->MessageID(), 1);
    QList<qint32> ids;
    for (const auto& picture : message->pics()) {
        ids.append(picture->PicID());
    }
    EXPECT_EQ(ids, (QList<qint32>{10, 11, 12}));

    // The message read back has its pictures in the order they were stored.
    const auto stored = logic.getMessageInfoByMessageID(1);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->pics().size(), 3);
    EXPECT_EQ(stored->pics().at(1)->PicUrl(), QStringLiteral("file:///b.jpg"));
    // Each picture read back points to the same message object it was read with.
    EXPECT_EQ(stored->pics().at(1)->messageInfo(), stored);
}

TEST_F(D2DLogicServiceTest, FailedPictureLeavesNeitherMessageNorPictures) {
    D2DDBService& db = D2DDBService::sharedD2DDBService();
    // The trigger aborts the insert of the second picture, whose URL is 'bad'.
    ASSERT_TRUE(db.executeNonQuery(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON d2d_picinfo WHEN NEW.PicUrl = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    auto message =
        pictureMessage({QStringLiteral("good"), QStringLiteral("bad"), QStringLiteral("never")});
    // Both tables are empty afterwards, so the message row and the first picture were undone along
    // with the failed insert.
    EXPECT_FALSE(logic.insertMessage(*message));
    EXPECT_EQ(count("d2d_messageinfo"), 0);
    EXPECT_EQ(count("d2d_picinfo"), 0);
}

TEST_F(D2DLogicServiceTest, TextMessageStoresNoPictures) {
    auto message = pictureMessage({QStringLiteral("file:///a.jpg")});
    // With type 0 the attached picture is not stored.
    message->setMessageType(0);
    ASSERT_TRUE(logic.insertMessage(*message));
    EXPECT_EQ(count("d2d_picinfo"), 0);
}

TEST_F(D2DLogicServiceTest, HistoryIsPagedNewestPageFirstEachPageOldestFirst) {
    for (int i = 1; i <= 25; ++i) {
        auto message = D2DMessageInfoDO::init();
        // Messages alternate between sent to and received from "peer", and both directions count
        // toward that peer's history.
        const bool sent = i % 2 == 0;  // both directions count
        message->setMessageSender(user(sent ? QStringLiteral("me") : QStringLiteral("peer")));
        message->setMessageReciever(user(sent ? QStringLiteral("peer") : QStringLiteral("me")));
        message->setMessageText(QString::number(i));
        ASSERT_TRUE(logic.insertMessage(*message));
    }
    // This message has no receiver set and was not sent by "peer", so it stays outside the count
    // of 25.
    auto other = D2DMessageInfoDO::init();
    other->setMessageSender(user(QStringLiteral("someone-else")));
    ASSERT_TRUE(logic.insertMessage(*other));

    const auto texts = [this](int from) {
        QStringList result;
        const auto page =
            logic.getMessageListWithUserFromListSize(QStringLiteral("peer"), from, 10);
        for (const auto& message : page.value()) {
            result.append(message->MessageText());
        }
        return result.join(QLatin1Char(' '));
    };
    // A page of 10 from offset 0 holds the ten newest messages, 16 to 25, oldest first. Offset 20
    // holds the last five. Offset 30 is past the end and gives an empty page, not an absent one,
    // since value() would throw on an absent one.
    EXPECT_EQ(texts(0), QStringLiteral("16 17 18 19 20 21 22 23 24 25"));
    EXPECT_EQ(texts(10), QStringLiteral("6 7 8 9 10 11 12 13 14 15"));
    EXPECT_EQ(texts(20), QStringLiteral("1 2 3 4 5"));
    EXPECT_EQ(texts(30), QString());
    EXPECT_EQ(logic.messageCountWithUser(QStringLiteral("peer")), 25);
    // An empty user ID gives no list at all.
    EXPECT_FALSE(logic.getMessageListWithUserFromListSize(QString(), 0, 10).has_value());
}

TEST_F(D2DLogicServiceTest, OwnRecordIsMadeOnceAndNeverListedAsAPeer) {
    // The first request makes the own record from the device's unique identifier, with UserType
    // "0".
    const auto self = logic.getSelfUserInfo();
    EXPECT_EQ(self->DeviceID(), platform::DeviceFacts::uniqueIdentifier());
    EXPECT_EQ(self->UserType(), QStringLiteral("0"));
    // A second request returns the same device ID, so the record is not made twice.
    EXPECT_EQ(logic.getSelfUserInfo()->DeviceID(), self->DeviceID());
    // With only the own record stored, the peer list is absent rather than empty.
    EXPECT_FALSE(logic.getOtherUserList().has_value());  // none, not an empty list

    auto peer = user(QStringLiteral("peer-1"));
    // An empty sex is stored and read back empty.
    peer->setUserSex(QString());
    ASSERT_TRUE(logic.insertUserInfo(*peer));
    const auto peers = logic.getOtherUserList();
    ASSERT_TRUE(peers.has_value());
    ASSERT_EQ(peers->size(), 1);
    EXPECT_EQ(peers->first()->DeviceID(), QStringLiteral("peer-1"));
    EXPECT_TRUE(peers->first()->UserSex().isEmpty());

    self->setUserName(QStringLiteral("Ann & Bo"));
    ASSERT_TRUE(logic.updateUserInfo(*self));
    const QVariantMap dictionary = logic.getSelfUserInfoDictionary();
    // In the dictionary the name is percent-encoded: the space becomes %20 and the ampersand %26.
    EXPECT_EQ(dictionary.value(QStringLiteral("UserName")), QStringLiteral("Ann%20%26%20Bo"));
    // None of these keys is present for the own record as built here.
    EXPECT_FALSE(dictionary.contains(QStringLiteral("Group")));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("LastConnectDate")));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("UserIcon")));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("UserSex")));
}

// The history lists peers by their last exchange, the latest first, whatever order they were
// stored in; reconnecting brings a peer to the top.
TEST_F(D2DLogicServiceTest, PeerHistoryListsTheMostRecentlyConnectedFirst) {
    const auto at = [](qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds); };
    const struct {
        const char* id;
        qint64 connected;
    } peers[] = {{"older", 1'600'000'000}, {"newest", 1'700'000'000}, {"middle", 1'650'000'000}};
    for (const auto& peer : peers) {
        auto record = user(QString::fromLatin1(peer.id));
        record->setLastConnectDate(at(peer.connected));
        ASSERT_TRUE(logic.insertUserInfo(*record));
    }
    const auto order = [this] {
        QStringList ids;
        // An absent list is read as empty, so the order is then an empty list.
        for (const auto& peer : logic.getOtherUserList().value_or(D2DDBService::UserList{})) {
            ids << peer->DeviceID();
        }
        return ids;
    };
    EXPECT_EQ(order(), (QStringList{"newest", "middle", "older"}));

    auto again = user(QStringLiteral("older"));
    again->setLastConnectDate(at(1'750'000'000));
    // An update carrying only the device ID and a later date moves "older" to the top.
    ASSERT_TRUE(logic.updateUserInfo(*again));
    EXPECT_EQ(order(), (QStringList{"older", "newest", "middle"}));
}

TEST_F(D2DLogicServiceTest, MessageFromAnUnknownSenderReadsBackWithoutOne) {
    auto message = D2DMessageInfoDO::init();
    message->setMessageSender(user(QStringLiteral("stranger")));
    ASSERT_TRUE(logic.insertMessage(*message));
    const auto stored = logic.getMessageInfoByMessageID(message->MessageID());
    ASSERT_TRUE(stored);
    // The sender was never stored as a user record, so the message reads back with a null sender.
    EXPECT_EQ(stored->MessageSender(), nullptr);
}

}  // namespace
