// Requests to one peer take turns: a peer's server admits only so many connections from one
// address before the web album's credential, so a burst of photos and verdicts to one peer goes at
// most D2DPeerClient::kMaxRequestsPerPeer at a time, pictures one at a time, and every request of
// the burst is answered.
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "LoopbackHttpServer.h"
#include "d2d/protocol/D2DPeerClient.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "platform/http/AddressLimiter.h"
#include "support/PlatformTest.h"

namespace {

// One timeout serves both the test's waits and the peer's holds, so a request that is never opened
// still returns after 60 seconds and a stuck run ends.
constexpr int kWaitMs = 60000;

// Holds every request it gets until opened, counting how many are under way at once.
class HoldingPeer {
public:
    HoldingPeer() {
        // Actions arrive as GET requests on the root path and are counted as requests under way
        // but not as pictures.
        m_server.http().Get("/", [this](const httplib::Request&, httplib::Response& response) {
            hold(false);
            response.set_content("{\"status\":\"1\"}", "application/json");
        });
        m_server.http().Post("/post/image",
                             [this](const httplib::Request&, httplib::Response& response) {
                                 hold(true);
                                 response.set_content("{\"status\":\"1\"}", "application/json");
                             });
        EXPECT_TRUE(m_server.start());
    }
    // Opening before stopping releases any handler still blocked in hold, so stopping the server
    // need not wait out the timeout.
    ~HoldingPeer() {
        open();
        m_server.stop();
    }
    int port() const { return m_server.port(); }
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int underWay() const {
        const std::lock_guard lock(m_mutex);
        return m_underWay;
    }
    int mostUnderWay() const {
        const std::lock_guard lock(m_mutex);
        return m_mostUnderWay;
    }
    int mostPictures() const {
        const std::lock_guard lock(m_mutex);
        return m_mostPictures;
    }

private:
    // The counters are raised under the lock before waiting, and wait_for releases the lock while
    // blocked, so other handlers can enter and add themselves; with three requests held,
    // m_underWay and m_mostUnderWay both reach 3.
    void hold(bool picture) {
        std::unique_lock lock(m_mutex);
        m_mostUnderWay = std::max(m_mostUnderWay, ++m_underWay);
        m_pictures += picture ? 1 : 0;
        m_mostPictures = std::max(m_mostPictures, m_pictures);
        m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return m_open; });
        --m_underWay;
        m_pictures -= picture ? 1 : 0;
    }

    // Mutable so the const getters can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_underWay = 0;
    int m_pictures = 0;
    int m_mostUnderWay = 0;
    int m_mostPictures = 0;
    // Declared after the mutex and condition variable, so it is destroyed before them while its
    // handlers may still use them.
    LoopbackHttpServer m_server;
};

// Counts how each picture upload ends, as reported through the message delegate.
class Uploads : public D2DMessageInfoDODelegate {
public:
    void picUploadFinishedFromMessage(const Picture&, const Message&) override { ++finished; }
    void picUploadFailedFromMessageWithError(const Picture&, const Message&,
                                             const QString&) override {
        ++failed;
    }
    int finished = 0;
    int failed = 0;
};

using D2DPeerClientTurnsTest = testsupport::PlatformTest;

TEST_F(D2DPeerClientTurnsTest, ABurstToOnePeerKeepsWithinWhatThePeerAdmitsAndIsDeliveredWhole) {
    // Ties the client's per-peer cap to the address limiter's default at compile time, so raising
    // the cap past what a peer admits fails the build.
    static_assert(D2DPeerClient::kMaxRequestsPerPeer <=
                  platform::AddressLimits{}.maxUnauthenticatedPerAddress);
    constexpr int kPictures = 6;
    constexpr int kActions = 6;
    HoldingPeer peer;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "JPEG"));
    // The service is resolved to loopback on the holding peer's port, so both pictures and actions
    // reach the same peer.
    auto service = std::make_shared<platform::NetService>(
        QStringLiteral("quivra.local."), QStringLiteral("_http._tcp."), QStringLiteral("Peer"));
    service->setResolved(QStringLiteral("127.0.0.1"), peer.port(), {QHostAddress::LocalHost});
    auto entry = std::make_shared<D2DNetService>();
    entry->setNetService(service);

    D2DPeerClient client;
    Uploads uploads;
    std::vector<std::shared_ptr<D2DMessageInfoDO>> messages;  // the pictures know them weakly
    for (int i = 0; i < kPictures; ++i) {
        auto message = D2DMessageInfoDO::init();
        message->setMessageType(1);
        message->setMessageID(i + 1);
        message->setDelegate(&uploads);
        auto picture = D2DPicInfoDO::init();
        picture->setPicID(i + 1);
        picture->setPicUrl(QUrl::fromLocalFile(path).toString());
        picture->setDService(entry);
        message->addPic(picture);
        messages.push_back(message);
        client.postPicture(picture);
    }
    int answered = 0;
    int failed = 0;
    for (int i = 0; i < kActions; ++i) {
        // Only a 200 status counts as answered, while the error callback counts transport
        // failures, so each action lands in exactly one of the two tallies.
        client.sendAction(
            {{QStringLiteral("method"), QStringLiteral("GET")},
             {QStringLiteral("action"), QStringLiteral("responseSendMessage")},
             {QStringLiteral("MessageID"), i + 1}},
            service.get(), [&](int status, const QByteArray&) { answered += status == 200; },
            [&](const QString&) { ++failed; });
    }

    // The first turns are taken; whatever else would go meanwhile has a while to show up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return peer.underWay() >= D2DPeerClient::kMaxRequestsPerPeer; }, kWaitMs));
    // Running the event loop for a second lets the client start any request it would wrongly send
    // beyond the cap while the first ones are still held.
    QTest::qWait(1000);
    // Equality demands that a picture did start, not just that no more than one did.
    EXPECT_EQ(peer.mostPictures(), 1);
    EXPECT_LE(peer.mostUnderWay(), D2DPeerClient::kMaxRequestsPerPeer);

    // m_open stays true, so requests that were queued behind the held ones pass through hold
    // without waiting.
    peer.open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The sum covers all twelve requests whichever way each ends, so a failure stops the
            // wait early instead of running it out, and the checks below tell the two apart.
            return uploads.finished + uploads.failed + answered + failed == kPictures + kActions;
        },
        kWaitMs));
    EXPECT_EQ(uploads.finished, kPictures);
    EXPECT_EQ(answered, kActions);
    // The peaks are checked again because the queued requests only reached the peer after it was
    // opened.
    EXPECT_EQ(peer.mostPictures(), 1);
    EXPECT_LE(peer.mostUnderWay(), D2DPeerClient::kMaxRequestsPerPeer);
}

}  // namespace
