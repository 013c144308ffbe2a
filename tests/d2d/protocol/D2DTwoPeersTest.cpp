// Two devices, each a process with its own data folder, device identifier and port, talk over
// loopback: profiles, texts and pictures both ways, with the verdicts that answer them.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "d2d/protocol/D2DPeerProcess.h"

namespace {

// SHA-256 of the file's bytes, or an empty array when the file cannot be opened.
QByteArray sha(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// A solid-colour 320×240 JPEG at quality 90. A failed save is recorded, and the path is returned
// anyway.
QString writePicture(const QString& folder, const QString& name, QColor color) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "JPEG", 90));
    return path;
}

// `a` and `b` are started by member construction before SetUp runs, each in its own process and
// folder.
class D2DTwoPeersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // `ready()` fills in each side's port and device ID from its READY line.
        ASSERT_TRUE(a.ready());
        ASSERT_TRUE(b.ready());
        ASSERT_NE(a.deviceID, b.deviceID);
        a.send(QStringLiteral("peer 127.0.0.1 %1").arg(b.port));
        b.send(QStringLiteral("peer 127.0.0.1 %1").arg(a.port));
        // The second word of PEER is the listed device's ID, so each side must have listed exactly
        // the other.
        ASSERT_EQ(a.waitFor(QStringLiteral("PEER")).section(QLatin1Char(' '), 1, 1), b.deviceID);
        ASSERT_EQ(b.waitFor(QStringLiteral("PEER")).section(QLatin1Char(' '), 1, 1), a.deviceID);
    }

    // `from` sends a text to `to`; `to` receives it and `from` hears it was accepted.
    static void exchangeText(D2DPeerProcess& from, D2DPeerProcess& to, const QString& text) {
        // Command form is `text <deviceID> <text>`. The SENT line's second word is the message ID
        // that the VERDICT line repeats.
        from.send(QStringLiteral("text %1 %2").arg(to.deviceID, text));
        const QString sent = from.waitFor(QStringLiteral("SENT"));
        ASSERT_FALSE(sent.isEmpty());
        // Type 0 marks a text. Word 2 is the sender's ID, and `section(' ', 4)` takes everything
        // from word 4 on, so a text containing spaces survives whole.
        const QString received = to.waitFor(QStringLiteral("RECEIVED 0 "));
        ASSERT_FALSE(received.isEmpty()) << to.seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(received.section(QLatin1Char(' '), 2, 2), from.deviceID);
        EXPECT_EQ(received.section(QLatin1Char(' '), 4), text);
        // Verdict 2 is what the accepted text earns in these exchanges.
        EXPECT_EQ(from.waitFor(QStringLiteral("VERDICT")),
                  QStringLiteral("VERDICT %1 2").arg(sent.section(QLatin1Char(' '), 1, 1)));
    }

    // Same round trip for a picture. The sender reports UPLOADED, then the receiver reports type 1
    // with the stored path.
    static void exchangePicture(D2DPeerProcess& from, D2DPeerProcess& to, const QString& path) {
        from.send(QStringLiteral("pic %1 %2").arg(to.deviceID, path));
        ASSERT_FALSE(from.waitFor(QStringLiteral("UPLOADED")).isEmpty())
            << from.seen.join(QLatin1Char('\n')).toStdString();
        const QString received = to.waitFor(QStringLiteral("RECEIVED 1 "));
        ASSERT_FALSE(received.isEmpty()) << to.seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(received.section(QLatin1Char(' '), 2, 2), from.deviceID);
        const QString stored = received.section(QLatin1Char(' '), 4);
        // The stored copy must be inside the receiver's own data folder.
        EXPECT_TRUE(stored.startsWith(to.home())) << stored.toStdString();
        // The hashes match, so the picture arrived byte for byte.
        EXPECT_EQ(sha(stored), sha(path));
        EXPECT_TRUE(from.waitFor(QStringLiteral("VERDICT")).endsWith(QStringLiteral(" 2")));
    }

    // Destroyed in reverse order: `pictures`, then `b`, then `a`. Each process is sent `quit`, or
    // killed if it does not finish.
    D2DPeerProcess a;
    D2DPeerProcess b;
    QTemporaryDir pictures;
};

TEST_F(D2DTwoPeersTest, ProfilesTextsAndPicturesGoBothWays) {
    exchangeText(a, b, QStringLiteral("Hello from A ünï & more"));
    exchangeText(b, a, QStringLiteral("Hello back"));
    exchangePicture(a, b, writePicture(pictures.path(), QStringLiteral("red.jpg"), Qt::red));
    exchangePicture(b, a, writePicture(pictures.path(), QStringLiteral("blue.jpg"), Qt::blue));
}

TEST_F(D2DTwoPeersTest, TheFirstMessageOfANewPeerWaitsForTheUserKnownPeersDoNot) {
    // The first text from `a` is new to `b`, so `b` logs ASKED before accepting it.
    exchangeText(a, b, QStringLiteral("first"));
    EXPECT_TRUE(b.seen.contains(QStringLiteral("ASKED %1").arg(a.deviceID)));
    // Clearing `seen` leaves only later lines to check. Lines not yet awaited are kept apart and
    // are unaffected.
    b.seen.clear();
    exchangeText(a, b, QStringLiteral("second"));
    EXPECT_FALSE(b.seen.contains(QStringLiteral("ASKED %1").arg(a.deviceID)));
}

TEST_F(D2DTwoPeersTest, AMessageWhileAChatWithAnotherDeviceIsOpenIsNotDelivered) {
    // b chats with a device that is not a: a's text is answered busy and not stored.
    exchangeText(a, b, QStringLiteral("known now"));
    // `c` lives only for this test and is quit when it leaves scope.
    D2DPeerProcess c;
    ASSERT_TRUE(c.ready());
    b.send(QStringLiteral("peer 127.0.0.1 %1").arg(c.port));
    c.send(QStringLiteral("peer 127.0.0.1 %1").arg(b.port));
    ASSERT_FALSE(b.waitFor(QStringLiteral("PEER %1").arg(c.deviceID)).isEmpty());
    ASSERT_FALSE(c.waitFor(QStringLiteral("PEER")).isEmpty());
    // `b` opens a chat with `c`, so a text from `a` meets a chat with another device.
    b.send(QStringLiteral("chat %1").arg(c.deviceID));
    a.send(QStringLiteral("chat %1").arg(b.deviceID));
    a.send(QStringLiteral("text %1 are you there").arg(b.deviceID));
    const QString sent = a.waitFor(QStringLiteral("SENT"));
    ASSERT_FALSE(sent.isEmpty()) << a.seen.join(QLatin1Char('\n')).toStdString();
    // Verdict 0 is the busy answer, and NOTDELIVERED follows for the same message ID.
    EXPECT_EQ(a.waitFor(QStringLiteral("VERDICT")),
              QStringLiteral("VERDICT %1 0").arg(sent.section(QLatin1Char(' '), 1, 1)));
    EXPECT_EQ(a.waitFor(QStringLiteral("NOTDELIVERED")),
              QStringLiteral("NOTDELIVERED %1").arg(sent.section(QLatin1Char(' '), 1, 1)));
}

// A burst of photos each over half of what one address may have waiting at the peer (64 MiB): each
// is taken into the store as it arrives, and its room is free for the next at once, so a known
// peer's photos sent back to back all arrive, whole.
TEST_F(D2DTwoPeersTest, ABurstOfPhotosEachOverHalfTheSendersShareArrivesWhole) {
    constexpr int kPhotos = 4;
    // 64 MiB, that is 67108864 bytes.
    constexpr qint64 kShare = qint64(64) << 20;
    // Noise keeps a JPEG at full quality near two bytes a pixel: 35 MB or so.
    QImage noise(4200, 4200, QImage::Format_RGB32);
    // A fixed seed makes the same noise, and so about the same photo size, on every run.
    QRandomGenerator random(81);
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(noise.scanLine(y));
        random.fillRange(row, noise.width());
    }
    const QString photo = pictures.filePath(QStringLiteral("large.jpg"));
    ASSERT_TRUE(noise.save(photo, "JPEG", 100));
    // Each photo must exceed 32 MiB, so that two waiting at once would overflow the share.
    ASSERT_GT(2 * QFileInfo(photo).size(), kShare) << "two photos must not fit the share at once";
    exchangeText(a, b, QStringLiteral("known now"));
    // All four are sent before any wait, so the uploads overlap at the peer.
    for (int i = 0; i < kPhotos; ++i) {
        a.send(QStringLiteral("pic %1 %2").arg(b.deviceID, photo));
    }
    for (int i = 0; i < kPhotos; ++i) {
        // The shorter prefix "UPLOAD" also catches any other line beginning with it. Such a line
        // fails the check at once instead of waiting out the deadline.
        const QString uploaded = a.waitFor(QStringLiteral("UPLOAD"));
        EXPECT_TRUE(uploaded.startsWith(QStringLiteral("UPLOADED "))) << uploaded.toStdString();
    }
    const QByteArray expected = sha(photo);
    for (int i = 0; i < kPhotos; ++i) {
        const QString received = b.waitFor(QStringLiteral("RECEIVED 1 "));
        ASSERT_FALSE(received.isEmpty()) << b.seen.join(QLatin1Char('\n')).toStdString();
        // Every received copy must hash the same as the one source photo.
        EXPECT_EQ(sha(received.section(QLatin1Char(' '), 4)), expected);
    }
}

TEST(D2DPeerRefusalTest, AMessageTheUserRefusesIsAnsweredRejectedAndNotDelivered) {
    D2DPeerProcess a;
    // `--accept no` makes `b` refuse a new peer's message when asked.
    D2DPeerProcess b({QStringLiteral("--accept"), QStringLiteral("no")});
    ASSERT_TRUE(a.ready());
    ASSERT_TRUE(b.ready());
    a.send(QStringLiteral("peer 127.0.0.1 %1").arg(b.port));
    b.send(QStringLiteral("peer 127.0.0.1 %1").arg(a.port));
    ASSERT_FALSE(a.waitFor(QStringLiteral("PEER")).isEmpty());
    ASSERT_FALSE(b.waitFor(QStringLiteral("PEER")).isEmpty());
    a.send(QStringLiteral("chat %1").arg(b.deviceID));
    a.send(QStringLiteral("text %1 hello").arg(b.deviceID));
    const QString id = a.waitFor(QStringLiteral("SENT")).section(QLatin1Char(' '), 1, 1);
    // Verdict 3 marks the refusal; NOTDELIVERED follows for the same message.
    EXPECT_EQ(a.waitFor(QStringLiteral("VERDICT")), QStringLiteral("VERDICT %1 3").arg(id));
    EXPECT_EQ(a.waitFor(QStringLiteral("NOTDELIVERED")), QStringLiteral("NOTDELIVERED %1").arg(id));
    EXPECT_FALSE(b.seen.join(QLatin1Char('\n')).contains(QStringLiteral("RECEIVED")));
}

}  // namespace
