/*
 * Tests a local-socket channel through which a second start hands a URL to an already running
 * instance. One side listens and emits urlReceived; the other connects, writes the URL and hangs
 * up. Each test gets a server name derived from its fresh sandbox root, so channels of different
 * tests never meet. The cases cover URLs that cannot travel, a name held by a live listener, a
 * stale socket file left by a crash, and garbage or over-long lines from peers. They also cover
 * the ownership and permission rules on the socket's folder, and the runtime folder used when the
 * sandbox path is too long for a socket address.
 */
#include "platform/core/HandOverChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <memory>

#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::HandOverChannel;

// The timeout for waits that should end quickly; it only matters when something hangs.
constexpr int kNeverMs = 20000;

class HandOverChannelTest : public testsupport::PlatformTest {
protected:
    // Unique per test: the name depends on the fresh sandbox root.
    QString name() const { return HandOverChannel::defaultServerName(); }

    // Writes raw bytes as a peer would, then hangs up.
    static void sendRaw(const QString& serverName, const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(serverName);
        ASSERT_TRUE(socket.waitForConnected(kNeverMs));
        socket.write(bytes);
        // Waits until the write buffer drains, so all bytes are out before the hang-up.
        while (socket.bytesToWrite() > 0) {
            ASSERT_TRUE(socket.waitForBytesWritten(kNeverMs));
        }
        socket.disconnectFromServer();
    }
};

TEST_F(HandOverChannelTest, AUrlReachesTheListeningChannel) {
    HandOverChannel channel(name());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &HandOverChannel::urlReceived);
    // The URL mixes a space, a non-ASCII letter, a query and an escaped slash, so the round trip
    // must keep its encoding exactly.
    const QUrl url(QStringLiteral("pelmora-caller:edit:Bild mit Ümlaut?x=1&y=%2F"));
    ASSERT_TRUE(url.isValid());

    ASSERT_TRUE(HandOverChannel::sendToRunningInstance(name(), url, kNeverMs));
    ASSERT_TRUE(received.wait(kNeverMs));
    EXPECT_EQ(received.at(0).at(0).toUrl(), url);
}

TEST_F(HandOverChannelTest, SendingFailsWhenNothingListens) {
    // With no listener the connect fails, so a short timeout is enough.
    EXPECT_FALSE(HandOverChannel::sendToRunningInstance(name(), QUrl(QStringLiteral("a:b")), 1000));
}

TEST_F(HandOverChannelTest, UrlsThatCannotBeHandedOverAreRefused) {
    HandOverChannel channel(name());
    ASSERT_TRUE(channel.listen());
    LogCapture capture;
    // The scheme plus kMaxLineBytes characters exceeds the line limit by the length of the scheme.
    const QUrl tooLong(QStringLiteral("pelmora:") + QString(HandOverChannel::kMaxLineBytes, 'x'));
    for (const QUrl& url : {QUrl(), QUrl(QStringLiteral("no-scheme")), tooLong}) {
        EXPECT_FALSE(HandOverChannel::sendToRunningInstance(name(), url, kNeverMs))
            << url.toString().left(40).toStdString();
    }
    // An empty URL, one with no scheme and an over-long one are each refused, with one log line
    // apiece.
    EXPECT_EQ(capture.lines().size(), 3);
}

TEST_F(HandOverChannelTest, ASecondInstanceCannotTakeALiveName) {
    auto first = std::make_unique<HandOverChannel>(name());
    ASSERT_TRUE(first->listen());
    HandOverChannel second(name());
    EXPECT_FALSE(second.listen());
    // The first instance still owns the name.
    QSignalSpy received(first.get(), &HandOverChannel::urlReceived);
    ASSERT_TRUE(
        HandOverChannel::sendToRunningInstance(name(), QUrl(QStringLiteral("a:b")), kNeverMs));
    EXPECT_TRUE(received.wait(kNeverMs));
    // Destroying the first channel frees the name, and then the second can listen.
    first.reset();
    EXPECT_TRUE(second.listen());
}

TEST_F(HandOverChannelTest, AStaleSocketLeftByACrashIsReplaced) {
    ASSERT_TRUE(platform::Sandbox::ensureFolders());  // the socket's folder, as a start makes it
    // A socket file nobody listens on, as a crashed instance leaves it.
    const QByteArray path = QDir(QDir::tempPath()).filePath(name()).toLocal8Bit();
    // Binding creates the socket file, and closing it without listening or unlinking leaves the
    // file with nothing behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold a terminating zero, which the zero-initialized address supplies, so
    // the path has to be strictly shorter than the array.
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(path)));

    HandOverChannel channel(name());
    // listen has to take this file for stale and replace it.
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &HandOverChannel::urlReceived);
    ASSERT_TRUE(
        HandOverChannel::sendToRunningInstance(name(), QUrl(QStringLiteral("a:b")), kNeverMs));
    EXPECT_TRUE(received.wait(kNeverMs));
}

TEST_F(HandOverChannelTest, GarbageFromPeersIsDroppedAndTheChannelKeepsWorking) {
    HandOverChannel channel(name());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &HandOverChannel::urlReceived);
    // Each row goes out as raw bytes on its own connection. The binary row gives its length so
    // that the embedded zero byte is kept. The endless row is three times the line limit and has
    // no newline.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* logged;
    } cases[] = {
        {"no scheme", "just words\n", "not a URL"},
        {"binary", QByteArray("\xff\xfe\x00\x01:\x80\n", 7), "not a URL"},
        {"bad host", "http://exa mple.com/\n", "not a URL"},
        {"endless line", QByteArray(3 * HandOverChannel::kMaxLineBytes, 'a'), "over-long"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        sendRaw(name(), c.bytes);
        // Peers are handled asynchronously, so the loop waits for the expected log line before it
        // sends the next row.
        EXPECT_TRUE(QTest::qWaitFor([&] { return capture.contains(QString::fromLatin1(c.logged)); },
                                    kNeverMs))
            << c.what;
    }
    // None of the garbage became a URL, and a proper URL sent afterwards still arrives.
    EXPECT_EQ(received.size(), 0);

    const QUrl url(QStringLiteral("pelmora:after:garbage"));
    ASSERT_TRUE(HandOverChannel::sendToRunningInstance(name(), url, kNeverMs));
    ASSERT_TRUE(received.wait(kNeverMs));
    EXPECT_EQ(received.at(0).at(0).toUrl(), url);
}

// The socket's own type and permission bits, links not followed; 0 when nothing is there.
mode_t modeOf(const QString& path) {
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

TEST_F(HandOverChannelTest, TheSocketLivesInAFolderOfOursAloneAndGoesWithTheChannel) {
    // The server name is a path whose folder is the sandbox's tmp folder.
    EXPECT_EQ(QFileInfo(name()).absolutePath(), platform::Sandbox::tmpPath());
    {
        HandOverChannel channel(name());
        ASSERT_TRUE(channel.listen());
        // The folder must be a directory with mode 0700 exactly, and the name must be a socket
        // itself, not a link to one.
        EXPECT_EQ(modeOf(platform::Sandbox::tmpPath()), mode_t(S_IFDIR | 0700));
        EXPECT_TRUE(S_ISSOCK(modeOf(name())));
    }
    // Once the channel is destroyed, the socket file is gone.
    EXPECT_EQ(modeOf(name()), mode_t(0));
}

TEST_F(HandOverChannelTest, AFolderOthersMayEnterIsRefusedByBothSides) {
    ASSERT_TRUE(QDir().mkpath(platform::Sandbox::tmpPath()));
    const QByteArray folder = QFile::encodeName(platform::Sandbox::tmpPath());
    // Each mode lets group or others in: 0755 and 0750 allow reading and entering, and 0703 lets
    // others write and enter.
    for (const mode_t mode : {0755, 0750, 0703}) {
        ASSERT_EQ(::chmod(folder.constData(), mode), 0);
        LogCapture capture;
        HandOverChannel channel(name());
        EXPECT_FALSE(channel.listen()) << std::oct << mode;
        EXPECT_FALSE(
            HandOverChannel::sendToRunningInstance(name(), QUrl(QStringLiteral("a:b")), kNeverMs));
        // Both listen and send are refused, with one log line each.
        EXPECT_EQ(capture.lines().size(), 2) << std::oct << mode;
        EXPECT_TRUE(capture.contains(QStringLiteral("not this user's alone")));
    }
}

TEST_F(HandOverChannelTest, OnlyASocketOfOursIsTakenForStale) {
    ASSERT_TRUE(platform::Sandbox::ensureFolders());
    // A regular file occupies the socket's path; unlike a stale socket, it must be refused and its
    // contents left untouched.
    QFile inTheWay(name());
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.write("keep me");
    inTheWay.close();
    LogCapture capture;
    HandOverChannel channel(name());
    EXPECT_FALSE(channel.listen());
    EXPECT_TRUE(capture.contains(QStringLiteral("in the way")));
    ASSERT_TRUE(inTheWay.open(QIODevice::ReadOnly));
    EXPECT_EQ(inTheWay.readAll(), QByteArray("keep me"));
}

TEST_F(HandOverChannelTest, OnlyAListenerOfOurOwnUserIsHandedUrls) {
    const uid_t us = ::geteuid();
    EXPECT_TRUE(HandOverChannel::mayHandOverTo(us));
    // Three uids other than the effective one must each be refused: the next uid, root when the
    // test does not run as root, and the all-ones value.
    for (const uid_t other : {uid_t(us + 1), uid_t(us == 0 ? 65534 : 0), uid_t(-1)}) {
        EXPECT_FALSE(HandOverChannel::mayHandOverTo(other)) << other;
    }
}

TEST_F(HandOverChannelTest, ASandboxPathTooLongForASocketUsesTheRuntimeFolder) {
    // A home 120 characters deeper than the test's own makes the socket path too long for a socket
    // address.
    const QString deep = home() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    qputenv("PELMORA_HOME", deep.toUtf8());
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Puts the runtime folder variable back however the test ends; an empty previous value is
    // treated as unset.
    const auto restoreRuntime = qScopeGuard([&] {
        if (previousRuntime.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
        }
    });

    // With no runtime folder there is no short enough place, so listen fails and logs that the
    // path is too long.
    qunsetenv("XDG_RUNTIME_DIR");
    {
        LogCapture capture;
        HandOverChannel channel(name());
        EXPECT_FALSE(channel.listen());
        EXPECT_TRUE(capture.contains(QStringLiteral("too long")));
    }

    QTemporaryDir runtime;  // made 0700, as a session's runtime folder is
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Once the runtime folder is set, the name moves into it.
    EXPECT_EQ(QFileInfo(name()).absolutePath(), QDir::cleanPath(runtime.path()));
    HandOverChannel channel(name());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &HandOverChannel::urlReceived);
    ASSERT_TRUE(
        HandOverChannel::sendToRunningInstance(name(), QUrl(QStringLiteral("a:b")), kNeverMs));
    EXPECT_TRUE(received.wait(kNeverMs));
}

TEST_F(HandOverChannelTest, DefaultNamesDifferPerSandbox) {
    const QString here = HandOverChannel::defaultServerName();
    // The name stays the same within one sandbox and changes when the sandbox home variable points
    // elsewhere.
    EXPECT_EQ(HandOverChannel::defaultServerName(), here);
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    qputenv("PELMORA_HOME", other.path().toUtf8());
    EXPECT_NE(HandOverChannel::defaultServerName(), here);
}

}  // namespace
