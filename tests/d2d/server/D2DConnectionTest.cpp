// What a connection of the embedded server does with a request it refuses (answers it, never
// serves it), how a browser's Digest-authenticated keep-alive session is answered, and how slow
// and greedy clients and password guessers are kept from taking the server from the others.
#include "d2d/server/D2DConnection.h"

#include <QTest>

#include "d2d/server/D2DServerFixture.h"
#include "d2d/store/D2DFileService.h"
#include "support/RawHttpConnection.h"

using platform::HttpResponse;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testsupport::RawHttpClient;
using testsupport::RawHttpConnection;
using testsupport::RawHttpResult;

namespace {

// The web album's pages, feeds and photos, each answered with content marked "protected"; every
// call is recorded.
class AlbumDelegate : public D2DServerDelegate {
public:
    std::optional<QString> appName() override { return QStringLiteral("Pelmora"); }
    Response responseForWebServerRoot() override { return answer("root"); }
    Response responseForAlbumRSS() override { return answer("album feed"); }
    Response responseForPhotoRSS(int) override { return answer("photo feed"); }
    Response responseForPhotoForConnection(const QVariantMap&, const D2DConnectionInfo&) override {
        return answer("photo");
    }
    Response responseForPhotoHtmlForConnection(int, const D2DConnectionInfo&) override {
        return answer("album page");
    }
    Response responseForGetRequestForConnection(const QVariantMap&,
                                                const D2DConnectionInfo&) override {
        return HttpResponse::withData("pong", "text/plain");
    }
    UploadFiling fileUploadedAtPath(int, const QString&) override {
        served.append(QStringLiteral("upload"));
        return UploadFiling::Filed;
    }
    void willRecieveImageFromFromConnection(const platform::HttpRequestHead&,
                                            const D2DConnectionInfo&) override {
        served.append(QStringLiteral("peer picture"));
    }

    QStringList served;

private:
    Response answer(const char* what) {
        served.append(QLatin1String(what));
        return HttpResponse::withData(QByteArray("protected ") + what);
    }
};

class D2DConnectionTest : public D2DServerFixture {
protected:
    void SetUp() override {
        D2DServerFixture::SetUp();
        writeFile(root + QStringLiteral("/hello.txt"), "protected file");
        writeFile(root + QStringLiteral("/album/inside.txt"), "protected listed");
        // Longer than any wait below: a connection that closes was closed on purpose.
        startServer(&delegate, 120000);
    }

    // Limits under which only the limit a test sets closes a connection.
    static D2DServerLimits patientLimits() {
        D2DServerLimits limits;
        limits.idleTimeout = seconds(120);
        limits.headDeadline = seconds(120);
        return limits;
    }

    bool serverHolds(int connections) const {
        return QTest::qWaitFor([&] { return server->connectionCount() == connections; }, 20000);
    }

    AlbumDelegate delegate;
};

struct ParsedResponse {
    int status = 0;
    QByteArray body;
};

// Splits everything a connection received into its responses, in order: the n-th answers the
// n-th of `methods` (the last one for any beyond), and HEAD answers carry no body. Bytes that
// do not form a response come last, with status -1.
QList<ParsedResponse> splitResponses(QByteArray received, const QList<QByteArray>& methods) {
    QList<ParsedResponse> responses;
    while (!received.isEmpty()) {
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (!received.startsWith("HTTP/1.1 ") || end < 0) {
            responses.append({-1, received.left(200)});
            break;
        }
        ParsedResponse response;
        response.status = received.mid(9, 3).toInt();
        qint64 length = 0;
        for (const QByteArray& line : received.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (methods.value(std::min(responses.size(), methods.size() - 1)) == "HEAD") {
            length = 0;
        }
        response.body = received.mid(end + 4, length);
        received.remove(0, end + 4 + response.body.size());
        responses.append(response);
    }
    return responses;
}

// The status codes of every response a connection received, in order.
QList<int> statusLines(const QByteArray& received, const QByteArray& method = "GET") {
    QList<int> statuses;
    for (const ParsedResponse& response : splitResponses(received, {method})) {
        statuses.append(response.status);
    }
    return statuses;
}

// ---- A refused request is answered and never served -------------------------------------------

enum class Refusal {
    NoCredential,
    NoCredentialOnHead,
    WrongPassword,
    WrongPasswordOnHead,
    AnswerForAnotherTarget,
    WrongPasswordAfterRepeatedFailures,
    BodyOnGet,
    UnknownMethod,
    PostElsewhere,
    OversizeBody,
    TwoLengths,
};

struct RefusalKind {
    Refusal refusal;
    const char* name;
    int status;
};

const RefusalKind kRefusals[] = {
    {Refusal::NoCredential, "NoCredential", 401},
    {Refusal::NoCredentialOnHead, "NoCredentialOnHead", 401},
    {Refusal::WrongPassword, "WrongPassword", 401},
    {Refusal::WrongPasswordOnHead, "WrongPasswordOnHead", 401},
    {Refusal::AnswerForAnotherTarget, "AnswerForAnotherTarget", 401},
    {Refusal::WrongPasswordAfterRepeatedFailures, "WrongPasswordAfterRepeatedFailures", 401},
    {Refusal::BodyOnGet, "BodyOnGet", 400},
    {Refusal::UnknownMethod, "UnknownMethod", 405},
    {Refusal::PostElsewhere, "PostElsewhere", 403},
    {Refusal::OversizeBody, "OversizeBody", 413},
    {Refusal::TwoLengths, "TwoLengths", 400},
};

struct Route {
    const char* name;
    QByteArray target;
};

// Every kind of protected content: the delegate's pages, feeds and photos, a file, a listing.
const Route kRoutes[] = {
    {"Root", "/"},
    {"File", "/hello.txt"},
    {"Folder", "/album/"},
    {"AlbumPage", "/album/ye_mian/photo.html?aid=1"},
    {"AlbumFeed", "/album/album_files/rss.xml"},
    {"PhotoFeed", "/album/ye_mian/photo_files/rss.xml?aid=1"},
    {"Photo", "/album/ye_mian/photo_files/Media/1/0.jpg"},
    {"UploadAddress", "/album/photo/upload/3"},
};

struct RefusalCase {
    Route route;
    RefusalKind kind;
    bool keepAlive;
};

std::vector<RefusalCase> refusalCases() {
    std::vector<RefusalCase> cases;
    for (const Route& route : kRoutes) {
        for (const RefusalKind& kind : kRefusals) {
            // An authenticated POST to an upload address is an upload, not a refusal.
            if (kind.refusal == Refusal::PostElsewhere && route.target.contains("/upload/")) {
                continue;
            }
            for (const bool keepAlive : {true, false}) {
                cases.push_back({route, kind, keepAlive});
            }
        }
    }
    return cases;
}

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.route.name << ' ' << c.kind.name << (c.keepAlive ? " keep-alive" : " close");
}

class D2DConnectionRefusalTest : public D2DConnectionTest,
                                 public ::testing::WithParamInterface<RefusalCase> {
protected:
    QByteArray request(const RefusalCase& c) const {
        const QByteArray& target = c.route.target;
        const QByteArray connection = c.keepAlive ? "" : "Connection: close\r\n";
        const auto line = [&](const QByteArray& method) {
            return method + ' ' + target + " HTTP/1.1\r\nHost: x\r\n" + connection;
        };
        const auto post = [&](const QByteArray& lengths, const QByteArray& body) {
            return line("POST") + authorization("POST", target) +
                   "Content-Type: multipart/form-data; boundary=b\r\n" + lengths + "\r\n" + body;
        };
        const QByteArray form =
            "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n\r\n"
            "JPEG\r\n--b--\r\n";
        const QByteArray formLength = "Content-Length: " + QByteArray::number(form.size()) + "\r\n";
        const QString wrong = QStringLiteral("not-the-password");
        switch (c.kind.refusal) {
            case Refusal::NoCredential:
                return line("GET") + "\r\n";
            case Refusal::NoCredentialOnHead:
                return line("HEAD") + "\r\n";
            case Refusal::WrongPassword:
            case Refusal::WrongPasswordAfterRepeatedFailures:
                return line("GET") + authorization("GET", target, wrong) + "\r\n";
            case Refusal::WrongPasswordOnHead:
                return line("HEAD") + authorization("HEAD", target, wrong) + "\r\n";
            case Refusal::AnswerForAnotherTarget:
                return line("GET") + authorization("GET", "/another.txt") + "\r\n";
            case Refusal::BodyOnGet:
                return line("GET") + authorization("GET", target) +
                       "Content-Length: 5\r\n\r\nhello";
            case Refusal::UnknownMethod:
                return line("DELETE") + authorization("DELETE", target) + "\r\n";
            case Refusal::PostElsewhere:
                return post(formLength, form);
            case Refusal::OversizeBody:
                return post(
                    "Content-Length: " + QByteArray::number((qint64(64) << 20) + 1) + "\r\n", {});
            case Refusal::TwoLengths:
                return post(formLength + formLength, form);
        }
        return {};
    }

    void guessWrongly(int times) const {
        for (int i = 0; i < times; ++i) {
            const QByteArray guess = authorization("GET", "/hello.txt", QStringLiteral("guess"));
            ASSERT_EQ(client()
                          .exchange("GET /hello.txt HTTP/1.1\r\nHost: x\r\n" + guess + "\r\n")
                          .status(),
                      401);
        }
    }
};

// Reads everything the server sends until it closes the connection: the refusal is the only
// answer, nothing protected follows it, and the delegate never hears of the request.
TEST_P(D2DConnectionRefusalTest, RefusedRequestIsAnsweredOnceAndNeverServed) {
    const RefusalCase& c = GetParam();
    if (c.kind.refusal == Refusal::WrongPasswordAfterRepeatedFailures) {
        guessWrongly(4);
    }
    const QByteArray bytes = request(c);
    delegate.served.clear();
    const RawHttpResult result =
        client().exchange({bytes}, {}, true, std::chrono::milliseconds(30000));
    ASSERT_TRUE(result.connected);
    const bool head = c.kind.refusal == Refusal::NoCredentialOnHead ||
                      c.kind.refusal == Refusal::WrongPasswordOnHead;
    EXPECT_EQ(statusLines(result.response, head ? "HEAD" : "GET"), QList<int>{c.kind.status})
        << result.response.left(400).constData();
    EXPECT_TRUE(result.closedByServer);
    EXPECT_FALSE(result.response.contains("protected")) << result.response.left(400).constData();
    EXPECT_FALSE(result.response.contains("inside.txt"));
    EXPECT_TRUE(delegate.served.isEmpty()) << delegate.served.join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(RouteByRefusal, D2DConnectionRefusalTest,
                         ::testing::ValuesIn(refusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.route.name) + '_' +
                                    info.param.kind.name + '_' +
                                    (info.param.keepAlive ? "KeepAlive" : "Close");
                         });

// ---- A browser's session --------------------------------------------------------------------

// As curl --digest and browsers do: a first request is challenged; the next connection sends
// every request with an answer to that challenge's nonce and a growing count. Each answer
// belongs to its own request, a large file included.
TEST_F(D2DConnectionTest, DigestSessionGetsEachRequestItsOwnAnswer) {
    QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i) {
        large[i] = char((i * 2654435761u) >> 24);
    }
    writeFile(root + QStringLiteral("/large.bin"), large);

    const RawHttpResult challenge = client().exchange(
        {"GET /large.bin HTTP/1.1\r\nHost: x\r\n\r\n"}, {}, true, std::chrono::seconds(30));
    EXPECT_EQ(statusLines(challenge.response), QList<int>{401});
    const QByteArray nonce = RawHttpClient::challengeParameter(challenge, "nonce");
    ASSERT_FALSE(nonce.isEmpty());

    struct Step {
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };
    const QList<Step> steps{
        {"GET", "/large.bin", large},
        {"GET", "/hello.txt", "protected file"},
        {"HEAD", "/large.bin", {}},
        {"GET", "/album/ye_mian/photo.html?aid=1", "protected album page"},
        {"GET", "/", "protected root"},
        {"GET", "/large.bin", large},
        {"GET", "/album/album_files/rss.xml", "protected album feed"},
    };
    QList<QByteArray> pieces;
    QList<QByteArray> methods;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        const QByteArray nc = QByteArray::number(i + 1, 16).rightJustified(8, '0');
        const bool last = i + 1 == steps.size();
        pieces.append(step.method + ' ' + step.target + " HTTP/1.1\r\nHost: x\r\n" +
                      RawHttpClient::digestAuthorization(server->webAlbumUser(), server->realm(),
                                                         server->webAlbumPassword(), step.method,
                                                         step.target, nonce, nc) +
                      (last ? "Connection: close\r\n\r\n" : "\r\n"));
        methods.append(step.method);
    }
    const RawHttpResult session =
        client().exchange(pieces, std::chrono::milliseconds(20), true, std::chrono::seconds(60));
    EXPECT_TRUE(session.closedByServer);
    const QList<ParsedResponse> responses = splitResponses(session.response, methods);
    ASSERT_EQ(responses.size(), steps.size()) << session.response.left(400).constData();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(responses.at(i).status, 200) << "request " << i;
        EXPECT_TRUE(responses.at(i).body == steps.at(i).body)
            << "request " << i << ": " << responses.at(i).body.left(60).constData();
    }
}

// Two lengths leave it open where the body ends: the request is refused unread, even on the
// open peer route, and nothing of its body is stored.
TEST_F(D2DConnectionTest, TwoContentLengthsAreRefusedAndTheBodyIsNotRead) {
    const QByteArray body =
        "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n\r\n"
        "JPEG\r\n--b--\r\n";
    for (const QByteArray& second : {QByteArray::number(body.size()), QByteArray("4")}) {
        const RawHttpResult result = client().exchange(
            {"POST /post/image HTTP/1.1\r\nAction: /post/image\r\nDeviceID: peer-1\r\nPicID: 1\r\n"
             "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\nContent-Length: " + second + "\r\n\r\n" + body},
            {}, true, seconds(30));
        EXPECT_EQ(statusLines(result.response), QList<int>{400}) << second.constData();
        EXPECT_TRUE(result.closedByServer);
    }
    EXPECT_TRUE(delegate.served.isEmpty()) << delegate.served.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(QDir(D2DFileService::rootPath() + QStringLiteral("/tmp/peer-1")).exists());
}

// ---- Slow and greedy clients ------------------------------------------------------------------

const QByteArray kPing = "GET /?D2D=1&action=ping HTTP/1.1\r\nHost: x\r\n\r\n";

// One header byte at a time keeps the connection busy but never finishes the head: the head's
// deadline closes it however steadily the bytes come.
TEST_F(D2DConnectionTest, SlowRequestHeadIsClosedWhateverItsPace) {
    D2DServerLimits limits = patientLimits();
    limits.headDeadline = milliseconds(300);
    restartWith(limits);
    for (const QByteArray& before : {QByteArray(), kPing}) {
        QList<QByteArray> pieces{before + "GET /?D2D=1 HTTP/1.1\r\nX-Slow: "};
        for (int i = 0; i < 600; ++i) {
            pieces.append("a");
        }
        const RawHttpResult result = client().exchange(pieces, milliseconds(50), true, seconds(30));
        EXPECT_TRUE(result.closedByServer) << (before.isEmpty() ? "first request" : "second");
    }
}

// The deadline runs from a head's first byte: a keep-alive connection may rest between requests.
TEST_F(D2DConnectionTest, RestBetweenRequestsIsNotASlowHead) {
    D2DServerLimits limits = patientLimits();
    limits.headDeadline = milliseconds(200);
    restartWith(limits);
    const auto connection = connect();
    ASSERT_TRUE(connection->send(kPing));
    EXPECT_EQ(connection->readResponse().status(), 200);
    QTest::qWait(1000);
    ASSERT_TRUE(connection->send(kPing));
    EXPECT_EQ(connection->readResponse().status(), 200);
}

// One host holding its share of connections, signed in or not, leaves the rest to other hosts;
// it gets another once it lets one go.
TEST_F(D2DConnectionTest, OneAddressCannotTakeEveryConnection) {
    D2DServerLimits limits = patientLimits();
    limits.clients.maxPerAddress = 3;
    restartWith(limits);
    QList<QByteArray> signIns;
    for (int i = 0; i < 3; ++i) {
        signIns.append("GET /hello.txt HTTP/1.1\r\nHost: x\r\n" +
                       authorization("GET", "/hello.txt") + "\r\n");
    }
    ASSERT_TRUE(serverHolds(0));  // the nonces' connections are gone
    std::vector<std::unique_ptr<RawHttpConnection>> held;
    for (const QByteArray& signIn : signIns) {
        held.push_back(connect());
        ASSERT_TRUE(held.back()->send(signIn));
        ASSERT_EQ(held.back()->readResponse().status(), 200);
    }
    ASSERT_TRUE(serverHolds(3));
    const auto refused = connect();
    EXPECT_TRUE(refused->waitUntilClosed());
    EXPECT_TRUE(refused->received().isEmpty());

    const auto otherHost = connect("127.0.0.2");
    ASSERT_TRUE(otherHost->send(kPing));
    EXPECT_EQ(otherHost->readResponse().status(), 200);

    held.front()->close();
    ASSERT_TRUE(serverHolds(3));
    const auto again = connect();
    ASSERT_TRUE(again->send(kPing));
    EXPECT_EQ(again->readResponse().status(), 200);
}

// Several hosts fill every slot with slow heads, each at its own maximum, and open another as
// soon as one goes: a host holding fewer connections still gets in, in the place of the slowest
// head of a richer host, and is answered.
TEST_F(D2DConnectionTest, AnotherHostIsAnsweredWhileSlowHeadsOfSeveralHostsHoldEverySlot) {
    D2DServerLimits limits = patientLimits();
    limits.clients.maxConnections = 16;
    limits.clients.maxPerAddress = 4;
    limits.clients.maxUnauthenticatedPerAddress = 4;
    restartWith(limits);
    const char* hosts[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    std::vector<std::unique_ptr<RawHttpConnection>> slowHeads(16);
    const auto holdEverySlot = [&] {
        return QTest::qWaitFor(
            [&] {
                for (size_t i = 0; i < slowHeads.size(); ++i) {
                    if (!slowHeads[i] || slowHeads[i]->waitUntilClosed(milliseconds(0))) {
                        slowHeads[i] = connect(hosts[i % 4]);
                        slowHeads[i]->send("GET /?D2D=1&action=ping HTTP/1.1\r\nX-Slow: a");
                    }
                }
                return server->connectionCount() >= limits.clients.maxConnections;
            },
            20000);
    };
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(holdEverySlot()) << round;
        const auto bystander = connect("127.0.0.9");
        ASSERT_TRUE(bystander->send(kPing));
        const RawHttpResult answer = bystander->readResponse();
        EXPECT_EQ(answer.status(), 200) << round;
        EXPECT_EQ(answer.body(), "pong") << round;
    }
}

// Connections that have not shown the credential are capped per address; one that showed it
// makes room.
TEST_F(D2DConnectionTest, UnauthenticatedConnectionsAreCappedPerAddress) {
    D2DServerLimits limits = patientLimits();
    limits.clients.maxPerAddress = 4;
    limits.clients.maxUnauthenticatedPerAddress = 2;
    restartWith(limits);
    const QByteArray signIn =
        "GET /hello.txt HTTP/1.1\r\nHost: x\r\n" + authorization("GET", "/hello.txt") + "\r\n";
    ASSERT_TRUE(serverHolds(0));  // the nonce's connection is gone
    const auto first = connect();
    const auto second = connect();
    ASSERT_TRUE(serverHolds(2));
    const auto refused = connect();
    EXPECT_TRUE(refused->waitUntilClosed());
    EXPECT_TRUE(refused->received().isEmpty());

    ASSERT_TRUE(first->send(signIn));
    const RawHttpResult page = first->readResponse();
    EXPECT_EQ(page.status(), 200);
    EXPECT_EQ(page.body(), "protected file");
    const auto admitted = connect();
    ASSERT_TRUE(admitted->send(kPing));
    EXPECT_EQ(admitted->readResponse().status(), 200);
}

// ---- Password guessers ------------------------------------------------------------------------

// Wrong passwords lock the guessing address out: even the right password is then refused
// unchecked, at once, with the time to wait. Other hosts, the open peer routes and a connection
// that has shown the credential before go on.
TEST_F(D2DConnectionTest, GuessingAddressIsLockedOutAndNobodyElse) {
    D2DServerLimits limits = patientLimits();
    limits.clients.failuresBeforeLockout = 3;
    limits.clients.lockoutTime = seconds(600);
    restartWith(limits);
    // Every answer is made before the lockout: asking for a nonce is refused during it too.
    const auto get = [this](const QString& password) {
        return "GET /hello.txt HTTP/1.1\r\nHost: x\r\n" +
               authorization("GET", "/hello.txt", password) + "\r\n";
    };
    const QString password = server->webAlbumPassword();
    const QList<QByteArray> guesses{get(QStringLiteral("guess1")), get(QStringLiteral("guess2")),
                                    get(QStringLiteral("guess3"))};
    const QByteArray rightPassword = get(password);
    const QByteArray later = get(password);
    const auto signedIn = connect();
    ASSERT_TRUE(signedIn->send(get(password)));
    ASSERT_EQ(signedIn->readResponse().status(), 200);

    for (const QByteArray& guess : guesses) {
        const auto guesser = connect();
        ASSERT_TRUE(guesser->send(guess));
        EXPECT_EQ(guesser->readResponse().status(), 401);
    }
    const auto lockedOut = connect();
    ASSERT_TRUE(lockedOut->send(rightPassword));
    EXPECT_TRUE(lockedOut->waitUntilClosed());
    const RawHttpResult refusal{true, lockedOut->received(), true};
    EXPECT_EQ(statusLines(refusal.response), QList<int>{429});
    EXPECT_GT(refusal.header("Retry-After").toInt(), 0);
    EXPECT_LE(refusal.header("Retry-After").toInt(), 600);
    EXPECT_FALSE(refusal.response.contains("protected"));

    const auto otherHost = connect("127.0.0.2");
    ASSERT_TRUE(otherHost->send(rightPassword));
    EXPECT_EQ(otherHost->readResponse().body(), "protected file");
    const auto peer = connect();
    ASSERT_TRUE(peer->send(kPing));
    EXPECT_EQ(peer->readResponse().body(), "pong");
    ASSERT_TRUE(signedIn->send(later));
    EXPECT_EQ(signedIn->readResponse().body(), "protected file");
}

}  // namespace
