// A text message sent to a peer is delivered only when the peer answers it with a status below
// 400; any error status is a failed send that the message's screen is told about. The peer is a
// fake (cpp-httplib on 127.0.0.1) that answers the message with the status the case chooses.
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "LoopbackHttpServer.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "support/PlatformTest.h"

namespace {

constexpr int kWaitMs = 30000;

class StatusPeer {
public:
    explicit StatusPeer(int status) : m_status(status) {
        m_server.http().Get("/", [this](const httplib::Request& request,
                                        httplib::Response& answer) {
            const std::string action = request.get_param_value("action");
            if (action == "requestUserInfo") {
                answer.set_content(
                    "{\"DeviceID\":\"PEER-DEVICE-0001\",\"UserName\":\"Peer\",\"UserSex\":\"2\"}",
                    "application/json");
                return;
            }
            if (action == "requestSendMessage") {
                ++m_messages;
            }
            answer.status = m_status;
            answer.set_content("{\"status\":\"1\"}", "application/json");
        });
        EXPECT_TRUE(m_server.start());
    }
    int port() const { return m_server.port(); }
    int messages() const { return m_messages; }

private:
    int m_status;
    std::atomic<int> m_messages = 0;
    LoopbackHttpServer m_server;
};

// What the message's screen was told.
class Outcome : public D2DMessageInfoDODelegate {
public:
    void messageSendDidRecieveResponseWithMessage(const QVariantMap&, const Message&) override {
        ++delivered;
    }
    void messageSendFailedRecieveResponseWithMessage(const QString& error,
                                                     const Message&) override {
        ++failed;
        lastError = error;
    }
    int delivered = 0;
    int failed = 0;
    QString lastError;
};

class NoAskManager : public D2DManager {
public:
    NoAskManager() { setLoopbackOnly(true); }
};

struct DeliveryCase {
    const char* name;
    int status;
    bool delivered;
};

class D2DTextDeliveryTest : public testsupport::PlatformTest,
                            public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(D2DTextDeliveryTest, OnlyAStatusBelow400IsADelivery) {
    const DeliveryCase& c = GetParam();
    StatusPeer peer(c.status);
    NoAskManager manager;
    std::shared_ptr<D2DNetService> listed;
    QObject::connect(&manager, &D2DManager::profileChecked, &manager,
                     [&](const std::shared_ptr<D2DNetService>& entry, bool isListed) {
                         if (isListed) {
                             listed = entry;
                         }
                     });
    const auto entry = manager.addPeer(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed != nullptr; }, kWaitMs));
    ASSERT_EQ(listed, entry);

    Outcome outcome;
    auto message = D2DMessageInfoDO::init();
    message->setMessageType(0);
    message->setMessageID(7);
    message->setMessageText(QStringLiteral("hello"));
    message->setMessageDate(QStringLiteral("2026-12-15 10:00:00"));
    message->setDelegate(&outcome);
    manager.requestSendMessageTo(message, entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.delivered + outcome.failed > 0; }, kWaitMs));

    EXPECT_EQ(peer.messages(), 1);
    EXPECT_EQ(outcome.delivered, c.delivered ? 1 : 0);
    EXPECT_EQ(outcome.failed, c.delivered ? 0 : 1);
    if (!c.delivered) {
        EXPECT_TRUE(message->responseInfo().isEmpty());
        EXPECT_TRUE(outcome.lastError.contains(QString::number(c.status)))
            << outcome.lastError.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, D2DTextDeliveryTest,
    ::testing::Values(DeliveryCase{"Ok", 200, true}, DeliveryCase{"Accepted", 202, true},
                      DeliveryCase{"NoContent", 204, true}, DeliveryCase{"BadRequest", 400, false},
                      DeliveryCase{"Forbidden", 403, false}, DeliveryCase{"NotFound", 404, false},
                      DeliveryCase{"LastOf4xx", 499, false},
                      DeliveryCase{"ServerError", 500, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
