#include "platform/services/RemoteImageLoader.h"

#include <QFileInfo>

#include <QTest>

#include <gtest/gtest.h>

#include "ResourceFixtures.h"
#include "platform/ui/ImageView.h"
#include "support/HostileServer.h"
#include "support/PngChunks.h"
#include "support/ResourceServerTest.h"

namespace {

using RemoteImageLoaderTest = testsupport::ResourceServerTest;

TEST_F(RemoteImageLoaderTest, PicturesComeOnceThenFromMemoryAndDisk) {
    const QByteArray png = rpkfixtures::picturePng(QStringLiteral("i"), Qt::blue, 40, 30);
    server().setAnswer(QStringLiteral("/icon.png"), FakeResourceServer::Answer::withBody(png));
    const QString url = server().baseUrl() + QStringLiteral("/icon.png");
    QImage placeholder(5, 5, QImage::Format_ARGB32);
    placeholder.fill(Qt::red);
    platform::RemoteImageLoader& loader = platform::RemoteImageLoader::shared();
    loader.clearMemoryCache();

    platform::ImageView view;
    loader.setImageWithUrl(&view, url, placeholder);
    EXPECT_EQ(view.image().size(), QSize(5, 5));
    ASSERT_TRUE(waitFor([&] { return view.image().size() == QSize(40, 30); }));
    EXPECT_TRUE(QFileInfo(platform::RemoteImageLoader::cacheFilePath(url)).isFile());

    platform::ImageView again;
    loader.setImageWithUrl(&again, url, placeholder);
    EXPECT_EQ(again.image().size(), QSize(40, 30));
    loader.clearMemoryCache();
    platform::ImageView fromDisk;
    loader.setImageWithUrl(&fromDisk, url, placeholder);
    EXPECT_EQ(fromDisk.image().size(), QSize(40, 30));
    EXPECT_EQ(server().hits(QStringLiteral("/icon.png")), 1);
}

TEST_F(RemoteImageLoaderTest, OtherSchemesAndLateAnswersForAReusedViewKeepThePlaceholder) {
    QImage placeholder(5, 5, QImage::Format_ARGB32);
    placeholder.fill(Qt::red);
    platform::RemoteImageLoader& loader = platform::RemoteImageLoader::shared();
    platform::ImageView view;
    for (const QString& url :
         {QStringLiteral("file:///etc/hosts"), QStringLiteral("<null>"), QString()}) {
        loader.setImageWithUrl(&view, url, placeholder);
        EXPECT_EQ(view.image().size(), QSize(5, 5));
    }
    server().setAnswer(QStringLiteral("/a.png"),
                       FakeResourceServer::Answer::withBody(
                           rpkfixtures::picturePng(QStringLiteral("a"), Qt::blue, 20, 20)));
    server().setAnswer(QStringLiteral("/broken.png"),
                       FakeResourceServer::Answer::withBody("not a picture"));
    const int before = loader.fetchCount();
    loader.setImageWithUrl(&view, server().baseUrl() + QStringLiteral("/a.png"), placeholder);
    // The view is reused for a picture that never decodes before the first arrives.
    loader.setImageWithUrl(&view, server().baseUrl() + QStringLiteral("/broken.png"), placeholder);
    ASSERT_TRUE(waitFor([&] { return server().hits(QStringLiteral("/a.png")) == 1; }));
    QTest::qWait(300);
    EXPECT_EQ(view.image().size(), QSize(5, 5));
    EXPECT_EQ(loader.fetchCount(), before + 2);
}

// A picture whose PNG carries text chunks unpacking to megabytes is refused before any of it is
// unpacked: the view keeps its placeholder and nothing of it is kept on disk.
TEST_F(RemoteImageLoaderTest, APictureCarryingPackedTextIsRefusedAndNotKept) {
    const QByteArray bomb = testsupport::png::withTextBomb(
        rpkfixtures::picturePng(QStringLiteral("t"), Qt::blue, 40, 30));
    ASSERT_LT(bomb.size(), platform::RemoteImageLoader::kMaxImageBytes);
    server().setAnswer(QStringLiteral("/text.png"), FakeResourceServer::Answer::withBody(bomb));
    const QString url = server().baseUrl() + QStringLiteral("/text.png");
    QImage placeholder(5, 5, QImage::Format_ARGB32);
    placeholder.fill(Qt::red);
    platform::RemoteImageLoader& loader = platform::RemoteImageLoader::shared();
    loader.clearMemoryCache();
    const int before = loader.fetchCount();
    platform::ImageView view;
    loader.setImageWithUrl(&view, url, placeholder);
    // The fetch has ended either way once the view shows a picture, or once another view of the
    // address has to fetch it anew.
    ASSERT_TRUE(waitFor(
        [&] {
            if (view.image().size() != QSize(5, 5)) {
                return true;
            }
            platform::ImageView probe;
            loader.setImageWithUrl(&probe, url, placeholder);
            return loader.fetchCount() > before + 1;
        },
        30000));
    EXPECT_EQ(view.image().size(), QSize(5, 5));
    EXPECT_FALSE(QFileInfo::exists(platform::RemoteImageLoader::cacheFilePath(url)));
}

// A server answering a picture's address with a 401 challenge whose body never ends, while the
// main thread is busy: no more is let in than the cap and what the sockets hold, and the view
// keeps its placeholder.
TEST_F(RemoteImageLoaderTest, AnEndlessChallengeIsReadNoFurtherThanTheCap) {
    using testsupport::HostileServer;
    HostileServer hostile(testsupport::HostileAnswer::EndlessChallenge);
    ASSERT_TRUE(hostile.isListening());
    const QString url = hostile.url().toString();
    QImage placeholder(5, 5, QImage::Format_ARGB32);
    placeholder.fill(Qt::red);
    platform::RemoteImageLoader& loader = platform::RemoteImageLoader::shared();
    loader.clearMemoryCache();
    const int before = loader.fetchCount();
    platform::ImageView view;
    loader.setImageWithUrl(&view, url, placeholder);
    ASSERT_TRUE(waitFor([&] { return !hostile.requests().empty(); }, 30000));
    const long long sentWhileBusy = hostile.holdWhileServerSends(HostileServer::kMostInFlight);
    EXPECT_LT(sentWhileBusy, HostileServer::kMostInFlight);
    // The fetch has ended once another view of the address has to fetch it anew.
    ASSERT_TRUE(waitFor(
        [&] {
            platform::ImageView probe;
            loader.setImageWithUrl(&probe, url, placeholder);
            return loader.fetchCount() > before + 1;
        },
        60000));
    EXPECT_EQ(view.image().size(), QSize(5, 5));
    EXPECT_LT(hostile.sent(), HostileServer::kMostInFlight);
    EXPECT_FALSE(QFileInfo::exists(platform::RemoteImageLoader::cacheFilePath(url)));
}

}  // namespace
