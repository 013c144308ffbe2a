// The manager against fake peers (cpp-httplib on 127.0.0.1) and raw requests to its server: which
// profiles are believed, who is asked before a message is taken, what becomes of uploaded files,
// and the activity display.
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <vector>

#include "LoopbackHttpServer.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "platform/services/DeviceFacts.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/RawHttpClient.h"
#include "support/RawHttpConnection.h"
#include "support/TemporaryPackage.h"

namespace {

constexpr int kWaitMs = 30000;

// A peer that answers its profile and notes every verdict it is sent.
class FakePeer {
public:
    // `padding` bytes of filler make the profile as large as a hostile peer likes.
    explicit FakePeer(const QString& deviceID, qsizetype padding = 0)
        : m_deviceID(deviceID), m_padding(padding) {
        m_server.http().Get(
            "/", [this](const httplib::Request& request, httplib::Response& answer) {
                const std::string action = request.get_param_value("action");
                if (action == "requestUserInfo") {
                    answer.set_content(
                        QStringLiteral("{\"DeviceID\":\"%1\",\"UserName\":\"Fake\",\"pad\":\"%2\"}")
                            .arg(m_deviceID, QString(m_padding, QLatin1Char('x')))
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
    qsizetype m_padding = 0;
    LoopbackHttpServer m_server;
    mutable QMutex m_mutex;
    QStringList m_verdicts;
};

// A chat that notes what the manager tells it.
class RecordingChat : public D2DChatScreen {
public:
    RecordingChat(std::shared_ptr<D2DNetService> entry, int& disconnects)
        : m_entry(std::move(entry)), m_disconnects(disconnects) {}
    std::shared_ptr<D2DNetService> dService() const override { return m_entry; }
    void disconnected() override { ++m_disconnects; }

private:
    std::shared_ptr<D2DNetService> m_entry;
    int& m_disconnects;
};

class TestManager : public D2DManager {
public:
    TestManager() { setLoopbackOnly(true); }
    std::unique_ptr<D2DChatScreen> makeChatScreen(
        const std::shared_ptr<D2DNetService>& entry) override {
        return withChat ? std::make_unique<RecordingChat>(entry, chatDisconnects) : nullptr;
    }
    void recieveImageDisconnectWithConnection(const D2DConnectionInfo& connection) override {
        D2DManager::recieveImageDisconnectWithConnection(connection);
        ++connectionsClosed;
    }
    void askForAcceptMessage(const Message& message) override { asked.append(message); }
    void showActivity(const QString&) override { ++shown; }
    void hideActivity() override { ++hidden; }
    void openChatWith(const std::shared_ptr<D2DNetService>& entry) { beginSendMessageView(entry); }

    QList<Message> asked;
    bool withChat = false;
    int chatDisconnects = 0;
    int connectionsClosed = 0;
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
    // A request signed with this run's web-album credential; `rest` holds further header lines,
    // the blank line and the body.
    testsupport::RawHttpResult authorizedExchange(const QByteArray& method,
                                                  const QByteArray& target,
                                                  const QByteArray& rest) const {
        const D2DServer* server = manager->d2dServer();
        const QByteArray nonce = testsupport::RawHttpClient::challengeParameter(
            client().exchange("GET /album/album.html HTTP/1.1\r\nHost: x\r\n\r\n"), "nonce");
        return client().exchange(method + ' ' + target +
                                 " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                                 testsupport::RawHttpClient::digestAuthorization(
                                     server->webAlbumUser(), server->realm(),
                                     server->webAlbumPassword(), method, target, nonce) +
                                 rest);
    }
    // A verdict, as the device a message went to sends it.
    testsupport::RawHttpResult sendVerdictOf(const QString& deviceID, int messageID, int status) {
        return client().exchange("GET /?D2D=1&action=responseSendMessage&DeviceID=" +
                                 deviceID.toUtf8() + "&MessageID=" + QByteArray::number(messageID) +
                                 "&status=" + QByteArray::number(status) +
                                 " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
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

// --- A hostile peer: the test plays a listed device that sends what it likes over real sockets.

class D2DForgedVerdictTest : public D2DManagerTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(D2DForgedVerdictTest, AVerdictOnNoMessageOfOursNeverMakesAPeerKnown) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    // "Accepted" for a message this device never sent it.
    EXPECT_EQ(sendVerdictOf(QStringLiteral("PEER-1"), 1, 2).body(), QByteArray("1"));
    EXPECT_EQ(D2DLogicService().getUserInfoByDeviceID(QStringLiteral("PEER-1")), nullptr);
    sendText(QStringLiteral("PEER-1"), 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->asked.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(peer.verdicts().isEmpty());
    EXPECT_EQ(storedMessagesWith(QStringLiteral("PEER-1")), 0);
    manager->acceptMessage(manager->asked.first(), GetParam().accepted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.verdicts().size() == 1; }, kWaitMs));
    // Forged once more after the answer: a Yes made the peer known, a No stays a No.
    sendVerdictOf(QStringLiteral("PEER-1"), 2, 2);
    sendText(QStringLiteral("PEER-1"), 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.verdicts().size() == 2; }, kWaitMs));
    const QString expected = GetParam().accepted ? QStringLiteral("2") : QStringLiteral("3");
    EXPECT_EQ(peer.verdicts(), (QStringList{expected, expected}));
    EXPECT_EQ(manager->asked.size(), 1);
    EXPECT_EQ(storedMessagesWith(QStringLiteral("PEER-1")), GetParam().accepted ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, D2DForgedVerdictTest,
                         ::testing::Values(AnswerCase{"Yes", true}, AnswerCase{"No", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Message identifiers are small integers a listed device can guess: a verdict counts only for a
// message this device sent to the device giving it. One sent to another peer, or one received,
// leaves the verdict's sender unknown, stores nothing, and its next text is still asked about.
struct StoredMessageCase {
    const char* name;
    bool sentByUs;  // else received from the other peer
};

class D2DVerdictOnAnotherMessageTest : public D2DManagerTest,
                                       public ::testing::WithParamInterface<StoredMessageCase> {};

TEST_P(D2DVerdictOnAnotherMessageTest, ChangesNothingAndTheNextTextIsAskedAbout) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    FakePeer other(QStringLiteral("PEER-2"));
    ASSERT_TRUE(addAndCheck(peer));
    ASSERT_TRUE(addAndCheck(other));
    D2DLogicService logic;
    const auto self = logic.getSelfUserInfo();
    const auto otherUser = manager->confirmedEntry(QStringLiteral("PEER-2"))->userInfo();
    ASSERT_TRUE(logic.insertUserInfo(*otherUser));
    auto stored = D2DMessageInfoDO::init();
    stored->setMessageType(0);
    stored->setMessageText(QStringLiteral("not yours"));
    stored->setMessageDate(QStringLiteral("2026-12-15 10:00:00"));
    stored->setDeviceID(QStringLiteral("PEER-2"));
    stored->setMessageSender(GetParam().sentByUs ? self : otherUser);
    stored->setMessageReciever(GetParam().sentByUs ? otherUser : self);
    ASSERT_TRUE(logic.insertMessage(*stored));
    const qint32 id = stored->MessageID();
    QList<qint32> verdicts;
    QObject::connect(manager.get(), &D2DManager::verdictArrived, manager.get(),
                     [&](qint32 messageID, int) { verdicts.append(messageID); });

    EXPECT_EQ(sendVerdictOf(QStringLiteral("PEER-1"), id, 2).body(), QByteArray("1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(verdicts.isEmpty());
    EXPECT_EQ(logic.getUserInfoByDeviceID(QStringLiteral("PEER-1")), nullptr);
    EXPECT_EQ(storedMessagesWith(QStringLiteral("PEER-1")), 0);
    sendText(QStringLiteral("PEER-1"), 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->asked.isEmpty(); }, kWaitMs));
    EXPECT_EQ(manager->asked.first()->DeviceID(), QStringLiteral("PEER-1"));
    EXPECT_TRUE(peer.verdicts().isEmpty());
    EXPECT_EQ(storedMessagesWith(QStringLiteral("PEER-1")), 0);
    // The device the message went to is heard on it.
    sendVerdictOf(QStringLiteral("PEER-2"), id, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(verdicts, GetParam().sentByUs ? QList<qint32>{id} : QList<qint32>{});
}

INSTANTIATE_TEST_SUITE_P(Messages, D2DVerdictOnAnotherMessageTest,
                         ::testing::Values(StoredMessageCase{"SentToAnotherPeer", true},
                                           StoredMessageCase{"ReceivedFromAnotherPeer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One host may publish any number of services, each naming a device of its own choosing: while
// the user is asked about one of them, the others it names are answered busy without asking;
// another host is asked all the same, and once the user answered, the host may be asked again.
class D2DOneQuestionPerHostTest : public D2DManagerTest,
                                  public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(D2DOneQuestionPerHostTest, OtherDevicesOfTheHostAreRefusedUnaskedUntilTheAnswer) {
    start();
    constexpr int kDevices = 6;
    std::vector<std::unique_ptr<FakePeer>> devices;
    QStringList ids;
    for (int i = 0; i < kDevices; ++i) {
        ids.append(QStringLiteral("HOST-DEVICE-%1").arg(i));
        devices.push_back(std::make_unique<FakePeer>(ids.last()));
        ASSERT_TRUE(addAndCheck(*devices.back()));
    }
    for (int i = 0; i < kDevices; ++i) {
        ASSERT_EQ(sendText(ids.at(i), 100 + i).status(), 200);
    }
    const auto verdictsOfTheOthers = [&] {
        int count = 0;
        for (int i = 1; i < kDevices; ++i) {
            count += int(devices[i]->verdicts().size());
        }
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return verdictsOfTheOthers() == kDevices - 1; }, kWaitMs));
    ASSERT_EQ(manager->asked.size(), 1);
    EXPECT_EQ(manager->asked.first()->DeviceID(), ids.first());
    for (int i = 1; i < kDevices; ++i) {
        EXPECT_EQ(devices[i]->verdicts(), QStringList{QStringLiteral("0")}) << i;
    }
    EXPECT_TRUE(devices[0]->verdicts().isEmpty());

    // A device of another host (its service resolved to 127.0.0.2 as well) is asked meanwhile.
    FakePeer elsewhere(QStringLiteral("OTHER-HOST"));
    ASSERT_TRUE(addAndCheck(elsewhere));
    const auto entry = manager->confirmedEntry(QStringLiteral("OTHER-HOST"));
    ASSERT_NE(entry, nullptr);
    const QHostAddress otherHost(QStringLiteral("127.0.0.2"));
    entry->netService()->setResolved(QStringLiteral("127.0.0.1"), elsewhere.port(),
                                     {QHostAddress::LocalHost, otherHost});
    testsupport::RawHttpConnection fromOtherHost(quint16(manager->d2dServer()->port()),
                                                 "127.0.0.2");
    ASSERT_TRUE(fromOtherHost.send(
        "GET /?D2D=1&action=requestSendMessage&DeviceID=OTHER-HOST&MessageType=0&MessageText=hi"
        "&MessageID=9&MessageDate=d HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(fromOtherHost.readResponse().status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->asked.size() == 2; }, kWaitMs));
    EXPECT_EQ(manager->asked.last()->DeviceID(), QStringLiteral("OTHER-HOST"));

    manager->acceptMessage(manager->asked.first(), GetParam().accepted);
    const QString expected = GetParam().accepted ? QStringLiteral("2") : QStringLiteral("3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !devices[0]->verdicts().isEmpty(); }, kWaitMs));
    EXPECT_EQ(devices[0]->verdicts(), QStringList{expected});
    // Answered (and the chat a Yes opened closed again): the host may be asked about another of
    // its devices.
    manager->endSendMessageView();
    sendText(ids.at(1), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->asked.size() == 3; }, kWaitMs));
    EXPECT_EQ(manager->asked.last()->DeviceID(), ids.at(1));
}

INSTANTIATE_TEST_SUITE_P(Answers, D2DOneQuestionPerHostTest,
                         ::testing::Values(AnswerCase{"Yes", true}, AnswerCase{"No", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture from another device of a host whose first device is being asked about is answered
// busy unasked, like a text, and nothing of it is left in the upload folder.
TEST_F(D2DManagerTest, APictureFromABusyHostsOtherDeviceIsDropped) {
    start();
    FakePeer first(QStringLiteral("HOST-DEVICE-1"));
    FakePeer second(QStringLiteral("HOST-DEVICE-2"));
    ASSERT_TRUE(addAndCheck(first));
    ASSERT_TRUE(addAndCheck(second));
    ASSERT_EQ(sendText(QStringLiteral("HOST-DEVICE-1"), 7).status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->asked.size() == 1; }, kWaitMs));
    EXPECT_EQ(sendPicture(QStringLiteral("HOST-DEVICE-2"), 1, jpeg(Qt::red)).status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.verdicts().isEmpty(); }, kWaitMs));
    EXPECT_EQ(second.verdicts(), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(uploadsOf(QStringLiteral("HOST-DEVICE-2")).isEmpty())
        << uploadsOf(QStringLiteral("HOST-DEVICE-2")).join(' ').toStdString();
    EXPECT_EQ(manager->asked.size(), 1);
    EXPECT_EQ(storedMessagesWith(QStringLiteral("HOST-DEVICE-2")), 0);
    EXPECT_TRUE(first.verdicts().isEmpty());
}

TEST_F(D2DManagerTest, AFloodOfMessagesFromOnePeerAsksOnceAndANoHoldsForTheRest) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    constexpr int kFlood = 40;
    for (int i = 0; i < kFlood; ++i) {
        ASSERT_EQ(sendText(QStringLiteral("PEER-1"), 100 + i).status(), 200);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->asked.isEmpty(); }, kWaitMs));
    manager->acceptMessage(manager->asked.first(), false);
    // Every message of the flood is answered not delivered; the user was asked once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.verdicts().size() == kFlood; }, kWaitMs))
        << peer.verdicts().size();
    EXPECT_EQ(manager->asked.size(), 1);
    EXPECT_FALSE(peer.verdicts().contains(QStringLiteral("2")));
    // Later ones are refused without asking while the link stays open.
    sendText(QStringLiteral("PEER-1"), 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.verdicts().size() == kFlood + 1; }, kWaitMs));
    EXPECT_EQ(peer.verdicts().last(), QStringLiteral("3"));
    EXPECT_EQ(manager->asked.size(), 1);
    EXPECT_EQ(storedMessagesWith(QStringLiteral("PEER-1")), 0);
}

// The web album's upload form: a file that is no picture is answered as a failure the browser
// shows, never as the redirect of a filed photo.
TEST_F(D2DManagerTest, AWebAlbumUploadThatFilesNothingIsShownAsAFailure) {
    start();
    const QByteArray body =
        "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"notes.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\nnot a picture at all\r\n--b--\r\n";
    const testsupport::RawHttpResult result =
        authorizedExchange("POST", "/album/photo/upload/1",
                           "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_GE(result.status(), 400) << result.response.left(300).constData();
    EXPECT_TRUE(result.header("Location").isEmpty());
    EXPECT_TRUE(result.body().contains("Please upload pic file!")) << result.body().constData();
    EXPECT_TRUE(result.body().contains("/album/ye_mian/photo.html?aid=1"));
}

// A peer found by discovery: the daemon resolved its host name to an address.
std::shared_ptr<platform::NetService> discoveredService(const QString& name, const QString& host,
                                                        int port) {
    auto service = std::make_shared<platform::NetService>(QStringLiteral("quivra.local."),
                                                          QStringLiteral("_http._tcp."), name);
    service->setResolved(host, port, {QHostAddress::LocalHost});
    return service;
}

struct DiscoveredCase {
    const char* name;
    QString serviceName;  // "@own": this device's own service name
    QString hostName;
};

class D2DDiscoveredPeerTest : public D2DManagerTest,
                              public ::testing::WithParamInterface<DiscoveredCase> {};

// Another device is listed whatever its service is called (two devices of the same nickname
// share it until the daemon renames one) and whether or not this machine can resolve its
// ".local." host name: the address the daemon gave is used.
TEST_P(D2DDiscoveredPeerTest, IsAskedForItsProfileAndListed) {
    manager->makeServer()->setServiceName(QStringLiteral("Twin"));
    manager->d2dServer()->setPublishing(true);
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    const auto own = manager->d2dServer()->publishedService();
    const QString name = GetParam().serviceName == QLatin1String("@own")
                             ? (own ? own->name() : QStringLiteral("Twin"))
                             : GetParam().serviceName;
    const auto service = discoveredService(name, GetParam().hostName, peer.port());
    bool checked = false;
    bool listed = false;
    std::shared_ptr<D2DNetService> entry;
    QObject::connect(manager.get(), &D2DManager::profileChecked, manager.get(),
                     [&](const std::shared_ptr<D2DNetService>& which, bool isListed) {
                         checked = which == entry;
                         listed = isListed;
                     });
    // As discovery adds the entry of a service it resolved.
    entry = manager->peerModel()->addEntry(service);
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked; }, kWaitMs));
    EXPECT_TRUE(listed);
    EXPECT_EQ(manager->confirmedEntry(QStringLiteral("PEER-1"), QHostAddress::LocalHost), entry);
}

INSTANTIATE_TEST_SUITE_P(Peers, D2DDiscoveredPeerTest,
                         ::testing::Values(DiscoveredCase{"OwnServiceName", QStringLiteral("@own"),
                                                          QStringLiteral("localhost")},
                                           DiscoveredCase{
                                               "UnresolvableHostName", QStringLiteral("Other"),
                                               QStringLiteral("pelmora-no-such-host.local.")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(D2DManagerTest, ThisDevicesOwnServiceIsDroppedFromTheLists) {
    const QString self = D2DLogicService().getSelfUserInfo()->DeviceID();
    FakePeer itself(self);
    EXPECT_FALSE(addAndCheck(itself));
    EXPECT_TRUE(manager->userinfos().isEmpty());
    EXPECT_TRUE(manager->displayServices().isEmpty());
}

// The web album's pages hold what the user named the albums: owner-only, as every file the
// application makes.
TEST_F(D2DManagerTest, TheWebAlbumsFilesAreTheOwnersOnly) {
    manager->makeServer();
    const QString root = D2DFileService::webrootPath();
    QStringList open;
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    int files = 0;
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        files += entry.isFile() ? 1 : 0;
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (entry.permissions() & others) {
            open.append(entry.filePath().mid(root.size()));
        }
    }
    EXPECT_GE(files, 5);  // album.html, album.js, album.css, photo.html, photo.js at least
    EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char(' ')).toStdString();
}

// The chat hears of a lost connection only when a picture was cut off on its way, never when the
// connection of a picture that arrived whole closes.
TEST_F(D2DManagerTest, OnlyAPictureCutOffOnItsWayTellsTheChatTheConnectionWasLost) {
    start();
    FakePeer peer(QStringLiteral("PEER-1"));
    ASSERT_TRUE(addAndCheck(peer));
    manager->withChat = true;
    manager->openChatWith(manager->confirmedEntry(QStringLiteral("PEER-1")));
    ASSERT_NE(manager->sendMessageController(), nullptr);
    EXPECT_EQ(sendPicture(QStringLiteral("PEER-1"), 1, jpeg(Qt::red)).status(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->connectionsClosed >= 1; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->chatDisconnects, 0);
    // Cut off: the head and half the body, then the client goes.
    const QByteArray body = jpeg(Qt::blue);
    client().exchange(
        {"POST /post/image HTTP/1.1\r\nHost: x\r\nAction: /post/image\r\nDeviceID: PEER-1\r\n"
         "PicID: 2\r\nMessageID: 6\r\nMessageType: 1\r\nMessageDate: d\r\n"
         "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000\r\n\r\n"
         "--b\r\nContent-Disposition: form-data; name=\"D2DPicInfoDO\"; filename=\"a.jpg\"\r\n"
         "Content-Type: image/jpeg\r\n\r\n" +
         body.left(body.size() / 2)},
        {}, false, std::chrono::milliseconds(500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->chatDisconnects == 1; }, kWaitMs));
}

// A page whose placeholders could not be replaced is reported and never shown.
TEST_F(D2DManagerTest, AWebAlbumWhosePagesCouldNotBePreparedIsReportedAndNotServed) {
    testsupport::TemporaryPackage package;
    ASSERT_TRUE(package.writeFile(QStringLiteral("webresource/album/album.html"),
                                  "<html>@my_albums</html>"));
    ASSERT_TRUE(package.writeFile(QStringLiteral("webresource/album/ye_mian/photo.html"),
                                  "<html>Back to Album</html>"));
    // No album.js: its texts cannot be put in.
    LogCapture log;
    start();
    EXPECT_TRUE(log.contains(QStringLiteral("album.js"))) << log.lines().join('\n').toStdString();
    const testsupport::RawHttpResult page = authorizedExchange("GET", "/album/album.html", "\r\n");
    EXPECT_EQ(page.status(), 404);
    EXPECT_FALSE(page.body().contains("@my_albums"));
}

struct ProfileSizeCase {
    const char* name;
    qsizetype padding;
    bool listed;
};

class D2DProfileSizeTest : public D2DManagerTest,
                           public ::testing::WithParamInterface<ProfileSizeCase> {};

TEST_P(D2DProfileSizeTest, AProfileBeyondTheCapIsRefusedUnread) {
    FakePeer peer(QStringLiteral("PEER-1"), GetParam().padding);
    EXPECT_EQ(addAndCheck(peer), GetParam().listed);
    EXPECT_EQ(manager->confirmedEntry(QStringLiteral("PEER-1")) != nullptr, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Sizes, D2DProfileSizeTest,
                         ::testing::Values(ProfileSizeCase{"Small", 0, true},
                                           ProfileSizeCase{"NearTheCap", 60 * 1024, true},
                                           ProfileSizeCase{"Huge", qsizetype(16) << 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
