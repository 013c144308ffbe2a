// Hostile clients against the server over real sockets, from many loopback addresses: hosts that
// hold every connection slot resting or sending slow heads, bodies that come fast and then stall,
// and uploads running together on a small disk. Each bounds what the hostile side achieved:
// bystanders are answered, the budget comes back within the pace window, the disk keeps its floor.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "d2d/server/D2DPeerRequests.h"
#include "d2d/server/D2DServerFixture.h"
#include "support/ManyAddressClients.h"

using namespace d2drequests;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testsupport::ManyAddressClients;
using testsupport::RawHttpConnection;
using testsupport::RawHttpResult;

namespace {

constexpr int kWaitMs = 30000;

// Answers every device-link action with "pong" and counts the pictures begun and kept.
class PongDelegate : public D2DServerDelegate {
public:
    Response responseForGetRequestForConnection(const QVariantMap&,
                                                const D2DConnectionInfo&) override {
        return platform::HttpResponse::withData("pong", "text/plain");
    }
    void willRecieveImageFromFromConnection(const platform::HttpRequestHead&,
                                            const D2DConnectionInfo&) override {
        ++picturesBegun;
    }
    void didRecievedImageFromFromConnection(const platform::HttpRequestHead&,
                                            const D2DConnectionInfo&) override {
        ++picturesKept;
    }

    int picturesBegun = 0;
    int picturesKept = 0;
};

class D2DServerHostileClientsTest : public D2DServerFixture {
protected:
    void SetUp() override {
        D2DServerFixture::SetUp();
        startServer(&delegate, 120000);
    }

    // The product's own limits, but for the disk's free-space floor, which only the floor's tests
    // set (the test machine's disk is not theirs to judge).
    static D2DServerLimits productLimits() {
        D2DServerLimits limits;
        limits.minFreeDiskBytes = 0;
        return limits;
    }

    bool serverHoldsAtLeast(int connections) const {
        return QTest::qWaitFor([&] { return server->connectionCount() >= connections; }, kWaitMs);
    }

    static QByteArray pingClosing() {
        return "GET /?D2D=1&action=ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    }

    PongDelegate delegate;
};

// ---- Many hosts holding every slot ----------------------------------------------------------

struct HoldingCase {
    const char* name;
    ManyAddressClients::Behaviour behaviour;
    QByteArray request;
    milliseconds every;
};

void PrintTo(const HoldingCase& c, std::ostream* os) {
    *os << c.name;
}

class D2DServerManyHostsTest : public D2DServerHostileClientsTest,
                               public ::testing::WithParamInterface<HoldingCase> {};

// As many hosts as the server has slots each hold one connection, resting on it between requests
// (one every 20 s, well within the idle time-out, or every 3 s, within the grace) or sending a head
// that never ends, and open another as soon as theirs is closed. A bystander is answered every time
// it asks, a browser's four connections are all answered, twice each, and a peer whose head takes 3
// s over a poor network is answered too.
TEST_P(D2DServerManyHostsTest, CannotShutABystanderOut) {
    const D2DServerLimits limits = productLimits();
    restartWith(limits);
    const int capacity = limits.clients.maxConnections;
    ManyAddressClients::Options options;
    options.port = quint16(server->port());
    options.addresses = capacity;
    options.behaviour = GetParam().behaviour;
    options.request = GetParam().request;
    options.every = GetParam().every;
    ManyAddressClients hostile(options);
    ASSERT_TRUE(serverHoldsAtLeast(capacity));
    // Held past the grace: from now on the hosts only wait for their turn.
    QTest::qWait(int(limits.headGrace.count()) + 1000);

    constexpr int kBystanderRequests = 10;
    int answered = 0;
    for (int i = 0; i < kBystanderRequests; ++i) {
        ASSERT_TRUE(serverHoldsAtLeast(capacity)) << i;
        const RawHttpResult result = client().exchange(pingClosing());
        answered += result.status() == 200 && result.body() == "pong" ? 1 : 0;
    }
    EXPECT_EQ(answered, kBystanderRequests);

    std::vector<std::unique_ptr<RawHttpConnection>> browser;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(serverHoldsAtLeast(capacity));
        browser.push_back(connect("127.0.0.200"));
    }
    for (int round = 0; round < 2; ++round) {
        for (const auto& connection : browser) {
            ASSERT_TRUE(connection->send(kPing)) << round;
        }
        for (const auto& connection : browser) {
            const RawHttpResult result = connection->readResponse();
            EXPECT_EQ(result.status(), 200) << round;
            EXPECT_EQ(result.body(), "pong") << round;
        }
    }

    ASSERT_TRUE(serverHoldsAtLeast(capacity));
    const QByteArray slowHead = pingClosing();
    QList<QByteArray> pieces;
    constexpr int kPieces = 6;
    for (int i = 0; i < kPieces; ++i) {
        pieces.append(
            slowHead.mid(i * slowHead.size() / kPieces,
                         (i + 1) * slowHead.size() / kPieces - i * slowHead.size() / kPieces));
    }
    const RawHttpResult slow =
        client().exchange(pieces, milliseconds(600), false, seconds(20));  // 3 s of head
    EXPECT_EQ(slow.status(), 200) << slow.response.left(200).constData();
    EXPECT_EQ(slow.body(), "pong");
    // The hosts were served as well, and held no more than the server's slots.
    EXPECT_LE(hostile.open(), capacity);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, D2DServerManyHostsTest,
    ::testing::Values(HoldingCase{"RestingOnKeepAlive", ManyAddressClients::Behaviour::Resting,
                                  kPing, seconds(20)},
                      // Never resting as long as the grace: no connection ever outwaits it.
                      HoldingCase{"RestingWithinTheGrace", ManyAddressClients::Behaviour::Resting,
                                  kPing, seconds(3)},
                      HoldingCase{
                          "SlowHeadsThatReconnect", ManyAddressClients::Behaviour::SlowHead,
                          "GET /?D2D=1&action=ping HTTP/1.1\r\nX-Slow: " + QByteArray(100000, 'a'),
                          milliseconds(200)}),
    [](const ::testing::TestParamInfo<HoldingCase>& info) { return std::string(info.param.name); });

// ---- Requests under way keep their slots -------------------------------------------------------

// The upload of a picture from `deviceID`, cut where a test likes.
struct TricklingUpload {
    QByteArray request;
    qsizetype sent = 0;
    std::unique_ptr<RawHttpConnection> connection;
};

TricklingUpload beginUpload(std::unique_ptr<RawHttpConnection> connection,
                            const QByteArray& deviceID, const QByteArray& picID, qsizetype bytes,
                            qsizetype firstPart) {
    TricklingUpload upload{peerPostOf(deviceID, picID, jpegOfSize(bytes)), 0,
                           std::move(connection)};
    upload.sent = upload.request.indexOf("\r\n\r\n") + 4 + firstPart;
    EXPECT_TRUE(upload.connection->send(upload.request.left(upload.sent)));
    return upload;
}

// Two uploads of one host trickle in while two other hosts rest on a connection each; a fourth
// host connects to the full server. It takes a resting host's slot, never an upload's: both
// uploads end 200 with their files kept.
TEST_F(D2DServerHostileClientsTest, AnUploadUnderWayIsNeverTakenForANewcomer) {
    D2DServerLimits limits = productLimits();
    limits.clients.maxConnections = 4;
    limits.bodyPaceWindow = milliseconds(0);  // no pace here: the trickle is as slow as it likes
    restartWith(limits);
    std::vector<TricklingUpload> uploads;
    for (const QByteArray& picID : {QByteArray("1"), QByteArray("2")}) {
        uploads.push_back(beginUpload(connect("127.0.0.2"), "uploader", picID, 40000, 1000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.picturesBegun == 2; }, kWaitMs));
    std::vector<std::unique_ptr<RawHttpConnection>> resting;
    for (const char* host : {"127.0.0.3", "127.0.0.4"}) {
        resting.push_back(connect(host));
        ASSERT_TRUE(resting.back()->send(kPing));
        ASSERT_EQ(resting.back()->readResponse().status(), 200);
    }
    // A piece more of each upload: they are under way, not waiting for a head.
    for (TricklingUpload& upload : uploads) {
        ASSERT_TRUE(upload.connection->send(upload.request.mid(upload.sent, 1000)));
        upload.sent += 1000;
    }
    const auto newcomer = connect("127.0.0.5");
    ASSERT_TRUE(newcomer->send(kPing));
    EXPECT_EQ(newcomer->readResponse().status(), 200);
    const auto restingClosed = [&] {
        int closed = 0;
        for (const auto& connection : resting) {
            closed += connection->waitUntilClosed(milliseconds(0)) ? 1 : 0;
        }
        return closed;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return restingClosed() >= 1; }, kWaitMs));
    EXPECT_EQ(restingClosed(), 1);
    for (TricklingUpload& upload : uploads) {
        ASSERT_TRUE(upload.connection->send(upload.request.mid(upload.sent)));
    }
    for (TricklingUpload& upload : uploads) {
        const RawHttpResult result = upload.connection->readResponse();
        EXPECT_EQ(result.status(), 200) << result.response.left(200).constData();
    }
    EXPECT_EQ(delegate.picturesKept, 2);
    EXPECT_EQ(uploadedFiles(), (QStringList{QStringLiteral("uploader/P00000001.jpg"),
                                            QStringLiteral("uploader/P00000002.jpg")}));
}

// ---- Bodies that stall ----------------------------------------------------------------------

// Four hosts send nearly all of a picture of their whole share fast and then stall; a fifth sends
// a part fast and then trickles a byte at a time. Together they hold the picture budget, and a
// real picture is refused; each is cut within the pace window of its stall, however long its body
// announced itself, and the real picture is then kept.
TEST_F(D2DServerHostileClientsTest, BodiesThatStallAfterAFastStartAreCutWithinThePaceWindow) {
    constexpr qint64 kShare = qint64(1) << 20;
    server->stop();
    server->setUploadBudget(4 * kShare);
    D2DServerLimits limits = productLimits();
    limits.uploadSharePerAddress = kShare;
    limits.bodyPaceWindow = seconds(2);
    restartWith(limits);
    struct Holder {
        const char* address;
        qsizetype fastPart;  // body bytes sent at once
        bool trickles;
    };
    const Holder holders[] = {{"127.0.0.2", 900 << 10, false},
                              {"127.0.0.3", 900 << 10, false},
                              {"127.0.0.4", 900 << 10, false},
                              {"127.0.0.5", 900 << 10, false},
                              {"127.0.0.6", 300 << 10, true}};
    // Each announces its whole share (the old deadline for such a body was 10 s plus 32 s); once
    // all are under way, each sends its fast part.
    std::vector<TricklingUpload> uploads;
    for (const Holder& holder : holders) {
        const QByteArray picID = QByteArray(holder.address).mid(8);
        uploads.push_back(
            beginUpload(connect(holder.address), "holder", picID, kShare - 1000, 1000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.picturesBegun == 5; }, kWaitMs));
    for (size_t i = 0; i < uploads.size(); ++i) {
        TricklingUpload& upload = uploads[i];
        ASSERT_TRUE(upload.connection->send(upload.request.mid(upload.sent, holders[i].fastPart)));
        upload.sent += holders[i].fastPart;
    }
    // Once what they sent fast has arrived, the budget is held: a picture's head finds no room.
    // (Only heads ask: a body sent before would be kept while there still is room.)
    const QByteArray real = peerPostOf("bystander", "1", jpegOfSize(500 << 10));
    const QByteArray realHead = real.left(real.indexOf("\r\n\r\n") + 4);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return client().exchange({realHead}, {}, false, milliseconds(200)).status() == 507; },
        kWaitMs));

    // The trickle goes on, a byte every 200 ms, for as long as its connection lasts; the real
    // picture is sent again until it is kept, within far less than the 42 s the stalled bodies'
    // length would have allowed them at the minimum rate.
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + seconds(20);
    while (status != 200 && std::chrono::steady_clock::now() < giveUp) {
        TricklingUpload& trickle = uploads.back();
        if (!trickle.connection->waitUntilClosed(milliseconds(0))) {
            static_cast<void>(trickle.connection->send(trickle.request.mid(trickle.sent++, 1)));
        }
        status = client().exchange(real).status();
        QTest::qWait(200);
    }
    EXPECT_EQ(status, 200);
    for (TricklingUpload& upload : uploads) {
        EXPECT_TRUE(upload.connection->waitUntilClosed(seconds(10)));
    }
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("bystander/P00000001.jpg")});
}

// ---- Uploads on a small disk ----------------------------------------------------------------

// A small disk stands in for the real one: its free space is its capacity less what the files of
// D2D_Files hold (an upload under way writes to a file without a name until it is kept).
class SmallDisk {
public:
    explicit SmallDisk(qint64 room) : m_capacity(used() + room) {}
    qint64 free() const { return m_capacity - used(); }
    // Another program takes `bytes` of it.
    void fill(qint64 bytes) { m_capacity -= bytes; }

private:
    static qint64 used() {
        qint64 bytes = 0;
        QDirIterator it(D2DFileService::rootPath(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            bytes += QFileInfo(it.next()).size();
        }
        return bytes;
    }

    std::atomic<qint64> m_capacity;
};

class D2DServerSmallDiskTest : public D2DServerHostileClientsTest {
protected:
    static constexpr qint64 kFloor = qint64(1) << 20;
    static constexpr qsizetype kPicture = 300 << 10;

    // Restarts the server on a disk with `room` bytes above the floor.
    void startOnSmallDisk(qint64 room) {
        disk = std::make_unique<SmallDisk>(kFloor + room);
        server->stop();
        server->setFreeDiskSpace([disk = disk.get()] { return disk->free(); });
        D2DServerLimits limits = productLimits();
        limits.minFreeDiskBytes = kFloor;
        restartWith(limits);
    }

    std::unique_ptr<SmallDisk> disk;
};

// Six hosts send a picture each, all under way at once, onto a disk with room for two and a half
// above its floor: two are kept, the other four are refused at their heads (nothing of them stays),
// and the disk keeps its floor.
TEST_F(D2DServerSmallDiskTest, UploadsUnderWayTogetherLeaveTheDiskItsFloor) {
    startOnSmallDisk(kPicture * 5 / 2 + 4096);
    std::vector<TricklingUpload> uploads;
    for (int i = 0; i < 6; ++i) {
        const QByteArray address = "127.0.0." + QByteArray::number(2 + i);
        uploads.push_back(beginUpload(connect(address.constData()), "sender-" + address.mid(8), "1",
                                      kPicture, 2000));
    }
    // Each upload is begun or refused before any of them sends the rest.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int refused = 0;
            for (const TricklingUpload& upload : uploads) {
                refused += upload.connection->waitUntilClosed(milliseconds(0)) ? 1 : 0;
            }
            return delegate.picturesBegun + refused == 6;
        },
        kWaitMs));
    for (TricklingUpload& upload : uploads) {
        static_cast<void>(upload.connection->send(upload.request.mid(upload.sent)));
    }
    std::vector<int> statuses;
    for (TricklingUpload& upload : uploads) {
        statuses.push_back(upload.connection->readResponse().status());
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 2)
        << testing::PrintToString(statuses);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 507), 4);
    EXPECT_EQ(uploadedFiles().size(), 2) << uploadedFiles().join(' ').toStdString();
    EXPECT_GE(disk->free(), kFloor);
}

// An upload begun with room for it is stopped when another program fills the disk meanwhile:
// 507, nothing of it stays, and the disk keeps its floor.
TEST_F(D2DServerSmallDiskTest, AnUploadIsStoppedWhenTheDiskFillsUnderIt) {
    startOnSmallDisk(kPicture * 3 / 2);
    TricklingUpload upload =
        beginUpload(connect("127.0.0.2"), "sender", "1", kPicture, kPicture / 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.picturesBegun == 1; }, kWaitMs));
    disk->fill(kPicture);
    static_cast<void>(upload.connection->send(upload.request.mid(upload.sent)));
    EXPECT_EQ(upload.connection->readResponse().status(), 507);
    EXPECT_TRUE(QTest::qWaitFor([&] { return uploadedFiles().isEmpty(); }, kWaitMs))
        << uploadedFiles().join(' ').toStdString();
    EXPECT_GE(disk->free(), kFloor);
}

}  // namespace
