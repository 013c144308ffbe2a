#include "d2d/server/D2DFileSender.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A connected pair on 127.0.0.1 and a file of kFileBytes to send from one end to the other.
class D2DFileSenderTest : public ::testing::Test {
protected:
    static constexpr qint64 kFileBytes = qint64(12) << 20;  // more than the socket buffers hold

    void SetUp() override {
        ASSERT_TRUE(m_listener.listen(QHostAddress::LocalHost));
        m_client.setReadBufferSize(256 * 1024);  // the kernel holds the rest: the sender waits
        m_client.connectToHost(QHostAddress::LocalHost, m_listener.serverPort());
        ASSERT_TRUE(m_listener.waitForNewConnection(10000));
        m_server.reset(m_listener.nextPendingConnection());
        ASSERT_TRUE(m_client.waitForConnected(10000));
        m_bytes.resize(kFileBytes);
        for (qint64 i = 0; i < kFileBytes; ++i) {
            m_bytes[i] = char((i * 2654435761u) >> 24);
        }
        ASSERT_TRUE(m_file.open());
        ASSERT_EQ(m_file.write(m_bytes), kFileBytes);
        ASSERT_TRUE(m_file.flush());
    }

    std::unique_ptr<D2DFileSender> sender(qint64 offset, qint64 length) {
        auto made = std::make_unique<D2DFileSender>(m_server->socketDescriptor(), m_file.handle(),
                                                    offset, length);
        QObject::connect(made.get(), &D2DFileSender::finished, [this] { ++m_finished; });
        QObject::connect(made.get(), &D2DFileSender::failed, [this] { ++m_failed; });
        return made;
    }

    QTcpServer m_listener;
    QTcpSocket m_client;
    std::unique_ptr<QTcpSocket> m_server;
    QTemporaryFile m_file;
    QByteArray m_bytes;
    int m_finished = 0;
    int m_failed = 0;
};

TEST_F(D2DFileSenderTest, SendsExactlyTheRangeWhileTheReaderTakesItsTime) {
    const auto sending = sender(1000, kFileBytes - 2000);
    sending->start();
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += m_client.readAll();
            return m_finished == 1 && m_client.bytesAvailable() == 0 &&
                   received.size() >= kFileBytes - 2000;
        },
        60000));
    EXPECT_EQ(m_failed, 0);
    EXPECT_TRUE(received == m_bytes.mid(1000, kFileBytes - 2000));
}

// A reader that goes away midway ends the sending with a failure, and the process lives on.
TEST_F(D2DFileSenderTest, ReaderGoneFails) {
    const auto sending = sender(0, kFileBytes);
    sending->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_client.bytesAvailable() > 0; }, 10000));
    m_client.abort();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_failed == 1; }, 20000));
    EXPECT_EQ(m_finished, 0);
}

// The socket's owner saw the reader go and closed its side first: the sender's next write meets a
// broken pipe, which must fail the sending, not end the process.
TEST_F(D2DFileSenderTest, ReaderGoneBeforeTheFirstByteFails) {
    const auto sending = sender(0, kFileBytes);
    m_client.abort();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_server->state() == QAbstractSocket::UnconnectedState; }, 10000));
    sending->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_failed == 1; }, 10000));
    EXPECT_EQ(m_finished, 0);
}

TEST_F(D2DFileSenderTest, FileShorterThanPromisedFails) {
    const auto sending = sender(kFileBytes - 10, 20);
    sending->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_failed == 1; }, 10000));
    EXPECT_EQ(m_finished, 0);
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += m_client.readAll();
            return received.size() >= 10;
        },
        10000));
    EXPECT_EQ(received, m_bytes.right(10));
}

}  // namespace
