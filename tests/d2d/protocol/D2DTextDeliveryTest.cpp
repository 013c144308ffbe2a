// A text message sent to a peer is delivered only when the peer answers it with a status below
// 400 and an answer of at most 64 KiB; any error status, or a larger answer (announced or not), is
// a failed send that the message's screen is told about. The peer is a fake (cpp-httplib on
// 127.0.0.1) that answers the message with the status and the answer the case chooses.
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "LoopbackHttpServer.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "support/PlatformTest.h"

namespace {

// Deadline for both waits in the test: the peer being listed, and the message's screen hearing the
// outcome.
constexpr int kWaitMs = 30000;

// How the peer sends its answer: whole with its length, or in chunks without one.
enum class Framing { Length, Chunks };

// A JSON answer of exactly `bytes` bytes (the usual short one for 0).
std::string answerOfSize(qsizetype bytes) {
    // The short answer whose "status" of "1" is checked for a delivered 200.
    const std::string usual = "{\"status\":\"1\"}";
    if (bytes == 0) {
        return usual;
    }
    // The head is 21 bytes and the tail 2, so the padding is `bytes - 23`. For example, kCap
    // (65536) gives 65513 'x' characters. Any nonzero `bytes` must therefore be at least 23.
    const std::string head = "{\"status\":\"1\",\"pad\":\"";
    const std::string tail = "\"}";
    return head + std::string(size_t(bytes) - head.size() - tail.size(), 'x') + tail;
}

// Fake peer. It answers `requestUserInfo` with a fixed profile so that the manager can list it. It
// answers every other action with the chosen status and answer, framed as the case chooses.
class StatusPeer {
public:
    StatusPeer(int status, qsizetype answerBytes, Framing framing)
        : m_status(status), m_answer(answerOfSize(answerBytes)), m_framing(framing) {
        // The handler is registered after every other field is set, because `m_server` is declared
        // last and so is built last.
        m_server.http().Get("/", [this](const httplib::Request& request,
                                        httplib::Response& answer) {
            const std::string action = request.get_param_value("action");
            if (action == "requestUserInfo") {
                answer.set_content(
                    "{\"DeviceID\":\"PEER-DEVICE-0001\",\"UserName\":\"Peer\",\"UserSex\":\"2\"}",
                    "application/json");
                return;
            }
            // Only send requests are counted, so `messages()` shows how many times the manager
            // posted the text.
            if (action == "requestSendMessage") {
                ++m_messages;
            }
            // The status applies to every action except the profile request.
            answer.status = m_status;
            if (m_framing == Framing::Length) {
                answer.set_content(m_answer, "application/json");
                return;
            }
            // `offset` is the number of bytes already sent, so each call writes at most 4096 more.
            // For 65537 bytes, sixteen full pieces reach 65536, then a 1-byte piece makes `offset
            // + piece` equal to the size and closes the stream.
            answer.set_chunked_content_provider(
                "application/json", [this](size_t offset, httplib::DataSink& sink) {
                    const size_t piece = std::min<size_t>(4096, m_answer.size() - offset);
                    if (piece > 0 && !sink.write(m_answer.data() + offset, piece)) {
                        return false;
                    }
                    if (offset + piece == m_answer.size()) {
                        sink.done();
                    }
                    return true;
                });
        });
        // A failed start is recorded as a failure, but construction carries on.
        EXPECT_TRUE(m_server.start());
    }
    int port() const { return m_server.port(); }
    int messages() const { return m_messages; }

private:
    int m_status;
    std::string m_answer;
    Framing m_framing;
    // Atomic because the handler may bump it on a server thread while the test reads it.
    std::atomic<int> m_messages = 0;
    // Declared last, so it is destroyed first, before the fields its handler reads.
    LoopbackHttpServer m_server;
};

// What the message's screen was told.
class Outcome : public D2DMessageInfoDODelegate {
public:
    // Counts the deliveries the message's screen was told of.
    void messageSendDidRecieveResponseWithMessage(const QVariantMap&, const Message&) override {
        ++delivered;
    }
    // Counts failures and keeps the last error text, which the test searches for the status or the
    // cap.
    void messageSendFailedRecieveResponseWithMessage(const QString& error,
                                                     const Message&) override {
        ++failed;
        lastError = error;
    }
    int delivered = 0;
    int failed = 0;
    QString lastError;
};

// A manager that keeps to loopback from construction on.
class NoAskManager : public D2DManager {
public:
    NoAskManager() { setLoopbackOnly(true); }
};

struct DeliveryCase {
    const char* name;
    int status;
    bool delivered;
    // Given to `answerOfSize`. A nonzero value is the exact byte size of the answer.
    qsizetype answerBytes = 0;  // 0: the usual short answer
    Framing framing = Framing::Length;
};

// The largest answer that is still a delivery; each size case sits at it, just over it, or far
// over it.
constexpr qsizetype kCap = 64 * 1024;

class D2DTextDeliveryTest : public testsupport::PlatformTest,
                            public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(D2DTextDeliveryTest, OnlyAStatusBelow400IsADelivery) {
    const DeliveryCase& c = GetParam();
    StatusPeer peer(c.status, c.answerBytes, c.framing);
    NoAskManager manager;
    std::shared_ptr<D2DNetService> listed;
    // `listed` is set only when the profile check lists the entry; an unlisted check leaves it
    // null and the wait times out.
    QObject::connect(&manager, &D2DManager::profileChecked, &manager,
                     [&](const std::shared_ptr<D2DNetService>& entry, bool isListed) {
                         if (isListed) {
                             listed = entry;
                         }
                     });
    const auto entry = manager.addPeer(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed != nullptr; }, kWaitMs));
    // The listed entry must be the very entry `addPeer` returned, so the message goes to that same
    // entry.
    ASSERT_EQ(listed, entry);

    Outcome outcome;
    auto message = D2DMessageInfoDO::init();
    message->setMessageType(0);
    message->setMessageID(7);
    message->setMessageText(QStringLiteral("hello"));
    message->setMessageDate(QStringLiteral("2026-12-15 10:00:00"));
    message->setDelegate(&outcome);
    manager.requestSendMessageTo(message, entry);
    // Either callback ends the wait, so a case that wrongly fails still gets through to the counts
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.delivered + outcome.failed > 0; }, kWaitMs));

    // Exactly one post reached the peer, whatever the outcome.
    EXPECT_EQ(peer.messages(), 1);
    EXPECT_EQ(outcome.delivered, c.delivered ? 1 : 0);
    EXPECT_EQ(outcome.failed, c.delivered ? 0 : 1);
    if (!c.delivered) {
        // A failed send leaves the message without stored response info.
        EXPECT_TRUE(message->responseInfo().isEmpty());
        // An error status names itself; an answer over the cap names the cap.
        const QString named = QString::number(c.status < 400 ? kCap : c.status);
        // For example, 403 must appear as "403", and a 200 with a 65537-byte answer must appear as
        // "65536".
        EXPECT_TRUE(outcome.lastError.contains(named)) << outcome.lastError.toStdString();
    } else if (c.status == 200) {
        EXPECT_EQ(message->responseInfo().value(QStringLiteral("status")), QStringLiteral("1"));
    }
}

// Each case is named after its `name` field, which gives readable test names.
INSTANTIATE_TEST_SUITE_P(
    Statuses, D2DTextDeliveryTest,
    ::testing::Values(
        DeliveryCase{"Ok", 200, true}, DeliveryCase{"Accepted", 202, true},
        DeliveryCase{"NoContent", 204, true}, DeliveryCase{"BadRequest", 400, false},
        DeliveryCase{"Forbidden", 403, false}, DeliveryCase{"NotFound", 404, false},
        DeliveryCase{"LastOf4xx", 499, false}, DeliveryCase{"ServerError", 500, false},
        DeliveryCase{"AnswerOfTheCap", 200, true, kCap},
        DeliveryCase{"AnswerJustOverTheCap", 200, false, kCap + 1},
        DeliveryCase{"AnswerOfAMebibyte", 200, false, 1 << 20},
        DeliveryCase{"ChunkedAnswerOfTheCap", 200, true, kCap, Framing::Chunks},
        DeliveryCase{"ChunkedAnswerJustOverTheCap", 200, false, kCap + 1, Framing::Chunks},
        DeliveryCase{"ChunkedAnswerOfAMebibyte", 200, false, 1 << 20, Framing::Chunks}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
