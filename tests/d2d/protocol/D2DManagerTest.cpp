// The manager against fake peers (cpp-httplib on 127.0.0.1) and raw requests to its server: which
// profiles are believed, who is asked before a message is taken, what becomes of uploaded files,
// and the activity display.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include "LoopbackHttpServer.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "platform/services/DeviceFacts.h"
#include "support/PlatformTest.h"
#include "support/RawHttpClient.h"

namespace {

constexpr int kWaitMs = 30000;

// A peer that answers its profile and notes every verdict it is sent.
class FakePeer {
public:
    explicit FakePeer(const QString& deviceID) : m_deviceID(deviceID) {
        m_server.http().Get(
            "/", [this](const httplib::Request& request, httplib::Response& answer) {
                const std::string action = request.get_param_value("action");
                if (action == "requestUserInfo") {
                    answer.set_content(QStringLiteral("{\"DeviceID\":\"%1\",\"UserName\":\"Fake\"}")
                                           .arg(m_deviceID)
                                           .toStdString(),
                                       "application/json");
                    return;
                }
                const QMutexLocker lock(&m_mutex);
                m_verdicts.append(QString::fromStdString(request.get_param_value("status")));
                answer.set_content("1", "text/plain");
            });
        EXPECT_TRUE(m_server.start());
    }
    int port() const { return m_server.port(); }
    QStringList verdicts() const {
        const QMutexLocker lock(&m_mutex);
        return m_verdicts;
    }

private:
    QString m_deviceID;
    LoopbackHttpServer m_server;
    mutable QMutex m_mutex;
    QStringList m_verdicts;
};

class TestManager : public D2DManager {
public:
    TestManager() { setLoopbackOnly(true); }
    void askForAcceptMessage(const Message& message) override { asked.append(message); }
    void showActivity(const QString&) override { ++shown; }
    void hideActivity() override { ++hidden; }
    void openChatWith(const std::shared_ptr<D2DNetService>& entry) { beginSendMessageView(entry); }

    QList<Message> asked;
    int shown = 0;
    int hidden = 0;
};

class D2DManagerTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        manager = std::make_unique<TestManager>();
    }
    void TearDown() override {
        manager.reset();
        PlatformTest::TearDown();
    }

    // Adds the peer and waits until its profile was looked at; whether it was listed.
    bool addAndCheck(const FakePeer& peer) {
        bool checked = false;
        bool listed = false;
        const auto entry = manager->addPeer(QStringLiteral("127.0.0.1"), peer.port());
        QObject::connect(manager.get(), &D2DManager::profileChecked, manager.get(),
                         [&, entry](const std::shared_ptr<D2DNetService>& which, bool isListed) {
                             if (which == entry) {
                                 checked = true;
                                 listed = isListed;
                             }
                         });
        EXPECT_TRUE(QTest::qWaitFor([&] { return checked; }, kWaitMs));
        return listed;
    }

    void start() { ASSERT_TRUE(manager->startServer()); }
    testsupport::RawHttpClient client() const {
        return testsupport::RawHttpClient(quint16(manager->d2dServer()->port()));
    }
    testsupport::RawHttpResult sendText(const QString& deviceID, int messageID,
                                        const QByteArray& extra = {}) {
        return client().exchange(
            "GET /?D2D=1&action=requestSendMessage&DeviceID=" + deviceID.toUtf8() +
            "&MessageType=0&MessageText=hi&MessageID=" + QByteArray::number(messageID) +
            "&MessageDate=d" + extra + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    testsupport::RawHttpResult sendPicture(const QString& deviceID, int picID,
                                           const QByteArray& content) {
        const QByteArray body =
            "--b\r\nContent-Disposition: form-data; name=\"D2DPicInfoDO\"; filename=\"a.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n\r\n" +
            content + "\r\n--b--\r\n";
        return client().exchange(
            "POST /post/image HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAction: /post/image\r\n"
            "DeviceID: " +
            deviceID.toUtf8() + "\r\nPicID: " + QByteArray::number(picID) +
            "\r\nMessageID: 5\r\nMessageType: 1\r\nMessageDate: d\r\n"
            "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    static QByteArray jpeg(QColor color) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }
    static QStringList uploadsOf(const QString& deviceID) {
        return QDir(D2DFileService::rootPath() + QStringLiteral("/tmp/") + deviceID)
            .entryList(QDir::Files | QDir::Hidden);
    }
    static int storedMessagesWith(const QString& deviceID) {
        return D2DLogicService().messageCountWithUser(deviceID);
    }

    std::unique_ptr<TestManager> manager;
};

struct ProfileCase {
    const char* name;
    QString deviceID;  // "@self" for this device's own identifier
    bool listed;
};

class D2DProfileTest : public D2DManagerTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(D2DProfileTest, OnlyAnAcceptableIdentifierOfAnotherDeviceIsListed) {
    const QString self = D2DLogicService().getSelfUserInfo()->DeviceID();
    const QString deviceID =
        GetParam().deviceID == QLatin1String("@self") ? self : GetParam().deviceID;
    FakePeer peer(deviceID);
    EXPECT_EQ(addAndCheck(peer), GetParam().listed);
    EXPECT_EQ(manager->displayServices().size(), GetParam().listed ? 1 : 0);
    EXPECT_EQ(manager->confirmedEntry(deviceID) != nullptr, GetParam().listed);
    // Our own record is never rewritten by what a peer sent.
    const auto own = D2DLogicService().getSelfUserInfo();
    EXPECT_EQ(own->UserType(), QStringLiteral("0"));
    EXPECT_EQ(own->DeviceID(), self);
}

INSTANTIATE_TEST_SUITE_P(
    Impostors, D2DProfileTest,
    ::testing::Values(ProfileCase{"OurOwnIdentifier", QStringLiteral("@self"), false},
                      ProfileCase{"PathIdentifier", QStringLiteral("../etc"), false},
                      ProfileCase{"FolderName", QStringLiteral("WebRoot"), false},
                      ProfileCase{"TooLong", QString(65, QLatin1Char('A')), false},
                      ProfileCase{"PlainIdentifier", QStringLiteral("PEER-1"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(D2DManagerTest, AnIdentifierClaimedByTwoServicesIsBelievedForNeither) {
    FakePeer first(QStringLiteral("PEER-1"));
    FakePeer second(QStringLiteral("PEER-1"));
    EXPECT_TRUE(addAndCheck(first));
    EXPECT_FALSE(addAndCheck(second));
    EXPECT_TRUE(manager->displayServices().isEmpty());
    EXPECT_EQ(manager->confirmedEntry(QStringLiteral("PEER-1")), nullptr);
}

TEST_F(D2DManagerTest, ARequestFromAnAddressTheEntryDidNotResolveToIsNotTheDevice) {
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    EXPECT_NE(manager->confirmedEntry(QStringLiteral("PEER-1"), QHostAddress::LocalHost), nullptr);
    EXPECT_EQ(manager->confirmedEntry(QStringLiteral("PEER-1"), QHostAddress("10.1.2.3")), nullptr);
}

struct AnswerCase {
    const char* name;
    bool accepted;
};

class D2DAcceptTest : public D2DManagerTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(D2DAcceptTest, ANewPeersFirstMessageWaitsForTheUser) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    // The answer is the same whatever the user says.
    EXPECT_EQ(sendText(QStringLiteral("PEER-1"), 7).body(), QByteArray("{\"status\":\"1\"}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->asked.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(peer.verdicts().isEmpty());
    manager->acceptMessage(manager->asked.first(), GetParam().accepted);
    const QString expected = GetParam().accepted ? QStringLiteral("2") : QStringLiteral("3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.verdicts().isEmpty(); }, kWaitMs));
    EXPECT_EQ(peer.verdicts(), QStringList{expected});
    EXPECT_EQ(storedMessagesWith(QStringLiteral("PEER-1")), GetParam().accepted ? 1 : 0);
    if (!GetParam().accepted) {
        return;
    }
    // A peer once accepted is known: its next message is taken without asking.
    sendText(QStringLiteral("PEER-1"), 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.verdicts().size() == 2; }, kWaitMs));
    EXPECT_EQ(peer.verdicts().last(), QStringLiteral("2"));
    EXPECT_EQ(manager->asked.size(), 1);
    EXPECT_EQ(storedMessagesWith(QStringLiteral("PEER-1")), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, D2DAcceptTest,
                         ::testing::Values(AnswerCase{"Yes", true}, AnswerCase{"No", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(D2DManagerTest, AnUnknownDeviceIsAnsweredButNeitherAskedAboutNorAnsweredAVerdict) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    EXPECT_EQ(sendText(QStringLiteral("STRANGER"), 7).body(), QByteArray("{\"status\":\"1\"}"));
    // A later request of the known peer is handled after the stranger's.
    manager->acceptMessage(D2DMessageInfoDO::init(), false);  // nothing to answer
    sendText(QStringLiteral("PEER-1"), 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->asked.size() == 1; }, kWaitMs));
    EXPECT_EQ(manager->asked.first()->DeviceID(), QStringLiteral("PEER-1"));
    EXPECT_EQ(storedMessagesWith(QStringLiteral("STRANGER")), 0);
}

TEST_F(D2DManagerTest, PathsNamedInATextMessageAreIgnored) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    const QString victim = home() + QStringLiteral("/victim.jpg");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg(Qt::red));
    file.close();
    sendText(QStringLiteral("PEER-1"), 7,
             "&pics=" + QUrl::toPercentEncoding(QUrl::fromLocalFile(victim).toString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->asked.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(manager->asked.first()->pics().isEmpty());
    manager->acceptMessage(manager->asked.first(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.verdicts().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(QFile::exists(victim));
}

TEST_F(D2DManagerTest, UploadsOfUnknownBusyOrRefusedSendersAreDeleted) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    FakePeer other(QStringLiteral("PEER-2"));
    ASSERT_TRUE(addAndCheck(peer));
    ASSERT_TRUE(addAndCheck(other));
    // Unknown: the server keeps the file for the manager, which deletes it.
    EXPECT_EQ(sendPicture(QStringLiteral("STRANGER"), 1, jpeg(Qt::red)).status(), 200);
    EXPECT_TRUE(uploadsOf(QStringLiteral("STRANGER")).isEmpty());
    // Refused by the user.
    EXPECT_EQ(sendPicture(QStringLiteral("PEER-1"), 1, jpeg(Qt::red)).status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->asked.size() == 1; }, kWaitMs));
    manager->acceptMessage(manager->asked.first(), false);
    EXPECT_TRUE(uploadsOf(QStringLiteral("PEER-1")).isEmpty());
    // Busy: a chat with another device is open.
    manager->openChatWith(manager->confirmedEntry(QStringLiteral("PEER-2")));
    EXPECT_EQ(sendPicture(QStringLiteral("PEER-1"), 2, jpeg(Qt::blue)).status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.verdicts().size() == 2; }, kWaitMs));
    EXPECT_EQ(peer.verdicts().last(), QStringLiteral("0"));
    EXPECT_TRUE(uploadsOf(QStringLiteral("PEER-1")).isEmpty());
}

TEST_F(D2DManagerTest, TwoPicturesOfOneMessageAreStoredUnderTwoIdentifiers) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    QList<D2DManager::Message> accepted;
    QObject::connect(manager.get(), &D2DManager::messageAccepted, manager.get(),
                     [&](const D2DManager::Message& message) { accepted.append(message); });
    // The first is asked about; the peer is known from then on.
    EXPECT_EQ(sendPicture(QStringLiteral("PEER-1"), 1, jpeg(Qt::red)).status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->asked.size() == 1; }, kWaitMs));
    manager->acceptMessage(manager->asked.last(), true);
    EXPECT_EQ(sendPicture(QStringLiteral("PEER-1"), 2, jpeg(Qt::blue)).status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.size() == 2; }, kWaitMs));
    ASSERT_EQ(accepted.size(), 2);
    const auto first = accepted.at(0)->pics().value(0);
    const auto second = accepted.at(1)->pics().value(0);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->PicID(), second->PicID());
    EXPECT_NE(first->getBigImagePath(), second->getBigImagePath());
    EXPECT_TRUE(QFile::exists(first->getBigImagePath()));
    EXPECT_TRUE(QFile::exists(second->getBigImagePath()));
}

TEST_F(D2DManagerTest, TheActivityDisplayIsHiddenWhenAnUploadEndsWithNoChatOpen) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    // Refused at its first bytes (not a JPEG): the connection ends without a routed request.
    EXPECT_EQ(sendPicture(QStringLiteral("PEER-1"), 1, QByteArray(4096, 'x')).status(), 415);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->shown > 0; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->hidden >= manager->shown; }, kWaitMs));
    EXPECT_EQ(manager->sendMessageController(), nullptr);
}

TEST_F(D2DManagerTest, PicturesLeftFromAnEarlierRunAreRemovedWhenTheServerStarts) {
    const QString folder = D2DFileService::rootPath() + QStringLiteral("/tmp/PEER-1");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile stale(folder + QStringLiteral("/P00000001.jpg"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(jpeg(Qt::red));
    stale.close();
    start();
    EXPECT_TRUE(uploadsOf(QStringLiteral("PEER-1")).isEmpty());
}

struct HeaderCase {
    const char* name;
    QString text;
    QByteArray header;
};

class D2DHeaderTextTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(D2DHeaderTextTest, APictureHeaderCarriesNoLineBreakAndLatin1Only) {
    EXPECT_EQ(D2DManager::headerSafeText(GetParam().text), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, D2DHeaderTextTest,
    ::testing::Values(
        HeaderCase{"Plain", QStringLiteral("hello"), "hello"},
        HeaderCase{"InjectedHeader", QStringLiteral("hi\r\nDeviceID: x"), "hiDeviceID: x"},
        HeaderCase{"LoneLineFeed", QStringLiteral("a\nb"), "ab"},
        HeaderCase{"Latin1Kept", QStringLiteral("caf\u00e9"), "caf\xe9"},
        HeaderCase{"BeyondLatin1Dropped", QStringLiteral("a\u4f60\U0001F600b"), "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
