// A chat row's icon load: which icon file each picture has (the album photo's icon rendition for
// the user's own pictures, the received file's "_icon" twin for the peer's), and that every icon
// that decodes, and only those, reaches the delegate from the queue's thread with its message and
// position.
#include "d2d/chat/RenderOperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include "d2d/chat/CellInfo.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/services/DeviceFacts.h"
#include "support/PlatformTest.h"

namespace {

struct Delivery {
    qint32 messageID;
    int position;
    QSize size;
    bool onMainThread;
};

class Collector : public RenderOperationDelegate {
public:
    void renderOperationDidFinishWithImage(RenderOperation*, qint32 messageID, int position,
                                           const QImage& image) override {
        const QMutexLocker lock(&m_mutex);
        m_deliveries.append({messageID, position, image.size(),
                             QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    QList<Delivery> deliveries() const {
        const QMutexLocker lock(&m_mutex);
        return m_deliveries;
    }

private:
    mutable QMutex m_mutex;
    QList<Delivery> m_deliveries;
};

class RenderOperationTest : public testsupport::PlatformTest {
protected:
    // A message of `sender` with one picture per file path (the message is kept: its pictures
    // only point back at it).
    CellInfo rowOf(const QString& sender, const QStringList& files, qint32 messageID) {
        auto user = std::make_shared<D2DUserInfoDO>();
        user->setDeviceID(sender);
        auto message = D2DMessageInfoDO::init();
        message->setMessageID(messageID);
        message->setMessageSender(user);
        CellInfo row;
        row.messageID = messageID;
        row.fromSelf = sender == platform::DeviceFacts::uniqueIdentifier();
        for (const QString& file : files) {
            auto picture = D2DPicInfoDO::init();
            picture->setPicUrl(QUrl::fromLocalFile(file).toString());
            message->addPic(picture);
            row.receivedImageInfoArray.append(picture);
        }
        row.numberOfImagesToReceive = int(files.size());
        m_messages.append(message);
        return row;
    }
    QString folder(const QString& name) const {
        const QString path = home() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    static void writeIcon(const QString& path, QSize size) {
        QImage icon(size, QImage::Format_RGB32);
        icon.fill(Qt::darkGreen);
        ASSERT_TRUE(icon.save(path, "JPEG"));
    }
    // Runs the operation on a queue of its own, as a bubble view does, and waits for it.
    static QList<Delivery> run(const CellInfo& row) {
        Collector collector;
        QThreadPool queue;
        queue.start(new RenderOperation(row, &collector));
        queue.waitForDone();
        return collector.deliveries();
    }

private:
    QList<std::shared_ptr<D2DMessageInfoDO>> m_messages;
};

TEST_F(RenderOperationTest, APeersPicturesUseTheReceivedFilesIconTwins) {
    const QString received = folder(QStringLiteral("peer/M00000004"));
    const QStringList files{received + QStringLiteral("/P00000001.jpg"),
                            received + QStringLiteral("/P00000002.jpg"),
                            received + QStringLiteral("/P00000003.jpg")};
    const CellInfo row = rowOf(QStringLiteral("PEER-DEVICE-1"), files, 4);
    EXPECT_EQ(RenderOperation::iconPathsOf(row),
              (QStringList{received + QStringLiteral("/P00000001_icon.jpg"),
                           received + QStringLiteral("/P00000002_icon.jpg"),
                           received + QStringLiteral("/P00000003_icon.jpg")}));
}

TEST_F(RenderOperationTest, OwnPicturesUseTheAlbumPhotosIconRendition) {
    const QString photoFolder = folder(QStringLiteral("library/12"));
    const CellInfo row = rowOf(platform::DeviceFacts::uniqueIdentifier(),
                               {photoFolder + QStringLiteral("/modify.jpg")}, 9);
    EXPECT_EQ(RenderOperation::iconPathsOf(row),
              QStringList{photoFolder + QStringLiteral("/icon.jpg")});
}

// Icons that decode go to the delegate with their positions; a missing file and one that is no
// picture are skipped, and so are pictures beyond the row's count.
TEST_F(RenderOperationTest, OnlyIconsThatDecodeReachTheDelegateOffTheMainThread) {
    const QString received = folder(QStringLiteral("peer/M00000007"));
    QStringList files;
    for (int i = 1; i <= 4; ++i) {
        files.append(received + QStringLiteral("/P%1.jpg").arg(i, 8, 10, QLatin1Char('0')));
    }
    CellInfo row = rowOf(QStringLiteral("PEER-DEVICE-1"), files, 7);
    const QStringList icons = RenderOperation::iconPathsOf(row);
    writeIcon(icons.at(0), QSize(30, 20));
    // icons.at(1) missing
    QFile garbage(icons.at(2));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    writeIcon(icons.at(3), QSize(12, 16));

    QList<Delivery> got = run(row);
    std::sort(got.begin(), got.end(),
              [](const Delivery& a, const Delivery& b) { return a.position < b.position; });
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(0).position, 0);
    EXPECT_EQ(got.at(0).size, QSize(30, 20));
    EXPECT_EQ(got.at(1).position, 3);
    EXPECT_EQ(got.at(1).size, QSize(12, 16));
    for (const Delivery& delivery : got) {
        EXPECT_EQ(delivery.messageID, 7);
        EXPECT_FALSE(delivery.onMainThread);
    }

    // A row that counts fewer pictures than it lists loads only those.
    row.numberOfImagesToReceive = 1;
    got = run(row);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.at(0).position, 0);
}

TEST_F(RenderOperationTest, ARowWithoutIconsTellsNothing) {
    const QString received = folder(QStringLiteral("peer/M00000008"));
    const CellInfo row =
        rowOf(QStringLiteral("PEER-DEVICE-1"), {received + QStringLiteral("/P00000001.jpg")}, 8);
    EXPECT_TRUE(run(row).isEmpty());
    EXPECT_TRUE(run(CellInfo()).isEmpty());
}

}  // namespace
