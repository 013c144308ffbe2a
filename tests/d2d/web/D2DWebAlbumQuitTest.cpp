// Quitting while a browser's upload is being filed: the decode it waits for is cut short, and the
// browser is told the upload did not complete (503, or its connection closed), not that its file
// was no picture; nothing is said in the log and nothing of the upload is kept.
#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

#include "album/store/AlbumDBService.h"
#include "d2d/D2DNames.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/server/D2DPeerRequests.h"
#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DFileService.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsidePicture.h"
#include "support/AlbumFixtures.h"
#include "support/HeldDecoders.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/RawHttpClient.h"

namespace {

constexpr int kWaitMs = 30000;

// Every file under `folder`, its subfolders included.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    files.sort();
    return files;
}

class D2DWebAlbumQuitTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        testsupport::resetAlbumStore();
        D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.7"));
        manager = std::make_unique<D2DManager>();
        manager->setLoopbackOnly(true);
        ASSERT_TRUE(manager->startServer());
    }
    void TearDown() override {
        manager.reset();
        D2DServer::setLocalAddressOverride(QString());
        PlatformTest::TearDown();
    }

    std::unique_ptr<D2DManager> manager;
};

TEST_F(D2DWebAlbumQuitTest, AnUploadCutShortByQuittingIsAnsweredSoAndLeavesNothing) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Inbox"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "JPEG"));

    D2DServer& server = *manager->d2dServer();
    const testsupport::RawHttpClient client(quint16(server.port()));
    const QByteArray target = "/album/photo/upload/" + QByteArray::number(folder->cID());
    const QByteArray nonce = testsupport::RawHttpClient::challengeParameter(
        client.exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), "nonce");
    ASSERT_FALSE(nonce.isEmpty());
    const QByteArray request =
        d2drequests::post(target, d2drequests::multipartBody(jpeg),
                          testsupport::RawHttpClient::digestAuthorization(
                              server.webAlbumUser(), server.realm(), server.webAlbumPassword(),
                              "POST", target, nonce));
    const QStringList filesBefore = filesUnder(home());

    // The pool's workers are held, so the filing waits for its decode until the quit comes; the
    // quit comes as the filing begins.
    testsupport::HeldDecoders held;
    QObject observer;
    bool filing = false;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, d2dnames::kNewFileUploaded, [&filing](const platform::Notification&) {
            filing = true;
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        });
    const LogCapture log;
    std::future<testsupport::RawHttpResult> answer =
        std::async(std::launch::async, [&client, &request] { return client.exchange(request); });
    QTimer never;  // the test fails rather than hangs when the upload never reaches its filing
    never.setSingleShot(true);
    QObject::connect(&never, &QTimer::timeout, [] { QCoreApplication::quit(); });
    never.start(kWaitMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    never.stop();
    const testsupport::RawHttpResult result = answer.get();
    held.release();
    platform::OutsidePicture::decoders().waitForDone();
    manager.reset();

    ASSERT_TRUE(filing) << "the upload never reached its filing";
    EXPECT_TRUE(result.status() == 503 || (result.status() == 0 && result.closedByServer))
        << "answered " << result.status() << ": " << result.response.left(300).toStdString();
    EXPECT_EQ(log.lines(), QStringList());
    EXPECT_EQ(AlbumDBService::sharedAlbumDBService().getPhotoCountOfAlbumCategory(folder->cID()),
              0);
    QStringList kept;
    for (const QString& file : filesUnder(home())) {
        if (!filesBefore.contains(file) && !file.contains(QLatin1String("sqlite"))) {
            kept.append(file);
        }
    }
    EXPECT_EQ(kept, QStringList());
}

}  // namespace
