// What the client to peers puts into a picture's headers, how it reads what a hostile peer
// answers to a picture or an action (an answer that announces or brings more than the cap fails
// the request at once, having read no more than the cap through a bounded buffer, also while the
// main thread is busy), how long it gives a peer that reads a large picture slowly, and what a
// peer that sends a picture on with redirects gets and the person is shown meanwhile.
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "d2d/protocol/D2DPeerClient.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "platform/http/BoundedReply.h"
#include "support/HostileServer.h"
#include "support/PlatformTest.h"

namespace {

struct HeaderCase {
    const char* name;
    QString text;
    QByteArray header;
};

class D2DHeaderTextTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(D2DHeaderTextTest, APictureHeaderCarriesNoLineBreakAndLatin1Only) {
    EXPECT_EQ(D2DPeerClient::headerSafeText(GetParam().text), GetParam().header);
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

// ---- A peer answering a picture with far too much --------------------------------------------

constexpr int kWaitMs = 60000;
// What a reader without a bound would take in before the peer gives up.
constexpr size_t kGiveUpBytes = size_t(256) << 20;
// The peer cannot write more than this before the client's abort reaches it: the cap, and the
// loopback socket buffers of both sides, with room to spare.
constexpr size_t kMostWritten = size_t(32) << 20;

enum class Answer { HugeContentLength, EndlessChunks };

// Takes the picture, then answers 200 with an endless body: announced as 3000 MiB, or in chunks
// that never end. It counts what it managed to write until the client went.
class HostilePicturePeer {
public:
    explicit HostilePicturePeer(Answer answer) {
        m_server.http().Post(
            "/post/image", [this, answer](const httplib::Request&, httplib::Response& response) {
                ++m_pictures;
                const auto released = [this](bool) { m_ended = true; };
                if (answer == Answer::HugeContentLength) {
                    response.set_content_provider(
                        size_t(3000) << 20, "application/json",
                        [this](size_t, size_t, httplib::DataSink& sink) { return write(sink); },
                        released);
                } else {
                    response.set_chunked_content_provider(
                        "application/json",
                        [this](size_t, httplib::DataSink& sink) { return write(sink); }, released);
                }
            });
        EXPECT_TRUE(m_server.start());
    }
    int port() const { return m_server.port(); }
    int pictures() const { return m_pictures; }
    size_t written() const { return m_written; }
    bool ended() const { return m_ended; }

private:
    bool write(httplib::DataSink& sink) {
        static const std::string chunk(64 * 1024, 'x');
        if (m_server.isStopping() || m_written >= kGiveUpBytes ||
            !sink.write(chunk.data(), chunk.size())) {
            return false;
        }
        m_written += chunk.size();
        return true;
    }

    std::atomic<int> m_pictures = 0;
    std::atomic<size_t> m_written = 0;
    std::atomic<bool> m_ended = false;
    LoopbackHttpServer m_server;
};

class UploadOutcome : public D2DMessageInfoDODelegate {
public:
    void picUploadFinishedFromMessage(const Picture&, const Message&) override { ++finished; }
    void picUploadFailedFromMessageWithError(const Picture&, const Message&,
                                             const QString& error) override {
        ++failed;
        lastError = error;
    }
    int finished = 0;
    int failed = 0;
    QString lastError;
};

// Sends pictures of a picture message to a peer on 127.0.0.1.
class D2DPictureDeliveryTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    // The picture of the file at `path` in a message to the peer listening on `port`.
    std::shared_ptr<D2DPicInfoDO> pictureFor(const QString& path, int port) {
        auto service = std::make_shared<platform::NetService>(
            QStringLiteral("quivra.local."), QStringLiteral("_http._tcp."), QStringLiteral("Peer"));
        service->setResolved(QStringLiteral("127.0.0.1"), port, {QHostAddress::LocalHost});
        auto entry = std::make_shared<D2DNetService>();
        entry->setNetService(service);
        message = D2DMessageInfoDO::init();
        message->setMessageType(1);
        message->setMessageID(3);
        auto picture = D2DPicInfoDO::init();
        picture->setPicID(1);
        picture->setPicUrl(QUrl::fromLocalFile(path).toString());
        picture->setDService(entry);
        message->addPic(picture);
        return picture;
    }

    // Runs the event loop until the upload ended (or `ms` passed), throughout, without the pauses
    // of a polling wait that would hold the picture back.
    bool waitForEnd(const UploadOutcome& outcome, int ms = 110000) {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (outcome.finished + outcome.failed > 0) {
                loop.quit();
            }
        });
        look.start(20);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return outcome.finished + outcome.failed > 0;
    }

    QTemporaryDir folder;
    std::shared_ptr<D2DMessageInfoDO> message;  // the pictures know it only weakly
};

class D2DPictureAnswerTest : public D2DPictureDeliveryTest,
                             public ::testing::WithParamInterface<Answer> {};

TEST_P(D2DPictureAnswerTest, AnEndlessAnswerFailsTheUploadHavingReadNoMoreThanTheCap) {
    HostilePicturePeer peer(GetParam());
    const QString path = folder.filePath(QStringLiteral("picture.jpg"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path, "JPEG"));
    const auto picture = pictureFor(path, peer.port());
    UploadOutcome outcome;
    picture->setDelegate(&outcome);

    D2DPeerClient client;
    client.postPicture(picture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.finished + outcome.failed > 0; }, kWaitMs));
    EXPECT_EQ(peer.pictures(), 1);
    EXPECT_EQ(outcome.finished, 0);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(outcome.lastError.contains(QString::number(D2DPeerClient::kMaxAnswerBytes)))
        << outcome.lastError.toStdString();
    // The client let go: the peer's writing failed long before it would have given up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.ended(); }, kWaitMs));
    EXPECT_LE(peer.written(), kMostWritten);
}

INSTANTIATE_TEST_SUITE_P(Answers, D2DPictureAnswerTest,
                         ::testing::Values(Answer::HugeContentLength, Answer::EndlessChunks),
                         [](const auto& info) {
                             return std::string(info.param == Answer::HugeContentLength
                                                    ? "HugeContentLength"
                                                    : "EndlessChunks");
                         });

// ---- A peer that reads slowly -----------------------------------------------------------------

// Takes a picture at a steady 40 KiB/s, then answers {"status":"1"}. Its receive buffer is small
// and its segments are those of a real network, not the loopback's 64 KiB: the sender's kernel then
// holds little of the picture at a time, as over Wi-Fi, and the upload goes on as the peer reads.
class SlowReadingPeer {
public:
    static constexpr size_t kBytesPerSecond = 40 * 1024;

    SlowReadingPeer() {
        m_server.http().set_payload_max_length(size_t(8) << 20);
        m_server.http().set_socket_options([](socket_t socket) {
            const int yes = 1;
            const int buffer = 16 * 1024;
            const int segment = 1400;
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
            ::setsockopt(socket, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
        });
        m_server.http().Post(
            "/post/image", [this](const httplib::Request&, httplib::Response& response,
                                  const httplib::ContentReader& content) {
                const auto start = std::chrono::steady_clock::now();
                content([](const httplib::MultipartFormData&) { return true; },
                        [&](const char*, size_t length) {
                            m_read += length;
                            // Not ahead of the rate: wait until its bytes are due.
                            std::this_thread::sleep_until(
                                start + std::chrono::milliseconds(m_read * 1000 / kBytesPerSecond));
                            return !m_server.isStopping();
                        });
                response.set_content("{\"status\":\"1\"}", "application/json");
            });
        EXPECT_TRUE(m_server.start());
    }
    int port() const { return m_server.port(); }
    size_t read() const { return m_read; }

private:
    std::atomic<size_t> m_read = 0;
    LoopbackHttpServer m_server;
};

// A picture's deadline grows with its size: 2 MiB to a peer that reads 40 KiB a second takes about
// 51 s, longer than any fixed deadline for an answer, and is delivered whole.
TEST_F(D2DPictureDeliveryTest, ALargePictureToASlowReaderIsDelivered) {
    SlowReadingPeer peer;
    constexpr qsizetype kPicture = qsizetype(2) << 20;
    const QString path = folder.filePath(QStringLiteral("large.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(kPicture, 'j')), kPicture);
    file.close();
    const auto picture = pictureFor(path, peer.port());
    UploadOutcome outcome;
    picture->setDelegate(&outcome);
    D2DPeerClient client;
    client.postPicture(picture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.finished + outcome.failed > 0; }, 110000));
    EXPECT_EQ(outcome.failed, 0) << outcome.lastError.toStdString();
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_GE(peer.read(), size_t(kPicture));
}

// ---- A picture larger than the process would hold ---------------------------------------------

// What the process holds in memory now, from the kernel's own account.
qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

// Takes a picture as a multipart form, reading the file's part as it comes; notes its name, type
// and bytes, and how much the process held at most while the picture came in.
class CountingPeer {
public:
    CountingPeer() {
        m_server.http().set_payload_max_length(size_t(1) << 30);
        m_server.http().Post(
            "/post/image", [this](const httplib::Request&, httplib::Response& response,
                                  const httplib::ContentReader& content) {
                content(
                    [this](const httplib::MultipartFormData& part) {
                        ++m_parts;
                        m_name = part.name;
                        m_filename = part.filename;
                        m_type = part.content_type;
                        return true;
                    },
                    [this](const char* data, size_t length) {
                        for (size_t i = 0; i < length; ++i) {
                            m_zeros = m_zeros && data[i] == 0;
                        }
                        if ((m_bytes + length) / kSampleEvery != m_bytes / kSampleEvery) {
                            m_mostResident = std::max(m_mostResident.load(), residentBytes());
                        }
                        m_bytes += length;
                        return true;
                    });
                response.set_content("{\"status\":\"1\"}", "application/json");
            });
        EXPECT_TRUE(m_server.start());
    }
    int port() const { return m_server.port(); }
    int parts() const { return m_parts; }
    size_t bytes() const { return m_bytes; }
    bool zeros() const { return m_zeros; }
    qint64 mostResident() const { return m_mostResident; }
    std::string name() const { return m_name; }
    std::string filename() const { return m_filename; }
    std::string type() const { return m_type; }

private:
    static constexpr size_t kSampleEvery = size_t(4) << 20;
    std::atomic<int> m_parts = 0;
    std::atomic<size_t> m_bytes = 0;
    std::atomic<bool> m_zeros = true;
    std::atomic<qint64> m_mostResident = 0;
    std::string m_name, m_filename, m_type;  // written before the bytes, read after the answer
    LoopbackHttpServer m_server;
};

// A picture is read from its file as it is sent: while a 256 MiB one goes out, the process holds
// not much more than before, and the peer gets the same form it always did.
TEST_F(D2DPictureDeliveryTest, ALargePictureIsSentAsItIsReadNeverHeldWhole) {
    CountingPeer peer;
    constexpr qint64 kPicture = qint64(256) << 20;
    // Held in memory at most beyond what the process held before: buffers, never the picture.
    constexpr qint64 kMostHeld = qint64(64) << 20;
    const QString path = folder.filePath(QStringLiteral("huge.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kPicture));  // sparse: zeros that take no disk
    file.close();
    const auto picture = pictureFor(path, peer.port());
    UploadOutcome outcome;
    picture->setDelegate(&outcome);
    D2DPeerClient client;
    const qint64 before = residentBytes();
    ASSERT_GT(before, 0);
    client.postPicture(picture);
    waitForEnd(outcome);
    ASSERT_GT(outcome.finished + outcome.failed, 0);
    EXPECT_EQ(outcome.failed, 0) << outcome.lastError.toStdString();
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(peer.parts(), 1);
    EXPECT_EQ(peer.name(), "D2DPicInfoDO");
    EXPECT_EQ(peer.filename(), "huge.jpg");
    EXPECT_EQ(peer.type(), "image/jpeg");
    EXPECT_EQ(peer.bytes(), size_t(kPicture));
    EXPECT_TRUE(peer.zeros());
    EXPECT_GT(peer.mostResident(), 0);
    EXPECT_LE(peer.mostResident() - before, kMostHeld);
}

// ---- A hostile peer while the main thread is busy ---------------------------------------------

using testsupport::HostileAnswer;
using testsupport::HostileServer;

enum class Request { Action, Picture };

struct ReadingCase {
    Request request;
    HostileAnswer answer;
};

class D2DPeerClientReadingTest : public D2DPictureDeliveryTest,
                                 public ::testing::WithParamInterface<ReadingCase> {};

// The peer answers an action (a GET) or a picture (a multipart POST) while the main thread is held
// elsewhere: only the network's own thread can take bytes in then, and it stops at the client's
// read buffer; the request then fails at the cap, never handing an answer over.
TEST_P(D2DPeerClientReadingTest, AHostileAnswerFailsAtTheCapHavingLetInNoMoreThanTheReadBuffer) {
    HostileServer peer(GetParam().answer);
    ASSERT_TRUE(peer.isListening());
    D2DPeerClient client;
    UploadOutcome outcome;
    std::shared_ptr<D2DPicInfoDO> picture;
    if (GetParam().request == Request::Action) {
        platform::NetService service(QStringLiteral("local."), QStringLiteral("_http._tcp."),
                                     QStringLiteral("Peer"));
        service.setResolved(QStringLiteral("peer.local."), peer.url().port(),
                            {QHostAddress::LocalHost});
        client.sendAction(
            {{QStringLiteral("method"), QStringLiteral("GET")},
             {QStringLiteral("action"), QStringLiteral("requestUserInfo")}},
            &service, [&outcome](int, const QByteArray&) { ++outcome.finished; },
            [&outcome](const QString& error) {
                ++outcome.failed;
                outcome.lastError = error;
            });
    } else {
        const QString path = folder.filePath(QStringLiteral("picture.jpg"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(path, "JPEG"));
        picture = pictureFor(path, peer.url().port());
        picture->setDelegate(&outcome);
        client.postPicture(picture);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.requests().empty(); }, kWaitMs));
    const long long sentWhileBusy = peer.holdWhileServerSends(
        GetParam().answer == HostileAnswer::HugeLength ? 3 : HostileServer::kMostInFlight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.finished + outcome.failed > 0; }, kWaitMs));

    EXPECT_LT(sentWhileBusy, HostileServer::kMostInFlight);
    EXPECT_EQ(outcome.finished, 0);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(outcome.lastError.contains(QString::number(D2DPeerClient::kMaxAnswerBytes)))
        << outcome.lastError.toStdString();
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests().front().method,
              GetParam().request == Request::Action ? "GET" : "POST");
    EXPECT_EQ(peer.requests().front().acceptEncoding, "identity");
}

INSTANTIATE_TEST_SUITE_P(
    , D2DPeerClientReadingTest,
    ::testing::Values(ReadingCase{Request::Action, HostileAnswer::Endless},
                      ReadingCase{Request::Action, HostileAnswer::HugeLength},
                      ReadingCase{Request::Picture, HostileAnswer::Endless},
                      ReadingCase{Request::Picture, HostileAnswer::HugeLength},
                      ReadingCase{Request::Action, HostileAnswer::EndlessChallenge},
                      ReadingCase{Request::Picture, HostileAnswer::EndlessChallenge}),
    [](const auto& info) {
        return std::string(info.param.request == Request::Action ? "Action" : "Picture") + "_" +
               testsupport::hostileAnswerName(info.param.answer);
    });

// A peer that is gone: the failure passed on to the person is the network layer's own words
// ("Failed to connect ..."), not the error's short name.
TEST_F(D2DPictureDeliveryTest, APeerThatIsGoneFailsInTheNetworkLayersOwnWords) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    platform::NetService service(QStringLiteral("local."), QStringLiteral("_http._tcp."),
                                 QStringLiteral("Peer"));
    service.setResolved(QStringLiteral("peer.local."), port, {QHostAddress::LocalHost});
    D2DPeerClient client;
    UploadOutcome outcome;
    client.sendAction(
        {{QStringLiteral("method"), QStringLiteral("GET")},
         {QStringLiteral("action"), QStringLiteral("requestUserInfo")}},
        &service, [&outcome](int, const QByteArray&) { ++outcome.finished; },
        [&outcome](const QString& error) {
            ++outcome.failed;
            outcome.lastError = error;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.finished + outcome.failed > 0; }, kWaitMs));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_FALSE(outcome.lastError.contains(QStringLiteral("Error")))
        << outcome.lastError.toStdString();
    EXPECT_TRUE(outcome.lastError.contains(QStringLiteral("connect"), Qt::CaseInsensitive))
        << outcome.lastError.toStdString();
}

// ---- A peer that plays tricks on a picture's upload -------------------------------------------

// A peer on 127.0.0.1 written on plain sockets, each connection run by the test's script on the
// peer's own thread: it reads the request's head and as much of its body as the script wants, and
// answers whatever the script writes, when it writes it.
class ScriptedPeer {
public:
    class Connection {
    public:
        explicit Connection(int fd) : m_fd(fd) {}
        // The request's head, through its empty line; empty when the client went first.
        std::string readHead() {
            while (m_buffer.find("\r\n\r\n") == std::string::npos) {
                if (!fill()) {
                    return {};
                }
            }
            const size_t end = m_buffer.find("\r\n\r\n") + 4;
            std::string head = m_buffer.substr(0, end);
            m_buffer.erase(0, end);
            return head;
        }
        // Up to `count` bytes of body, fewer when the client closed first.
        std::string readBody(long long count) {
            std::string body;
            while ((long long)body.size() < count) {
                if (m_buffer.empty() && !fill()) {
                    break;
                }
                const size_t n = std::min<size_t>(m_buffer.size(), size_t(count - body.size()));
                body.append(m_buffer, 0, n);
                m_buffer.erase(0, n);
            }
            return body;
        }
        void write(const std::string& bytes) {
            ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }

    private:
        bool fill() {
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return false;
            }
            m_buffer.append(chunk, size_t(n));
            return true;
        }
        int m_fd;
        std::string m_buffer;
    };
    // Runs for each connection, with its number from 0.
    using Script = std::function<void(Connection&, int)>;

    explicit ScriptedPeer(Script script) : m_script(std::move(script)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 16), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] {
            for (int number = 0;; ++number) {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd < 0) {
                    return;
                }
                m_connections.emplace_back([this, fd, number] {
                    Connection connection(fd);
                    m_script(connection, number);
                    ::shutdown(fd, SHUT_RDWR);
                    ::close(fd);
                });
            }
        });
    }
    ~ScriptedPeer() {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
        for (std::thread& connection : m_connections) {
            connection.join();
        }
    }
    int port() const { return m_port; }

private:
    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::vector<std::thread> m_connections;  // touched by the acceptor only until it ends
    std::thread m_acceptor;
};

// The value of a header of `head`, empty when it has none.
std::string headerOf(const std::string& head, const std::string& name) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string key = "\r\n" + name + ":";
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const size_t from = at + key.size();
    std::string value = head.substr(from, head.find("\r\n", from) - from);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// Records every progress told of a picture besides its end.
class ProgressOutcome : public UploadOutcome {
public:
    void picUploadByteWithTotalFromMessageFromPicInfo(qint64 bytes, qint64 total, const Message&,
                                                      const Picture&) override {
        told.push_back({bytes, total});
    }
    std::vector<std::pair<qint64, qint64>> told;
};

struct ResendCase {
    const char* name;
    int redirects;  // answered before the picture is taken; -1: every time
    std::string status;
};

class D2DPictureResendTest : public D2DPictureDeliveryTest,
                             public ::testing::WithParamInterface<ResendCase> {
protected:
    QString writePicture(const QString& name, const QByteArray& content) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        return path;
    }
    static QByteArray pictureBytes(qsizetype size) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            bytes[i] = char(i * 131 % 253);
        }
        return bytes;
    }
};

// A peer that takes the picture whole and sends it on with a redirect that keeps it, again and
// again: every sending is the whole form from its first byte, and the progress the person is shown
// never falls back and never passes the picture's size; a picture delivered ends at its size.
TEST_P(D2DPictureResendTest, EverySendingIsTheWholeFormAndTheProgressNeverFallsBack) {
    const ResendCase& c = GetParam();
    const QByteArray content = pictureBytes(3 * 1024 * 1024 + 5);
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::string boundary;
    ScriptedPeer peer([&](ScriptedPeer::Connection& connection, int number) {
        const std::string head = connection.readHead();
        const std::string length = headerOf(head, "Content-Length");
        const std::string body = connection.readBody(length.empty() ? 0 : std::stoll(length));
        {
            const std::lock_guard lock(mutex);
            bodies.push_back(body);
            const std::string type = headerOf(head, "Content-Type");
            boundary = type.substr(type.find("boundary=") + 9);
        }
        if (c.redirects < 0 || number < c.redirects) {
            connection.write("HTTP/1.1 " + c.status +
                             "\r\nLocation: /post/image\r\nContent-Length: 0\r\n\r\n");
        } else {
            connection.write("HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n{\"status\":\"1\"}");
        }
    });
    const auto picture = pictureFor(writePicture(QStringLiteral("sent.jpg"), content), peer.port());
    ProgressOutcome outcome;
    picture->setDelegate(&outcome);
    D2DPeerClient client;
    client.postPicture(picture);
    ASSERT_TRUE(waitForEnd(outcome));

    const std::lock_guard lock(mutex);
    const int sendings =
        c.redirects < 0 ? platform::BoundedReply::kMaxRedirects + 1 : c.redirects + 1;
    EXPECT_EQ(outcome.finished, c.redirects < 0 ? 0 : 1) << outcome.lastError.toStdString();
    ASSERT_EQ(int(bodies.size()), sendings);
    const std::string form = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"D2DPicInfoDO\"; "
                             "filename=\"sent.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                             content.toStdString() + "\r\n--" + boundary + "--\r\n";
    for (int i = 0; i < sendings; ++i) {
        EXPECT_TRUE(bodies[size_t(i)] == form) << "sending " << i;
    }
    ASSERT_FALSE(outcome.told.empty());
    qint64 before = 0;
    for (const auto& [bytes, total] : outcome.told) {
        EXPECT_EQ(total, content.size());
        EXPECT_GE(bytes, before) << "fell back";
        EXPECT_LE(bytes, total);
        before = bytes;
    }
    if (outcome.finished == 1) {
        EXPECT_EQ(outcome.told.back().first, content.size());
    }
}

INSTANTIATE_TEST_SUITE_P(, D2DPictureResendTest,
                         ::testing::Values(ResendCase{"Direct", 0, "200 OK"},
                                           ResendCase{"Once307", 1, "307 Temporary Redirect"},
                                           ResendCase{"Once308", 1, "308 Permanent Redirect"},
                                           ResendCase{"Thrice307", 3, "307 Temporary Redirect"},
                                           ResendCase{"Endless307", -1, "307 Temporary Redirect"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
