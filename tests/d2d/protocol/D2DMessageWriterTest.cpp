// A received picture's preview and icon are made among the other outside pictures: on their pool,
// two decodes at a time. Seen from the user's side with two devices, each a process of its own: a
// peer sends ten large progressive photos at once and the receiver's peak memory stays within what
// two decodes take; and in this process, the renditions of a stored message wait for that pool.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "d2d/D2DNames.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/protocol/D2DMessageWriter.h"
#include "d2d/protocol/D2DPeerProcess.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsidePicture.h"
#include "support/HeldDecoders.h"
#include "support/PlatformTest.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The peak resident memory of a process, in bytes (VmHWM); -1 when it cannot be read.
qint64 peakResidentBytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// What a progressive JPEG's decoder holds whatever the scale it decodes at: every coefficient of
// the full-size picture (64 of 2 bytes per 8 x 8 block of each component, each component's
// blocks rounded up to whole units of its sampling). Read from the frame header; -1 without one.
qint64 coefficientBytes(const QByteArray& jpeg) {
    const qsizetype sof = jpeg.indexOf("\xFF\xC2");
    if (sof < 0 || jpeg.size() < sof + 10) {
        return -1;
    }
    const auto byteAt = [&](qsizetype at) { return int(uchar(jpeg.at(at))); };
    const int height = byteAt(sof + 5) << 8 | byteAt(sof + 6);
    const int width = byteAt(sof + 7) << 8 | byteAt(sof + 8);
    const int components = byteAt(sof + 9);
    int hMax = 1;
    int vMax = 1;
    for (int c = 0; c < components; ++c) {
        hMax = std::max(hMax, byteAt(sof + 11 + 3 * c) >> 4);
        vMax = std::max(vMax, byteAt(sof + 11 + 3 * c) & 15);
    }
    const auto ceilDiv = [](qint64 a, qint64 b) { return (a + b - 1) / b; };
    qint64 total = 0;
    for (int c = 0; c < components; ++c) {
        const int h = byteAt(sof + 11 + 3 * c) >> 4;
        const int v = byteAt(sof + 11 + 3 * c) & 15;
        const qint64 columns = ceilDiv(ceilDiv(qint64(width) * h, hMax), 8);
        const qint64 rows = ceilDiv(ceilDiv(qint64(height) * v, vMax), 8);
        total += ceilDiv(columns, h) * h * ceilDiv(rows, v) * v * 64 * 2;
    }
    return total;
}

// A progressive photo of `side` x `side` pixels with something in it (shades that change across
// it), written to `path`.
bool writeProgressivePhoto(const QString& path, int side) {
    QImage picture(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < side; ++x) {
            row[x] = qRgb((x / 16) % 256, (y / 16) % 256, ((x ^ y) / 64) % 256);
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(40);
    writer.setProgressiveScanWrite(true);
    return writer.write(picture);
}

TEST(D2DMessageWriterPeerTest, TenLargeProgressivePhotosAtOnceTakeTheMemoryOfTwoDecodes) {
    constexpr int kPictures = 10;
    constexpr int kSide = 8000;
    // Besides the two decodes' coefficients: what each decode outputs at its DCT scale (1000 x
    // 1000 pixels here) and scales to the preview, the files read whole (a few MiB each), the
    // pool's and the server's threads, and the allocator's slack.
    constexpr qint64 kMargin = 160 * kMiB;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks aside for a while, which would count as the
    // receiver's own memory: the peers run without that quarantine.
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS",
            sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") + "quarantine_size_mb=0");
    const auto restoreOptions = qScopeGuard([sanitizerOptions] {
        if (sanitizerOptions.isNull()) {
            qunsetenv("ASAN_OPTIONS");
        } else {
            qputenv("ASAN_OPTIONS", sanitizerOptions);
        }
    });
#endif
    D2DPeerProcess sender;
    D2DPeerProcess receiver;
    ASSERT_TRUE(sender.ready());
    ASSERT_TRUE(receiver.ready());
    sender.send(QStringLiteral("peer 127.0.0.1 %1").arg(receiver.port));
    receiver.send(QStringLiteral("peer 127.0.0.1 %1").arg(sender.port));
    ASSERT_FALSE(sender.waitFor(QStringLiteral("PEER")).isEmpty());
    ASSERT_FALSE(receiver.waitFor(QStringLiteral("PEER")).isEmpty());

    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString first = pictures.filePath(QStringLiteral("photo0.jpg"));
    ASSERT_TRUE(writeProgressivePhoto(first, kSide));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 oneDecode = coefficientBytes(file.readAll());
    ASSERT_GT(oneDecode, 100 * kMiB) << "not a large progressive photo";
    for (int i = 1; i < kPictures; ++i) {
        ASSERT_TRUE(QFile::copy(first, pictures.filePath(QStringLiteral("photo%1.jpg").arg(i))));
    }

    const qint64 before = peakResidentBytes(receiver.processId());
    ASSERT_GT(before, 0);
    for (int i = 0; i < kPictures; ++i) {
        sender.send(
            QStringLiteral("pic %1 %2")
                .arg(receiver.deviceID, pictures.filePath(QStringLiteral("photo%1.jpg").arg(i))));
    }
    QStringList received;
    for (int i = 0; i < kPictures; ++i) {
        const QString line = receiver.waitFor(QStringLiteral("RECEIVED 1 "));
        ASSERT_FALSE(line.isEmpty())
            << receiver.seen.join(QLatin1Char('\n')).toStdString() << "\n--- sender:\n"
            << sender.seen.join(QLatin1Char('\n')).toStdString();
        received.append(line.section(QLatin1Char(' '), 4));
    }
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_FALSE(receiver.waitFor(QStringLiteral("ICON")).isEmpty())
            << receiver.seen.join(QLatin1Char('\n')).toStdString();
    }
    const qint64 peak = peakResidentBytes(receiver.processId());

    // Every picture arrived with its preview (the photo fitted into 640 x 960) and its icon.
    for (const QString& path : std::as_const(received)) {
        const QString stem = path.chopped(4);
        EXPECT_EQ(QImageReader(stem + QStringLiteral("_preview.jpg")).size(), QSize(640, 640))
            << path.toStdString();
        EXPECT_EQ(QImageReader(stem + QStringLiteral("_icon.jpg")).size(), QSize(100, 100))
            << path.toStdString();
    }
    EXPECT_LE(peak - before, 2 * oneDecode + kMargin)
        << "the receiver grew by " << (peak - before) / kMiB << " MiB; one decode holds "
        << oneDecode / kMiB << " MiB";
}

// A message's pictures, stored as the manager stores an accepted one, get their renditions on the
// pool of outside pictures: held while that pool's workers are busy, and there once it is idle.
class D2DMessageWriterTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        D2DSqliteWrapper::getInstense().close();
        PlatformTest::TearDown();
    }
};

TEST_F(D2DMessageWriterTest, AReceivedPicturesRenditionsAreMadeOnThePoolOfOutsidePictures) {
    constexpr int kPictures = 3;
    constexpr int kWaitMs = 60000;
    // Long enough for a thread of its own to make them, had they one.
    constexpr int kHeldMs = 3000;
    const QString deviceID = QStringLiteral("ABCDEF01-2345-6789-ABCD-EF0123456789");
    ASSERT_TRUE(D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID));
    auto sender = std::make_shared<D2DUserInfoDO>();
    sender->setDeviceID(deviceID);
    sender->setUserName(QStringLiteral("Peer"));
    const QString folder = D2DFileService::rootPath() + QStringLiteral("/tmp/") + deviceID;
    ASSERT_TRUE(QDir().mkpath(folder));
    auto message = D2DMessageInfoDO::init();
    message->setMessageType(1);
    message->setDeviceID(deviceID);
    message->setMessageSender(sender);
    message->setMessageReciever(D2DLogicService().getSelfUserInfo());
    message->setMessageID(D2DLogicService().getMaxMessageID() + 1);
    for (int i = 0; i < kPictures; ++i) {
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(40 * i, 200, 200));
        const QString path = QStringLiteral("%1/P%2.jpg").arg(folder).arg(i + 1, 8, 10, QChar('0'));
        ASSERT_TRUE(image.save(path, "JPEG"));
        auto picture = D2DPicInfoDO::init();
        picture->setPicUrl(QUrl::fromLocalFile(path).toString());
        message->addPic(picture);
    }

    // Both workers of the pool are held while the message is stored and after.
    testsupport::HeldDecoders held;
    QObject context;
    int notices = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &context, d2dnames::kFinishCreatingIconNotice,
        [&](const platform::Notification&) { ++notices; });
    ASSERT_TRUE(D2DMessageWriter::storeReceived(message, &context));
    ASSERT_EQ(message->pics().size(), kPictures);
    const auto made = [&] {
        return std::count_if(message->pics().cbegin(), message->pics().cend(), [](const auto& p) {
            return QFile::exists(p->getPreviewImagePath()) || QFile::exists(p->getIconImagePath());
        });
    };
    // While the pool is busy nothing is made (a thread of its own would make them at once).
    EXPECT_FALSE(QTest::qWaitFor([&] { return made() > 0; }, kHeldMs));
    EXPECT_EQ(notices, 0);

    // Once its workers are free, the pool makes every rendition and the context hears of each.
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices == kPictures; }, kWaitMs));
    for (const auto& picture : message->pics()) {
        EXPECT_EQ(QImageReader(picture->getPreviewImagePath()).size(), QSize(640, 480))
            << picture->getBigImagePath().toStdString();
        EXPECT_EQ(QImageReader(picture->getIconImagePath()).size(), QSize(100, 75))
            << picture->getBigImagePath().toStdString();
    }
}

// Renditions an earlier run left unmade (it ended while they waited for the pool) are made when the
// device link starts, on the pool of outside pictures: a received picture missing its preview, its
// icon or both gets them, the context hears of each; one that has both, and a picture file
// outside a sender's message folder, are left as they are.
TEST_F(D2DMessageWriterTest, RenditionsAnEarlierRunLeftUnmadeAreMadeWhenTheLinkStarts) {
    constexpr int kWaitMs = 60000;
    const QString root = D2DFileService::rootPath();
    const QString messageFolder =
        root + QStringLiteral("/ABCDEF01-2345-6789-ABCD-EF0123456789/M00000003");
    struct Row {
        const char* name;
        QString picture;
        bool hasPreview;
        bool hasIcon;
        bool remade;
    };
    const QList<Row> rows{
        {"both missing", messageFolder + QStringLiteral("/P00000011.jpg"), false, false, true},
        {"icon missing", messageFolder + QStringLiteral("/P00000012.jpg"), true, false, true},
        {"preview missing", messageFolder + QStringLiteral("/P00000013.jpg"), false, true, true},
        {"both there", messageFolder + QStringLiteral("/P00000014.jpg"), true, true, false},
        {"not a sender's folder", root + QStringLiteral("/webroot/M00000003/P00000015.jpg"), false,
         false, false},
    };
    const QByteArray kept = "kept as it was";
    const auto stem = [](const QString& picture) { return picture.chopped(4); };
    for (const Row& row : rows) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(row.picture).path()));
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(row.picture, "JPEG"));
        for (const auto& [there, suffix] :
             {std::pair{row.hasPreview, "_preview.jpg"}, std::pair{row.hasIcon, "_icon.jpg"}}) {
            QFile file(stem(row.picture) + QLatin1String(suffix));
            if (there) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(kept);
            }
        }
    }
    D2DManager manager;
    manager.setLoopbackOnly(true);
    QList<int> heard;
    platform::NotificationCenter::defaultCenter().addObserver(
        &manager, d2dnames::kFinishCreatingIconNotice, [&](const platform::Notification& notice) {
            heard.append(notice.userInfo.value(QStringLiteral("PicID")).toInt());
        });
    {
        // Made on the pool: nothing while its workers are held, though the start is over.
        const testsupport::HeldDecoders held;
        ASSERT_TRUE(manager.startServer());
        QCoreApplication::processEvents();
        for (const Row& row : rows) {
            EXPECT_EQ(QFile::exists(stem(row.picture) + QStringLiteral("_icon.jpg")), row.hasIcon)
                << row.name;
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 3; }, kWaitMs));
    platform::OutsidePicture::decoders().waitForDone();
    QCoreApplication::processEvents();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (QList<int>{11, 12, 13}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString preview = stem(row.picture) + QStringLiteral("_preview.jpg");
        const QString icon = stem(row.picture) + QStringLiteral("_icon.jpg");
        if (row.remade) {
            EXPECT_EQ(QImageReader(preview).size(), QSize(640, 480));
            EXPECT_EQ(QImageReader(icon).size(), QSize(100, 75));
            continue;
        }
        for (const auto& [there, path] :
             {std::pair{row.hasPreview, preview}, std::pair{row.hasIcon, icon}}) {
            QFile file(path);
            EXPECT_EQ(file.exists(), there) << path.toStdString();
            if (there && file.open(QIODevice::ReadOnly)) {
                EXPECT_EQ(file.readAll(), kept);
            }
        }
    }
    platform::NotificationCenter::defaultCenter().removeObserver(&manager);
}

}  // namespace
