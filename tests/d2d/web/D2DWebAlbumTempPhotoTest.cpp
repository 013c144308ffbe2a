// The web album serves filed photos only: a photo row still marked temporary is neither listed in
// its album's feed nor served as a file, even when it names an album a browser may open, whether
// the main thread or a server worker answers.
#include <QTest>

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/web/D2DWebAlbum.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"
#include "support/RawHttpClient.h"

namespace {

using platform::HttpResponse;

constexpr int kWaitMs = 30000;

class D2DWebAlbumTempPhotoTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        testsupport::resetAlbumStore();
        D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.7"));
        manager = std::make_unique<D2DManager>();
        manager->setLoopbackOnly(true);
        ASSERT_TRUE(manager->startServer());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !manager->d2dServer()->localIP().isEmpty(); }, kWaitMs));
    }
    void TearDown() override {
        manager.reset();
        D2DServer::setLocalAddressOverride(QString());
        PlatformTest::TearDown();
    }

    // The status of a GET of the web album with this run's credential.
    int statusOf(const QByteArray& target) const {
        const D2DServer* server = manager->d2dServer();
        return testsupport::RawHttpClient(quint16(server->port()))
            .authorizedGet(target, server->webAlbumUser(), server->realm(),
                           server->webAlbumPassword())
            .status();
    }
    static QByteArray mediaTarget(int photoID, int rendition) {
        return "/album/ye_mian/photo_files/Media/" + QByteArray::number(photoID) + '/' +
               QByteArray::number(rendition) + ".jpg";
    }

    std::unique_ptr<D2DManager> manager;
};

TEST_F(D2DWebAlbumTempPhotoTest, APhotoNotYetFiledIsNotServedInAnAlbumABrowserMayOpen) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Beach"));
    const auto photos = testsupport::fileSamplePhotos(folder, 2);
    ASSERT_EQ(photos.size(), 2);
    const int filed = photos.at(0)->pID();
    const int temporary = photos.at(1)->pID();
    // The second photo's row names the open album but is not filed yet.
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
        QStringLiteral("UPDATE pelmora_photo SET isTemp = 1 WHERE pID = ?"), temporary));

    D2DWebAlbum& album = manager->webAlbum();
    for (int rendition : {0, 1, 2, 7}) {
        const auto shown = album.responseForPhoto(filed, rendition);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->kind, HttpResponse::Kind::File) << rendition;
        const auto hidden = album.responseForPhoto(temporary, rendition);
        ASSERT_TRUE(hidden);
        EXPECT_EQ(hidden->kind, HttpResponse::Kind::None) << rendition;
        // Asked again, the worker threads answer what the main thread worked out.
        const auto responder = album.workerResponder();
        const auto again = responder->photoResponse(temporary, rendition);
        EXPECT_TRUE(!again || again->kind == HttpResponse::Kind::None) << rendition;
    }
    const auto feed = album.responseForPhotoRSS(folder->cID());
    ASSERT_TRUE(feed && feed->kind == HttpResponse::Kind::Data);
    EXPECT_TRUE(feed->data.contains("Media/" + QByteArray::number(filed) + "/0.jpg"));
    EXPECT_FALSE(feed->data.contains("Media/" + QByteArray::number(temporary) + '/'));

    // What a browser meets over the network, the main thread or a worker answering.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(statusOf(mediaTarget(filed, 0)), 200) << round;
        EXPECT_EQ(statusOf(mediaTarget(temporary, 0)), 404) << round;
        EXPECT_EQ(statusOf(mediaTarget(temporary, 2)), 404) << round;
    }
}

}  // namespace
