// Giving up a request while its host name is looked up returns at once, however long the name
// server takes: the test runs itself again in namespaces of its own (user, mount, network) whose
// name server, on 127.0.0.1, takes every question and never answers, and there a main-thread
// timer keeps firing while requests are given up each way.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/http/BoundedReply.h"

namespace {

using platform::BoundedReply;
using namespace std::chrono_literals;

constexpr const char* kChildVariable = "PELMORA_TEST_SILENT_NAME_SERVER";
// How long the silent name server holds each lookup; every bound below is far under it.
constexpr int kHangSeconds = 20;
// The largest gap between a 20 ms timer's ticks allowed: generous for a loaded machine, far
// under the hang.
constexpr qint64 kMostGapMs = 2000;
constexpr int kSkipped = 77;

[[noreturn]] void notReady(const char* why) {
    std::printf("NOTREADY %s: %s\n", why, std::strerror(errno));
    std::fflush(stdout);
    ::_exit(kSkipped);
}

// Inside the namespaces: the loopback up, a resolv.conf naming 127.0.0.1 in place of the
// machine's, and a socket there that takes every question and answers none.
int silentNameServer(const QString& folder) {
    const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    if (control < 0 || ::ioctl(control, SIOCSIFFLAGS, &loopback) != 0) {
        notReady("the loopback cannot be set up");
    }
    ::close(control);
    const QString conf = folder + QStringLiteral("/resolv.conf");
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("nameserver 127.0.0.1\noptions timeout:%1 attempts:1\n")
                       .arg(kHangSeconds)
                       .toUtf8()) < 0) {
        notReady("no resolv.conf can be written");
    }
    file.close();
    if (::mount(conf.toLocal8Bit().constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) !=
        0) {
        notReady("resolv.conf cannot be replaced");
    }
    const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(53);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        notReady("no name server can listen on 127.0.0.1:53");
    }
    return server;
}

// The largest gap between ticks of a 20 ms main-thread timer while it lives.
class TickWatch {
public:
    TickWatch() {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_largest = std::max(m_largest, m_clock.restart()); });
        m_timer.start(20);
    }
    qint64 largestGap() const { return std::max(m_largest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_largest = 0;
};

struct GivingUp {
    const char* way;
    BoundedReply::Limits limits;
    int silenceMs;  // the request's transfer time-out, 0 for none
    // Done to the running request 300 ms in, when it is not left to end by itself; null for none.
    std::function<void(BoundedReply*&)> act;
    BoundedReply::Outcome expected;  // Running when it never finishes
};

void runInsideTheNamespaces() {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int server = silentNameServer(folder.path());
    const QUrl address(QStringLiteral("http://never-answered.example/tile.png"));
    const GivingUp ways[] = {
        {"deadline", {64 * 1024, 300ms}, 0, nullptr, BoundedReply::Outcome::TooLate},
        {"silence", {64 * 1024, 60s}, 300, nullptr, BoundedReply::Outcome::Unreachable},
        {"abort",
         {64 * 1024, 60s},
         0,
         [](BoundedReply*& r) { r->abort(); },
         BoundedReply::Outcome::Running},
        {"delete",
         {64 * 1024, 60s},
         0,
         [](BoundedReply*& r) {
             delete r;
             r = nullptr;
         },
         BoundedReply::Outcome::Running},
    };
    for (const GivingUp& way : ways) {
        const TickWatch ticks;
        QNetworkRequest request(address);
        request.setTransferTimeout(way.silenceMs);
        BoundedReply* reply = BoundedReply::get(request, way.limits);
        if (way.act) {
            QTest::qWait(300);
            way.act(reply);
            QTest::qWait(300);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) << way.way;
        }
        if (reply != nullptr) {
            EXPECT_EQ(reply->outcome(), way.expected) << way.way;
            delete reply;
        }
        EXPECT_LT(ticks.largestGap(), kMostGapMs) << way.way;
    }
    // Quitting: a request still looking up its name when the process ends, as at a quit.
    auto* left =
        BoundedReply::get(QNetworkRequest(address), {64 * 1024, 60s}, QCoreApplication::instance());
    QTest::qWait(300);
    EXPECT_FALSE(left->isFinished());
    ::close(server);
}

TEST(BoundedReplyNameLookupTest, GivingUpARequestWhileItsNameIsLookedUpReturnsAtOnce) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        runInsideTheNamespaces();
        return;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        GTEST_SKIP() << "unshare is not installed: no namespaces can be made";
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    // The child's own runtime folder, so that whatever it writes on stderr is its own doing.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    child.setProcessEnvironment(environment);
    const QString filter =
        QStringLiteral("--gtest_filter=BoundedReplyNameLookupTest.") +
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    child.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                          QStringLiteral("--mount"), QStringLiteral("--net"), QStringLiteral("--"),
                          QCoreApplication::applicationFilePath(), filter});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Each way given up waits out a whole lookup where a give-up waits for the resolver: far
    // over this.
    const bool ended = child.waitForFinished(kHangSeconds * 3 * 1000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray said = child.readAllStandardOutput();
    const QByteArray complained = child.readAllStandardError();
    if (ended && child.exitCode() == kSkipped) {
        GTEST_SKIP() << "no namespaces here: " << said.trimmed().constData();
    }
    if (ended && child.exitCode() == 1 && said.isEmpty() && complained.contains("unshare failed")) {
        GTEST_SKIP() << "no namespaces here: " << complained.trimmed().constData();
    }
    ASSERT_TRUE(ended) << "still waiting on a name lookup\n" << said.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << said.constData();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.constData();
    EXPECT_EQ(complained, QByteArray()) << "a quit says nothing";
}

}  // namespace
