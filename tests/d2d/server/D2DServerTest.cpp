#include "d2d/server/D2DServer.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/server/D2DServerFixture.h"
#include "d2d/store/D2DFileService.h"
#include "platform/core/NotificationCenter.h"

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
    void fileUploadedAtPath(int albumID, const QString& path) override {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        uploads.append({albumID, file.readAll()});
    }
    void didRecievedImageFromFromConnection(const platform::HttpRequestHead& request,
                                            const D2DConnectionInfo&) override {
        pictures.append(request.header("PicID"));
    }

    QList<QVariantMap> actions;
    QList<QPair<int, QByteArray>> uploads;
    QList<QByteArray> pictures;
};

const QByteArray kBoundary = "----PelmoraBoundary7MA4YWxk";

QByteArray multipartBody(const QByteArray& content, const QByteArray& fileName = "photo.jpg") {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
           fileName + "\"\r\nContent-Type: image/jpeg\r\n\r\n" + content + "\r\n--" + kBoundary +
           "--\r\n";
}

QByteArray post(const QByteArray& target, const QByteArray& body, const QByteArray& extra = {}) {
    return "POST " + target +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" +
           body;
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
        startServer(&delegate, 400);
    }

    QByteArray authorizedGet(const QByteArray& target) const {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + authorization("GET", target) + "\r\n";
    }

    // Files anywhere under D2D_Files other than the database: what uploads left behind.
    static QStringList uploadedFiles() {
        QStringList files;
        QDir root(D2DFileService::rootPath());
        for (const QString& entry :
             root.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            files.append(entry);
        }
        QDir tmp(root.filePath(QStringLiteral("tmp")));
        for (const QString& folder : tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& entry :
                 QDir(tmp.filePath(folder)).entryList(QDir::Files | QDir::Hidden)) {
                files.append(folder + QLatin1Char('/') + entry);
            }
        }
        return files;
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
    const QByteArray content = QByteArray(5000, 'j') + "\r\n-";
    const QByteArray request = post("/post/image", multipartBody(content),
                                    "Action: /post/image\r\nDeviceID: peer-1\r\nPicID: 7\r\n");
    const qsizetype delimiter = request.lastIndexOf("\r\n--" + kBoundary);
    const QString stored = D2DFileService::rootPath() + QStringLiteral("/tmp/peer-1/P00000007.jpg");
    for (qsizetype cut = delimiter - 1; cut < request.size(); cut += 3) {
        QFile::remove(stored);
        const RawHttpResult result =
            client().exchange({request.left(cut), request.mid(cut)}, std::chrono::milliseconds(30));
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
    const QByteArray body = multipartBody("JPEGDATA");
    const QByteArray request =
        post("/post/image", body, "Action: /post/image\r\nDeviceID: peer-1\r\nPicID: 8\r\n");
    const RawHttpResult result =
        client().exchange({request.left(request.size() - 20)}, {}, true, std::chrono::seconds(5));
    EXPECT_TRUE(result.closedByServer);
    EXPECT_TRUE(uploadedFiles().isEmpty());
    EXPECT_TRUE(delegate.pictures.isEmpty());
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
