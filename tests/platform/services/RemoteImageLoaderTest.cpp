#include "platform/services/RemoteImageLoader.h"

#include <QFileInfo>

#include <QTest>

#include <gtest/gtest.h>

#include "ResourceFixtures.h"
#include "platform/ui/ImageView.h"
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

}  // namespace
