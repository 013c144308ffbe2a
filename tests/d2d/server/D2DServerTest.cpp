#include "d2d/server/D2DServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "d2d/server/D2DPeerRequests.h"
#include "d2d/server/D2DServerFixture.h"
#include "d2d/store/D2DFileService.h"
#include "platform/core/NotificationCenter.h"

using namespace d2drequests;
using testsupport::RawHttpClient;
using testsupport::RawHttpResult;

namespace {

// Records what the server tells its owner and answers device-link actions with "pong".
class RecordingDelegate : public D2DServerDelegate {
public:
    Response responseForGetRequestForConnection(const QVariantMap& parameters,
                                                const D2DConnectionInfo&) override {
        actions.append(parameters);
        return platform::HttpResponse::withData("pong", "text/plain");
    }
    std::optional<QString> appName() override { return QStringLiteral("Pelmora"); }
    UploadFiling fileUploadedAtPath(int albumID, const QString& path) override {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        uploads.append({albumID, file.readAll()});
        return UploadFiling::Filed;
    }
    void didRecievedImageFromFromConnection(const platform::HttpRequestHead& request,
                                            const D2DConnectionInfo&) override {
        pictures.append(request.header("PicID"));
    }
    void willRecieveImageFromFromConnection(const platform::HttpRequestHead&,
                                            const D2DConnectionInfo&) override {
        ++picturesBegun;
    }

    QList<QVariantMap> actions;
    QList<QPair<int, QByteArray>> uploads;
    QList<QByteArray> pictures;
    int picturesBegun = 0;
};

// Small, so a few uploads fill it.
constexpr qint64 kUploadBudget = qint64(1) << 20;

QByteArray peerHeaders(const QByteArray& picID) {
    return "Action: /post/image\r\nDeviceID: peer-1\r\nPicID: " + picID + "\r\n";
}

QByteArray peerPost(const QByteArray& content, const QByteArray& picID = "7") {
    return peerPostOf("peer-1", picID, content);
}

class D2DServerTest : public D2DServerFixture {
protected:
    void SetUp() override {
        D2DServerFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/outside")));
        writeFile(root + QStringLiteral("/hello.txt"), "hello");
        writeFile(home() + QStringLiteral("/outside/secret.txt"), "secret");
        ASSERT_TRUE(
            QFile::link(home() + QStringLiteral("/outside"), root + QStringLiteral("/link")));
        uploadBudget = kUploadBudget;
        startServer(&delegate, 400);
    }

    // Sends `request` again and again while it is refused for want of room (room given back by
    // another connection, or by files taken away, shows a moment later); its last status.
    int statusOnceThereIsRoom(const QByteArray& request) const {
        int status = 0;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                status = client().exchange(request).status();
                return status == 200;
            },
            10000));
        return status;
    }

    // Sends the first half of `request` and leaves the connection open.
    void sendHalf(QTcpSocket& socket, const QByteArray& request) const {
        socket.connectToHost(QHostAddress::LocalHost, quint16(server->port()));
        ASSERT_TRUE(socket.waitForConnected(10000));
        socket.write(request.left(request.size() / 2));
        ASSERT_TRUE(socket.waitForBytesWritten(10000));
    }

    // Limits under which no client is closed for idling while a test holds it.
    static D2DServerLimits patientLimits() {
        D2DServerLimits limits;
        limits.idleTimeout = std::chrono::seconds(60);
        return limits;
    }

    QByteArray authorizedGet(const QByteArray& target) const {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + authorization("GET", target) + "\r\n";
    }

    RecordingDelegate delegate;
};

// How the request reader bounds what a client sends, and how it answers what it refuses.
struct ReaderCase {
    const char* name;
    QByteArray request;
    int status;  // 0: closed without an answer
    bool closed;
};

QByteArray headerLines(int count) {
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        lines += "X-Filler-" + QByteArray::number(i) + ": x\r\n";
    }
    return lines;
}

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class D2DServerReaderTest : public D2DServerTest,
                            public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(D2DServerReaderTest, AnswersAsTheRulesSay) {
    const ReaderCase& c = GetParam();
    const RawHttpResult result = client().exchange({c.request}, {}, c.closed);
    ASSERT_TRUE(result.connected);
    EXPECT_EQ(result.status(), c.status) << result.response.left(200).constData();
    if (c.closed) {
        EXPECT_TRUE(result.closedByServer);
    }
    EXPECT_TRUE(uploadedFiles().isEmpty()) << uploadedFiles().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, D2DServerReaderTest,
    ::testing::Values(
        ReaderCase{"HundredHeaderLinesAreRead",
                   "GET /?D2D=1&action=ping HTTP/1.1\r\n" + headerLines(100) + "\r\n", 200, false},
        ReaderCase{"MoreHeaderLinesDropTheRequest",
                   "GET /?D2D=1&action=ping HTTP/1.1\r\n" + headerLines(101) + "\r\n", 0, true},
        ReaderCase{"HeaderLineAtTheLimitIsRead",
                   "GET /?D2D=1 HTTP/1.1\r\nX-Long: " + QByteArray(8190 - 8, 'a') + "\r\n\r\n", 200,
                   false},
        ReaderCase{"LongerHeaderLineIsRefused",
                   "GET /?D2D=1 HTTP/1.1\r\nX-Long: " + QByteArray(8190 - 7, 'a') + "\r\n\r\n", 400,
                   true},
        ReaderCase{"LongRequestLineIsRefused",
                   "GET /?D2D=1&x=" + QByteArray(9000, 'a') + " HTTP/1.1\r\n\r\n", 400, true},
        ReaderCase{"PostWithoutLengthIsRefused",
                   "POST /post/image HTTP/1.1\r\nAction: /post/image\r\nDeviceID: peer-1\r\n\r\n"
                   "--b\r\n",
                   400, true},
        ReaderCase{"GetWithABodyIsRefused", "GET /?D2D=1 HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
                   400, true},
        ReaderCase{"ChunkedBodyIsRefused",
                   "POST /post/image HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400,
                   true},
        ReaderCase{"UnknownMethodIsNotAllowed", "BREW /pot HTTP/1.1\r\n\r\n", 405, true},
        ReaderCase{"PutIsNotAllowed", "PUT /x HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", 405, true},
        ReaderCase{"GarbageIsRefused", "\x16\x03\x01\x02\xff junk\r\n\r\n", 400, true},
        ReaderCase{"OversizeBodyIsRefusedUnread",
                   "POST /post/image HTTP/1.1\r\nAction: /post/image\r\nDeviceID: peer-1\r\n"
                   "PicID: 1\r\nContent-Length: 67108865\r\n\r\n--b\r\n",
                   413, true},
        ReaderCase{"UnauthenticatedUploadIsRefusedUnwritten",
                   post("/album/photo/upload/3", multipartBody("JPEGDATA")), 401, true},
        ReaderCase{"RefusedUploadIsAnsweredBeforeItsBodyIsSent",
                   "POST /album/photo/upload/3 HTTP/1.1\r\nContent-Length: 9000000\r\n"
                   "Expect: 100-continue\r\n\r\n",
                   401, true},
        ReaderCase{"WrongPasswordIsRefused",
                   post("/album/photo/upload/3", multipartBody("JPEGDATA"),
                        "Authorization: Digest username=\"album\", realm=\"Pelmora\", "
                        "nonce=\"x\", uri=\"/album/photo/upload/3\", qop=auth, nc=1, "
                        "cnonce=\"c\", response=\"00\"\r\n"),
                   401, true},
        ReaderCase{"PeerUploadWithoutDeviceIDIsRefused",
                   post("/post/image", multipartBody("JPEGDATA"), "Action: /post/image\r\n"), 403,
                   true},
        ReaderCase{"PeerUploadWithTraversingDeviceIDIsRefused",
                   post("/post/image", multipartBody("JPEGDATA"),
                        "Action: /post/image\r\nDeviceID: ../..\r\nPicID: 1\r\n"),
                   403, true},
        ReaderCase{"PeerUploadIntoAReservedFolderIsRefused",
                   post("/post/image", multipartBody("JPEGDATA"),
                        "Action: /post/image\r\nDeviceID: WebRoot\r\nPicID: 1\r\n"),
                   403, true},
        ReaderCase{"WebAlbumPageNeedsTheCredential", "GET /hello.txt HTTP/1.1\r\n\r\n", 401,
                   false}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST_F(D2DServerTest, PeerActionReachesTheDelegateWithDecodedParameters) {
    const RawHttpResult result = client().exchange(
        "GET /?D2D=1&action=requestUserInfo&MessageText=a%20b%26c HTTP/1.1\r\n\r\n");
    EXPECT_EQ(result.status(), 200);
    EXPECT_EQ(result.body(), "pong");
    ASSERT_EQ(delegate.actions.size(), 1);
    EXPECT_EQ(delegate.actions[0].value(QStringLiteral("action")),
              QStringLiteral("requestUserInfo"));
    EXPECT_EQ(delegate.actions[0].value(QStringLiteral("MessageText")), QStringLiteral("a b&c"));
}

TEST_F(D2DServerTest, AuthenticatedPageIsServedAndKeepsTheConnection) {
    const RawHttpResult result = client().exchange(authorizedGet("/hello.txt"));
    EXPECT_EQ(result.status(), 200);
    EXPECT_EQ(result.body(), "hello");
    EXPECT_EQ(result.header("Connection"), "keep-alive");
}

// Every way of naming a file outside the document root, and a link that leads out of it.
TEST_F(D2DServerTest, NothingOutsideTheDocumentRootIsServedOrListed) {
    for (const QByteArray& target :
         {QByteArray("/../outside/secret.txt"), QByteArray("/%2e%2e/outside/secret.txt"),
          QByteArray("/%2E%2E%2Foutside%2Fsecret.txt"),
          QByteArray("/album/..%2f..%2foutside/secret.txt"), QByteArray("/link/secret.txt"),
          QByteArray("/link/"), QByteArray("/%2e%2e/"), QByteArray("/hello.txt%00.jpg")}) {
        const RawHttpResult result = client().exchange(authorizedGet(target));
        EXPECT_EQ(result.status(), 404) << target.constData();
        EXPECT_FALSE(result.body().contains("secret")) << target.constData();
    }
    const RawHttpResult listing = client().exchange(authorizedGet("/album/"));
    EXPECT_EQ(listing.status(), 200);
    const RawHttpResult top = client().exchange(authorizedGet("/%2e/"));
    EXPECT_EQ(top.status(), 200);
    EXPECT_TRUE(top.body().contains("hello.txt"));
    EXPECT_FALSE(top.body().contains("link")) << top.body().constData();
    EXPECT_TRUE(top.body().contains("<form action=\"\" method=\"post\""));
}

// A folder beside the root whose name begins with the root's own name is outside all the same,
// however the way there is spelled, and a link into it is neither followed nor listed.
TEST_F(D2DServerTest, FolderBesideTheRootSharingItsNameIsNeverServedOrListed) {
    const QString sibling = root + QStringLiteral("x");
    ASSERT_TRUE(QDir().mkpath(sibling + QStringLiteral("/inner")));
    writeFile(sibling + QStringLiteral("/file.txt"), "sibling");
    ASSERT_TRUE(QFile::link(sibling, root + QStringLiteral("/next")));
    for (const QByteArray& target : {
             QByteArray("/../rootx/file.txt"),
             QByteArray("/../rootx/"),
             QByteArray("/../rootx"),
             QByteArray("/../rootx/inner/"),
             QByteArray("/album/../../rootx/file.txt"),
             QByteArray("/%2e%2e/rootx/file.txt"),
             QByteArray("/%2e%2e%2frootx%2ffile.txt"),
             QByteArray("/%2E%2E%2Frootx%2F"),
             QByteArray("/..%2frootx/file.txt"),
             QByteArray("/%252e%252e%252frootx%252ffile.txt"),
             QByteArray("/%252e%252e/rootx/file.txt"),
             QByteArray("/%252e%252e%252frootx%252f"),
             QByteArray("/next/file.txt"),
             QByteArray("/next/"),
             QByteArray("/next"),
         }) {
        const RawHttpResult result = client().exchange(authorizedGet(target));
        EXPECT_EQ(result.status(), 404) << target.constData();
        EXPECT_FALSE(result.body().contains("sibling")) << target.constData();
        EXPECT_FALSE(result.body().contains("file.txt")) << target.constData();
        EXPECT_FALSE(result.body().contains("inner")) << target.constData();
    }
    const RawHttpResult top = client().exchange(authorizedGet("/"));
    EXPECT_EQ(top.status(), 200);
    EXPECT_TRUE(top.body().contains("hello.txt"));
    EXPECT_FALSE(top.body().contains("next")) << top.body().constData();
}

// Every link of a directory page leads back to its own entry, whatever the entry's name.
TEST_F(D2DServerTest, DirectoryPageLinksLeadToTheirFiles) {
    const QStringList names{QStringLiteral("a=b.png"),      QStringLiteral("100%3.txt"),
                            QStringLiteral("%41.txt"),      QStringLiteral("r&d <1>.txt"),
                            QStringLiteral("\"q\" ?#.txt"), QStringLiteral("\u00e9t\u00e9.txt")};
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/odd")));
    for (const QString& name : names) {
        writeFile(root + QStringLiteral("/odd/") + name, name.toUtf8());
    }
    const RawHttpResult listing = client().exchange(authorizedGet("/odd/"));
    ASSERT_EQ(listing.status(), 200);
    const QRegularExpression anchor(QStringLiteral("<a href=\"([^\".]+[^\"]*)\">"));
    QList<QByteArray> served;
    for (auto match = anchor.globalMatch(QString::fromUtf8(listing.body())); match.hasNext();) {
        const QByteArray link = match.next().captured(1).toUtf8();
        const RawHttpResult file = client().exchange(authorizedGet("/odd/" + link));
        EXPECT_EQ(file.status(), 200) << link.constData();
        served.append(file.body());
    }
    QList<QByteArray> expected;
    for (const QString& name : names) {
        expected.append(name.toUtf8());
    }
    std::sort(served.begin(), served.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(served, expected);
}

// A file past what is kept in memory goes out whole, and the connection goes on after it.
TEST_F(D2DServerTest, LargeFileIsSentWholeAndTheConnectionGoesOn) {
    QByteArray large(5 * 1000 * 1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i) {
        large[i] = char((i * 2654435761u) >> 24);
    }
    writeFile(root + QStringLiteral("/large.bin"), large);
    const RawHttpResult result =
        client().exchange({authorizedGet("/large.bin") + authorizedGet("/hello.txt")}, {}, true);
    EXPECT_EQ(result.status(), 200);
    EXPECT_TRUE(result.body() == large);
    const QByteArray second =
        result.response.mid(result.response.indexOf("\r\n\r\n") + 4 + large.size());
    EXPECT_TRUE(second.startsWith("HTTP/1.1 200")) << second.left(100).constData();
    EXPECT_TRUE(second.endsWith("\r\n\r\nhello")) << second.right(100).constData();
}

TEST_F(D2DServerTest, StalledClientIsClosed) {
    const RawHttpResult result =
        client().exchange({"GET /?D2D=1 HTTP/1.1\r\nHost:"}, {}, true, std::chrono::seconds(5));
    EXPECT_TRUE(result.closedByServer);
    EXPECT_EQ(result.status(), 0);
}

TEST_F(D2DServerTest, AuthenticatedUploadReachesTheDelegateAndRedirectsWithTheAlbum) {
    const QByteArray content = "\xff\xd8JPEG\r\n--almost-a-boundary\r\n\xff\xd9";
    const QByteArray body = multipartBody(content);
    const RawHttpResult result = client().exchange(
        post("/album/photo/upload/12", body, authorization("POST", "/album/photo/upload/12")));
    EXPECT_EQ(result.status(), 302);
    EXPECT_EQ(result.header("Location"), "/album/ye_mian/photo.html?aid=12");
    ASSERT_EQ(delegate.uploads.size(), 1);
    EXPECT_EQ(delegate.uploads[0].first, 12);
    EXPECT_EQ(delegate.uploads[0].second, content);
    EXPECT_TRUE(uploadedFiles().isEmpty());  // the upload's own file is gone after filing
}

TEST_F(D2DServerTest, AuthenticatedPostElsewhereIsForbidden) {
    const RawHttpResult result =
        client().exchange({post("/", multipartBody("x"), authorization("POST", "/"))}, {}, true);
    EXPECT_EQ(result.status(), 403);
    EXPECT_TRUE(delegate.uploads.isEmpty());
    EXPECT_TRUE(uploadedFiles().isEmpty());
}

// The closing delimiter arrives cut at every position: the stored picture still ends exactly at
// the part's last byte.
TEST_F(D2DServerTest, PeerPictureEndsAtItsLastByteWhereverTheDelimiterIsCut) {
    // Nothing here is about idle clients: a connection waiting for its answer on a busy machine
    // must not be closed as idle.
    startServer(&delegate, 60000);
    const QByteArray content = jpegOfSize(5000) + "\r\n-";
    const QByteArray request = peerPost(content, "7");
    const qsizetype delimiter = request.lastIndexOf("\r\n--" + kBoundary);
    const QString stored = D2DFileService::rootPath() + QStringLiteral("/tmp/peer-1/P00000007.jpg");
    for (qsizetype cut = delimiter - 1; cut < request.size(); cut += 3) {
        QFile::remove(stored);
        // Each cut on a connection of its own, once the server let go of the one before: a
        // client holds only so many connections at a time.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 0; }, 60000))
            << "cut at " << cut;
        const RawHttpResult result =
            client().exchange({request.left(cut), request.mid(cut)}, std::chrono::milliseconds(30),
                              false, std::chrono::seconds(60));
        ASSERT_EQ(result.status(), 200) << "cut at " << cut;
        EXPECT_EQ(result.body(), "{\"status\":\"1\"}");
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "cut at " << cut;
        EXPECT_EQ(file.readAll(), content) << "cut at " << cut;
    }
    EXPECT_FALSE(delegate.pictures.isEmpty());
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("peer-1/P00000007.jpg")});
}

TEST_F(D2DServerTest, TruncatedUploadLeavesNoFile) {
    const QByteArray request = peerPost(jpegOfSize(5000), "8");
    const RawHttpResult result =
        client().exchange({request.left(request.size() - 20)}, {}, true, std::chrono::seconds(5));
    EXPECT_TRUE(result.closedByServer);
    EXPECT_TRUE(uploadedFiles().isEmpty());
    EXPECT_TRUE(delegate.pictures.isEmpty());
}

// What the open picture route refuses: each refusal closes the connection, and nothing of the
// upload stays on disk or reaches the delegate.
struct UploadRefusalCase {
    const char* name;
    QByteArray request;  // may stop short of the body it declares: refused before that ends
    int status;
};

void PrintTo(const UploadRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// The head of a peer's upload declaring `length` bytes of body, and the body's first bytes.
QByteArray peerPostStart(qint64 length, const QByteArray& bodyStart,
                         const QByteArray& picID = "7") {
    return postHead("/post/image", length, peerHeaders(picID)) + bodyStart;
}

class D2DServerUploadRefusalTest : public D2DServerTest,
                                   public ::testing::WithParamInterface<UploadRefusalCase> {};

TEST_P(D2DServerUploadRefusalTest, IsAnsweredAndLeavesNothing) {
    const UploadRefusalCase& c = GetParam();
    const RawHttpResult result = client().exchange({c.request}, {}, true);
    EXPECT_EQ(result.status(), c.status) << result.response.left(200).constData();
    EXPECT_TRUE(result.closedByServer);
    EXPECT_TRUE(uploadedFiles().isEmpty()) << uploadedFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(delegate.pictures.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    OpenRoute, D2DServerUploadRefusalTest,
    ::testing::Values(
        UploadRefusalCase{"EmptyPicture", peerPost(""), 400},
        UploadRefusalCase{"PictureIDThatIsNoNumber", peerPost(jpegOfSize(900), "seven"), 400},
        UploadRefusalCase{"PictureIDWithTrailingText", peerPost(jpegOfSize(900), "7.jpg"), 400},
        UploadRefusalCase{"SignedPictureID", peerPost(jpegOfSize(900), "-7"), 400},
        UploadRefusalCase{"PictureIDZero", peerPost(jpegOfSize(900), "0"), 400},
        UploadRefusalCase{"PictureIDPastTheIntegerRange", peerPost(jpegOfSize(900), "2147483648"),
                          400},
        UploadRefusalCase{"PictureIDThatWrapsAround",
                          peerPost(jpegOfSize(900), "18446744073709551623"), 400},
        UploadRefusalCase{"MissingPictureID",
                          post("/post/image", multipartBody(jpegOfSize(900)),
                               "Action: /post/image\r\nDeviceID: peer-1\r\n"),
                          400},
        UploadRefusalCase{"BadPictureIDBeforeTheBodyIsSent", peerPostStart(500000, {}, "x"), 400},
        UploadRefusalCase{"Text", peerPost("just some text"), 415},
        UploadRefusalCase{"Png", peerPost(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), 415},
        UploadRefusalCase{"JpegWithoutAFrame", peerPost(QByteArray("\xFF\xD8\xFF\xD9", 4)), 415},
        UploadRefusalCase{"JpegOfMoreThanSixtyFourMegapixels", peerPost(jpegClaiming({8193, 8192})),
                          415},
        UploadRefusalCase{"NoJpegBeforeTheBodyIsWhole",
                          peerPostStart(500000, partHead() + "GIF89a" + QByteArray(1000, 'g')),
                          415},
        UploadRefusalCase{"BodyBeyondTheBudgetBeforeItIsSent", peerPostStart(kUploadBudget + 1, {}),
                          507}),
    [](const ::testing::TestParamInfo<UploadRefusalCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(D2DServerTest, PicturesAtTheLimitsAreKept) {
    struct Case {
        QSize size;
        QByteArray picID;
        QString stored;
    };
    for (const Case& c : {Case{{8192, 8192}, "2147483647", QStringLiteral("P2147483647.jpg")},
                          Case{{1, 1}, "1", QStringLiteral("P00000001.jpg")}}) {
        const QByteArray picture = jpegClaiming(c.size);
        const RawHttpResult result = client().exchange(peerPost(picture, c.picID));
        EXPECT_EQ(result.status(), 200) << c.picID.constData();
        QFile file(D2DFileService::rootPath() + QStringLiteral("/tmp/peer-1/") + c.stored);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.picID.constData();
        EXPECT_EQ(file.readAll(), picture);
    }
}

// The budget bounds what waits in the upload folder; once the manager takes pictures away (it
// moves accepted ones out and deletes the rest), there is room again.
TEST_F(D2DServerTest, FullUploadBudgetRefusesUntilPicturesAreTakenAway) {
    const QByteArray request = peerPost(jpegOfSize(kUploadBudget * 6 / 10), "2");
    ASSERT_EQ(client().exchange(peerPost(jpegOfSize(kUploadBudget * 6 / 10), "1")).status(), 200);
    const RawHttpResult full = client().exchange(
        {peerPostStart(request.size() - request.indexOf("\r\n\r\n") - 4, {})}, {}, true);
    EXPECT_EQ(full.status(), 507);
    EXPECT_TRUE(full.closedByServer);
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("peer-1/P00000001.jpg")});

    ASSERT_TRUE(
        QFile::remove(D2DFileService::rootPath() + QStringLiteral("/tmp/peer-1/P00000001.jpg")));
    EXPECT_EQ(statusOnceThereIsRoom(request), 200);
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("peer-1/P00000002.jpg")});
}

// An upload cut off midway by its client: its partial file goes, and the room it held in the budget
// is given back.
TEST_F(D2DServerTest, UploadCutOffByItsClientLeavesNoFileAndGivesItsRoomBack) {
    const QByteArray request = peerPost(jpegOfSize(kUploadBudget * 8 / 10), "3");
    QTcpSocket socket;
    sendHalf(socket, request);
    ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.picturesBegun == 1; }, 10000));
    socket.abort();
    EXPECT_EQ(statusOnceThereIsRoom(request), 200);
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("peer-1/P00000003.jpg")});
}

TEST_F(D2DServerTest, UploadUnderWayWhenTheServerStopsLeavesNoFile) {
    QTcpSocket socket;
    sendHalf(socket, peerPost(jpegOfSize(kUploadBudget * 8 / 10), "3"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.picturesBegun == 1; }, 10000));
    server->stop();
    EXPECT_TRUE(uploadedFiles().isEmpty());
}

TEST_F(D2DServerTest, UploadAddressWithoutABodyRedirectsWithTheIntegerAlbumOnly) {
    const RawHttpResult good = client().exchange(authorizedGet("/album/photo/upload/5"));
    EXPECT_EQ(good.status(), 302);
    EXPECT_EQ(good.header("Location"), "/album/ye_mian/photo.html?aid=5");
    const RawHttpResult bad =
        client().exchange(authorizedGet("/album/photo/upload/5%0d%0aSet-Cookie:x"));
    EXPECT_EQ(bad.status(), 404);
    EXPECT_TRUE(bad.header("Location").isEmpty());
}

// A state-changing request of the web album must come from the album's own pages.
struct UploadOriginCase {
    const char* name;
    QByteArray headers;
    int status;
};

void PrintTo(const UploadOriginCase& c, std::ostream* os) {
    *os << c.name;
}

class D2DServerUploadOriginTest : public D2DServerTest,
                                  public ::testing::WithParamInterface<UploadOriginCase> {};

TEST_P(D2DServerUploadOriginTest, OnlyTheAlbumsOwnPagesMayUpload) {
    const QByteArray target = "/album/photo/upload/12";
    const RawHttpResult result =
        client().exchange(post(target, multipartBody("\xff\xd8JPEG\xff\xd9"),
                               authorization("POST", target) + GetParam().headers));
    EXPECT_EQ(result.status(), GetParam().status) << result.response.left(200).constData();
    EXPECT_EQ(delegate.uploads.size(), GetParam().status == 302 ? 1 : 0);
    EXPECT_TRUE(uploadedFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Origins, D2DServerUploadOriginTest,
    ::testing::Values(
        UploadOriginCase{"NeitherOriginNorReferer", {}, 302},
        UploadOriginCase{"OwnOrigin", "Origin: http://x\r\n", 302},
        UploadOriginCase{"OwnReferer", "Referer: http://x/album/ye_mian/photo.html?aid=12\r\n",
                         302},
        UploadOriginCase{"OwnOriginAndReferer",
                         "Origin: http://x\r\nReferer: http://x/album/album.html\r\n", 302},
        UploadOriginCase{"ForeignOrigin", "Origin: http://evil.example\r\n", 403},
        UploadOriginCase{"ForeignPortOfTheSameHost", "Origin: http://x:8080\r\n", 403},
        UploadOriginCase{"OpaqueOrigin", "Origin: null\r\n", 403},
        UploadOriginCase{"ForeignReferer", "Referer: http://evil.example/x?u=http://x/\r\n", 403},
        UploadOriginCase{"OwnOriginForeignReferer",
                         "Origin: http://x\r\nReferer: http://evil.example/\r\n", 403},
        UploadOriginCase{"HostAsUserInfoOfAForeignOrigin", "Origin: http://x@evil.example\r\n",
                         403}),
    [](const ::testing::TestParamInfo<UploadOriginCase>& info) {
        return std::string(info.param.name);
    });

// A hostile peer trickles a picture's body a byte at a time, each byte in time for the idle
// timer: the body's pace ends it.
TEST_F(D2DServerTest, ASlowBodyIsCutOffHoweverSteadilyItTrickles) {
    server->stop();
    D2DServerLimits limits;
    limits.idleTimeout = std::chrono::seconds(60);  // never the idle timer here
    limits.bodyPaceWindow = std::chrono::milliseconds(500);
    limits.minBodyBytesPerSecond = 100000;
    server->setLimits(limits);
    ASSERT_TRUE(server->start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server->port()));
    ASSERT_TRUE(socket.waitForConnected(10000));
    const QByteArray start = partHead() + jpegClaiming({40, 30});
    socket.write(peerPostStart(start.size() + 4000, start));
    constexpr int kTrickle = 300;  // 30 s at 100 ms a byte: far past the pace's window
    int sent = 0;
    while (sent < kTrickle && socket.state() == QAbstractSocket::ConnectedState) {
        socket.write("p");
        socket.waitForBytesWritten(1000);
        ++sent;
        // The server's main thread (accepting, answering) runs meanwhile.
        static_cast<void>(QTest::qWaitFor(
            [&] { return socket.state() != QAbstractSocket::ConnectedState; }, 100));
    }
    EXPECT_LT(sent, kTrickle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return uploadedFiles().isEmpty(); }, 10000));
}

// Uploads need no password: however many a peer opens, they hold only a share of the
// connections and everyone else is still answered.
TEST_F(D2DServerTest, PeerUploadsHoldOnlyAShareOfTheConnections) {
    server->stop();
    D2DServerLimits limits;
    limits.idleTimeout = std::chrono::seconds(60);
    limits.clients.maxConnections = 8;
    limits.clients.maxPerAddress = 8;
    limits.clients.maxUnauthenticatedPerAddress = 8;
    server->setLimits(limits);
    ASSERT_TRUE(server->start());
    std::vector<std::unique_ptr<QTcpSocket>> uploads;
    for (int i = 0; i < limits.clients.maxConnections; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(server->port()));
        ASSERT_TRUE(socket->waitForConnected(10000));
        socket->write(
            peerPostStart(100000, partHead() + jpegClaiming({40, 30}), QByteArray::number(i + 1)));
        socket->waitForBytesWritten(10000);
        uploads.push_back(std::move(socket));
    }
    // The uploads beyond the share are answered and closed; their clients let go.
    const auto answered = [&] {
        return std::count_if(uploads.begin(), uploads.end(), [](const auto& socket) {
            return socket->bytesAvailable() > 0 ||
                   socket->state() != QAbstractSocket::ConnectedState;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered() >= 4; }, 10000));
    for (auto& socket : uploads) {
        if (socket->bytesAvailable() > 0) {
            EXPECT_TRUE(socket->readAll().startsWith("HTTP/1.1 503"));
            socket->abort();
        }
    }
    const RawHttpResult other =
        client().exchange("GET /?D2D=1&action=x HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(other.status(), 200);
    EXPECT_EQ(other.body(), "pong");
}

// Accepted pictures leave the upload folder and its budget: the disk's free space bounds them.
TEST_F(D2DServerTest, APictureThatWouldTakeTheDiskUnderItsFloorIsRefused) {
    const qint64 free = QStorageInfo(D2DFileService::rootPath()).bytesAvailable();
    ASSERT_GT(free, 0);
    struct Case {
        qint64 floor;
        int status;
    };
    for (const Case& c : {Case{free + (qint64(1) << 40), 507}, Case{0, 200}}) {
        server->stop();
        D2DServerLimits limits = server->limits();
        limits.minFreeDiskBytes = c.floor;
        server->setLimits(limits);
        ASSERT_TRUE(server->start());
        const RawHttpResult result = client().exchange({peerPost(jpegOfSize(5000), "9")}, {}, true);
        EXPECT_EQ(result.status(), c.status) << c.floor;
        EXPECT_EQ(uploadedFiles().size(), c.status == 200 ? 1 : 0);
    }
}

// The floor counts the picture about to be written: one that would take the disk under it is
// refused, though the disk has more free than the floor now.
TEST_F(D2DServerTest, TheFreeSpaceFloorCountsThePictureAboutToBeWritten) {
    constexpr qint64 kLength = qint64(48) << 20;
    server->stop();
    server->setUploadBudget(qint64(256) << 20);  // the budget holds it: only the disk refuses
    D2DServerLimits limits = server->limits();
    const qint64 free = QStorageInfo(D2DFileService::rootPath()).bytesAvailable();
    ASSERT_GT(free, kLength);
    limits.minFreeDiskBytes = free - kLength / 2;
    restartWith(limits);
    const RawHttpResult result =
        client().exchange({peerPostStart(kLength, partHead() + jpegClaiming({40, 30}))}, {}, true);
    EXPECT_EQ(result.status(), 507) << result.response.left(200).constData();
    EXPECT_TRUE(result.closedByServer);
    EXPECT_TRUE(uploadedFiles().isEmpty()) << uploadedFiles().join(' ').toStdString();
}

// A body is held to its pace only: one sent steadily at five times the minimum rate for three times
// the pace's window is kept.
TEST_F(D2DServerTest, ABodySentSteadilyForSeveralPaceWindowsIsKept) {
    D2DServerLimits limits = patientLimits();
    limits.bodyPaceWindow = std::chrono::seconds(2);
    limits.minBodyBytesPerSecond = 1000;  // 60 kB below in 6 s: 10 kB a second
    restartWith(limits);
    const QByteArray request = peerPost(jpegOfSize(60000), "5");
    const qsizetype bodyStart = request.indexOf("\r\n\r\n") + 4;
    // The head, then the body in pieces 100 ms apart: at least 6 s, three windows.
    constexpr qsizetype kPieces = 60;
    const qsizetype piece = (request.size() - bodyStart + kPieces - 1) / kPieces;
    QList<QByteArray> pieces{request.left(bodyStart)};
    for (qsizetype at = bodyStart; at < request.size(); at += piece) {
        pieces.append(request.mid(at, piece));
    }
    const RawHttpResult result =
        client().exchange(pieces, std::chrono::milliseconds(100), false, std::chrono::seconds(60));
    EXPECT_EQ(result.status(), 200) << result.response.left(200).constData();
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("peer-1/P00000005.jpg")});
}

// Where the pace cuts, with the product's minimum rate of 32 KiB a second: pictures sent at the
// same time, 8 KiB a piece, each piece at its set time from the head on. One at exactly the rate
// (every 250 ms), its pieces falling wherever they fall against the pace's quarters, is kept,
// however many windows it takes; one a fifth under it (every 320 ms) is cut once it has fallen a
// window behind, before it is whole.
TEST_F(D2DServerTest, ABodyAtTheMinimumRateIsKeptAndOneUnderItIsCut) {
    struct Row {
        const char* address;
        QByteArray picID;
        std::chrono::milliseconds every;
        bool kept;
    };
    const Row rows[] = {{"127.0.0.2", "1", std::chrono::milliseconds(250), true},
                        {"127.0.0.3", "2", std::chrono::milliseconds(320), false}};
    D2DServerLimits limits = patientLimits();
    limits.bodyPaceWindow = std::chrono::seconds(2);
    ASSERT_EQ(limits.minBodyBytesPerSecond, 32768);
    restartWith(limits);
    constexpr qsizetype kPiece = 8 << 10;
    constexpr int kPieces = 44;  // 11 s at the rate: five and a half windows
    const QByteArray content(jpegOfSize(kPieces * kPiece - multipartBody({}).size()));
    struct Upload {
        QByteArray request;
        qsizetype bodyStart = 0;
        int sent = 0;  // pieces
        bool cut = false;
        std::unique_ptr<testsupport::RawHttpConnection> connection;
    };
    std::vector<Upload> uploads;
    for (const Row& row : rows) {
        Upload upload;
        upload.request = peerPost(content, row.picID);
        upload.bodyStart = upload.request.indexOf("\r\n\r\n") + 4;
        ASSERT_EQ(upload.request.size() - upload.bodyStart, kPieces * kPiece);
        upload.connection = connect(row.address);
        uploads.push_back(std::move(upload));
    }
    const auto start = std::chrono::steady_clock::now();
    for (Upload& upload : uploads) {
        ASSERT_TRUE(upload.connection->send(upload.request.left(upload.bodyStart)));
    }
    bool under = true;
    while (under) {
        under = false;
        auto next = std::chrono::steady_clock::time_point::max();
        for (size_t i = 0; i < uploads.size(); ++i) {
            Upload& upload = uploads[i];
            if (upload.cut || upload.sent == kPieces) {
                continue;
            }
            const auto due = start + rows[i].every * upload.sent;
            if (std::chrono::steady_clock::now() >= due) {
                upload.cut = !upload.connection->send(
                    upload.request.mid(upload.bodyStart + upload.sent * kPiece, kPiece));
                upload.cut =
                    upload.cut || upload.connection->waitUntilClosed(std::chrono::milliseconds(0));
                upload.sent += upload.cut ? 0 : 1;
            }
            under = under || (!upload.cut && upload.sent < kPieces);
            next = std::min(next, start + rows[i].every * upload.sent);
        }
        if (under) {
            QTest::qWait(
                int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            next - std::chrono::steady_clock::now())
                                            .count())));
        }
    }
    for (size_t i = 0; i < uploads.size(); ++i) {
        Upload& upload = uploads[i];
        if (rows[i].kept) {
            const RawHttpResult result = upload.connection->readResponse();
            EXPECT_EQ(result.status(), 200) << rows[i].every.count();
            EXPECT_EQ(upload.sent, kPieces) << rows[i].every.count();
        } else {
            EXPECT_TRUE(upload.cut) << rows[i].every.count();
            EXPECT_LT(upload.sent, kPieces) << rows[i].every.count();
            EXPECT_TRUE(upload.connection->received().isEmpty());
        }
    }
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("peer-1/P00000001.jpg")});
}

// A keep-alive connection that sent a whole picture may rest, then send its next request, however
// many pace windows later: the pace holds a body only until it is whole.
TEST_F(D2DServerTest, AConnectionRestingAfterAnUploadIsNotHeldToThePace) {
    D2DServerLimits limits = patientLimits();
    limits.bodyPaceWindow = std::chrono::milliseconds(400);
    restartWith(limits);
    const auto peer = connect();
    ASSERT_TRUE(peer->send(peerPost(jpegOfSize(5000), "4")));
    ASSERT_EQ(peer->readResponse().status(), 200);
    // Three windows of rest: nothing arrives.
    EXPECT_FALSE(peer->waitUntilClosed(limits.bodyPaceWindow * 3));
    ASSERT_TRUE(peer->send(kPing));
    const RawHttpResult next = peer->readResponse();
    EXPECT_EQ(next.status(), 200);
    EXPECT_EQ(next.body(), "pong");
}

// Uploads that announce large bodies and then hardly send hold only what arrived: another peer's
// picture still finds room in the budget they announced to fill.
TEST_F(D2DServerTest, AnnouncedBodiesThatDoNotArriveHoldNoRoom) {
    restartWith(patientLimits());
    std::vector<std::unique_ptr<testsupport::RawHttpConnection>> trickles;
    for (int i = 0; i < 4; ++i) {
        trickles.push_back(connect("127.0.0.2"));
        ASSERT_TRUE(trickles.back()->send(
            peerHeadOf("greedy", QByteArray::number(i + 1), kUploadBudget / 4) + partHead() +
            jpegClaiming({40, 30})));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.picturesBegun == 4; }, 10000));
    const RawHttpResult other =
        client().exchange(peerPost(jpegOfSize(kUploadBudget * 6 / 10), "9"));
    EXPECT_EQ(other.status(), 200) << other.response.left(200).constData();
    EXPECT_TRUE(uploadedFiles().contains(QStringLiteral("peer-1/P00000009.jpg")));
}

// The uploads of one host hold at most its share of the budget together: its bytes beyond it are
// refused, and another host's picture still finds room.
TEST_F(D2DServerTest, OneHostsUploadsHoldNoMoreThanItsShareOfTheBudget) {
    D2DServerLimits limits = patientLimits();
    limits.uploadSharePerAddress = kUploadBudget / 2;
    restartWith(limits);
    // Nearly all of a picture of 40 % of the budget is sent, and the upload stays open; then
    // another of 20 % from the same host, whole: together they would be past its half. Whichever
    // the server finds past it is refused.
    const QByteArray held = multipartBody(jpegOfSize(kUploadBudget * 4 / 10));
    const auto first = connect("127.0.0.2");
    ASSERT_TRUE(first->send(peerHeadOf("greedy", "1", held.size()) + held.left(held.size() - 100)));
    const QByteArray more = multipartBody(jpegOfSize(kUploadBudget * 2 / 10));
    const auto second = connect("127.0.0.2");
    ASSERT_TRUE(second->send(peerHeadOf("greedy", "2", more.size()) + more));
    const RawHttpResult secondAnswer = second->readResponse();
    if (secondAnswer.status() == 200) {
        EXPECT_EQ(first->readResponse().status(), 507);
    } else {
        EXPECT_EQ(secondAnswer.status(), 507) << secondAnswer.response.left(200).constData();
    }
    // Nearly half the budget from another host fits beside the first.
    const RawHttpResult other =
        client().exchange(peerPost(jpegOfSize(kUploadBudget * 45 / 100), "9"));
    EXPECT_EQ(other.status(), 200) << other.response.left(200).constData();
    EXPECT_TRUE(uploadedFiles().contains(QStringLiteral("peer-1/P00000009.jpg")));
}

TEST_F(D2DServerTest, EachStartMakesANewCredential) {
    const QString first = server->webAlbumPassword();
    EXPECT_GE(first.size(), 10);
    server->stop();
    EXPECT_TRUE(server->webAlbumPassword().isEmpty());
    ASSERT_TRUE(server->start());
    EXPECT_NE(server->webAlbumPassword(), first);
}

TEST_F(D2DServerTest, LocalAddressComesFromTheOverride) {
    D2DServer::setLocalAddressOverride(QStringLiteral("127.0.0.1"));
    QObject observer;
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("ServerStartSuccessfully"),
        [&posted](const platform::Notification&) { ++posted; });
    D2DServer other;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.localIP().isEmpty(); }, 5000));
    EXPECT_EQ(other.localIP(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(other.hostName(), QStringLiteral("127.0.0.1:0"));
    EXPECT_GE(posted, 1);
    D2DServer::setLocalAddressOverride(QString());
}

}  // namespace
