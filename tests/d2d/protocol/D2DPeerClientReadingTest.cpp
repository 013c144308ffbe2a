// How the client to peers reads what a hostile peer answers, to an action (a GET) and to a
// picture (a multipart POST), while the main thread is busy elsewhere: only the network's own
// thread can take bytes in then, and it stops at the client's read buffer; the request then fails
// at the cap, never handing an answer over.
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "d2d/protocol/D2DPeerClient.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "support/HostileServer.h"
#include "support/PlatformTest.h"

namespace {

using testsupport::HostileAnswer;
using testsupport::HostileServer;

// Which request the client makes of the hostile peer: an action sent as a GET, or a picture posted
// as a multipart form.
enum class Request { Action, Picture };

// One case of the suite: the request the client makes, and how the hostile server answers it.
struct ReadingCase {
    Request request;
    HostileAnswer answer;
};

// Hears how a picture's upload ended, as its delegate. The action's callbacks below write into the
// same fields, so both kinds of request are judged by the same counts.
class Outcome : public D2DMessageInfoDODelegate {
public:
    void picUploadFinishedFromMessage(const Picture&, const Message&) override { ++answered; }
    void picUploadFailedFromMessageWithError(const Picture&, const Message&,
                                             const QString& why) override {
        ++failed;
        error = why;
    }
    // The test expects no answer at all and exactly one failure, so an answer handed over, or a
    // second report, shows here.
    int answered = 0;
    int failed = 0;
    QString error;
};

class D2DPeerClientReadingTest : public testsupport::PlatformTest,
                                 public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(D2DPeerClientReadingTest, AHostileAnswerFailsAtTheCapHavingLetInNoMoreThanTheReadBuffer) {
    HostileServer peer(GetParam().answer);
    ASSERT_TRUE(peer.isListening());
    // Resolved up front to the hostile server's port on the loopback, so the request goes out
    // without a lookup.
    auto service = std::make_shared<platform::NetService>(
        QStringLiteral("local."), QStringLiteral("_http._tcp."), QStringLiteral("Peer"));
    service->setResolved(QStringLiteral("peer.local."), peer.url().port(),
                         {QHostAddress::LocalHost});
    D2DPeerClient client;
    Outcome outcome;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::shared_ptr<D2DPicInfoDO> picture;
    std::shared_ptr<D2DMessageInfoDO> message;
    if (GetParam().request == Request::Action) {
        client.sendAction(
            {{QStringLiteral("method"), QStringLiteral("GET")},
             {QStringLiteral("action"), QStringLiteral("requestUserInfo")}},
            service.get(), [&outcome](int, const QByteArray&) { ++outcome.answered; },
            [&outcome](const QString& why) {
                ++outcome.failed;
                outcome.error = why;
            });
    } else {
        const QString path = folder.filePath(QStringLiteral("picture.jpg"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(path, "JPEG"));
        auto entry = std::make_shared<D2DNetService>();
        entry->setNetService(service);
        // Kept in this scope for the length of the test, next to the picture it holds.
        message = D2DMessageInfoDO::init();
        message->setMessageType(1);
        message->setMessageID(3);
        picture = D2DPicInfoDO::init();
        picture->setPicID(1);
        picture->setPicUrl(QUrl::fromLocalFile(path).toString());
        picture->setDService(entry);
        message->addPic(picture);
        // Set before the post, so that the delegate hears the upload's end.
        picture->setDelegate(&outcome);
        client.postPicture(picture);
    }
    // Waits until the request has reached the peer. Only then is the main thread held, so the
    // answer is written while that thread is busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.requests().empty(); }, 60000));
    // The count returned is what the server managed to send while the main thread was held.
    // Staying under kMostInFlight shows that the network's thread stopped taking bytes at the
    // client's read buffer.
    const long long sentWhileBusy = peer.holdWhileServerSends(
        GetParam().answer == HostileAnswer::Endless ? HostileServer::kMostInFlight : 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.answered + outcome.failed > 0; }, 60000));

    EXPECT_LT(sentWhileBusy, HostileServer::kMostInFlight);
    EXPECT_EQ(outcome.answered, 0);
    EXPECT_EQ(outcome.failed, 1);
    // The error's text names the cap, which tells a failure at the cap from any other failure.
    EXPECT_TRUE(outcome.error.contains(QString::number(D2DPeerClient::kMaxAnswerBytes)))
        << outcome.error.toStdString();
    // One request only: the failed request was not sent again.
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests().front().method,
              GetParam().request == Request::Action ? "GET" : "POST");
    // The request asked for the body without content coding.
    EXPECT_EQ(peer.requests().front().acceptEncoding, "identity");
}

INSTANTIATE_TEST_SUITE_P(, D2DPeerClientReadingTest,
                         ::testing::Values(ReadingCase{Request::Action, HostileAnswer::Endless},
                                           ReadingCase{Request::Action, HostileAnswer::HugeLength},
                                           ReadingCase{Request::Picture, HostileAnswer::Endless},
                                           ReadingCase{Request::Picture,
                                                       HostileAnswer::HugeLength}),
                         [](const auto& info) {
                             // Each case is named after its request and its answer, joined by an
                             // underscore, for example "Action_" followed by the answer's name.
                             // The suite's prefix is left empty.
                             return std::string(info.param.request == Request::Action ? "Action"
                                                                                      : "Picture") +
                                    "_" + testsupport::hostileAnswerName(info.param.answer);
                         });

}  // namespace
