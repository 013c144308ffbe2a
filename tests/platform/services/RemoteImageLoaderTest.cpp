#include "platform/services/RemoteImageLoader.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "ResourceFixtures.h"
#include "platform/ui/ImageView.h"
#include "support/HeldDecoders.h"
#include "support/HostileServer.h"
#include "support/OutsidePictures.h"
#include "support/PngChunks.h"
#include "support/ResourceServerTest.h"

namespace {

namespace pictures = testsupport::pictures;

class RemoteImageLoaderTest : public testsupport::ResourceServerTest {
protected:
    void TearDown() override {
        images().setDecoder({});
        testsupport::ResourceServerTest::TearDown();
    }
    static platform::RemoteImageLoader& images() { return platform::RemoteImageLoader::shared(); }
    static QImage placeholder() {
        QImage image(5, 5, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
    // Shows the picture at `path` of the server in `view`; true once its load has ended.
    bool show(platform::ImageView& view, const QString& path) {
        const QString url = server().baseUrl() + path;
        images().setImageWithUrl(&view, url, placeholder());
        return waitFor([&] { return !images().isLoading(url); }, 60000);
    }
};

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
    EXPECT_TRUE(waitFor([&] { return fromDisk.image().size() == QSize(40, 30); }));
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
    // The view is reused for a picture that never decodes before the first arrives (once its fetch
    // has begun: a load no view waits for any more ends before it is fetched).
    ASSERT_TRUE(waitFor([&] { return server().hits(QStringLiteral("/a.png")) == 1; }));
    loader.setImageWithUrl(&view, server().baseUrl() + QStringLiteral("/broken.png"), placeholder);
    ASSERT_TRUE(waitFor([&] {
        return server().hits(QStringLiteral("/a.png")) == 1 &&
               server().hits(QStringLiteral("/broken.png")) == 1;
    }));
    ASSERT_TRUE(waitFor([&] {
        return !loader.isLoading(server().baseUrl() + QStringLiteral("/a.png")) &&
               !loader.isLoading(server().baseUrl() + QStringLiteral("/broken.png"));
    }));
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
    ASSERT_TRUE(waitFor([&] { return !loader.isLoading(url); }, 30000));
    EXPECT_EQ(loader.fetchCount(), before + 1);
    EXPECT_EQ(view.image().size(), QSize(5, 5));
    EXPECT_FALSE(QFileInfo::exists(platform::RemoteImageLoader::cacheFilePath(url)));
}

// A picture in each format the image readers of this machine know: only a PNG or JPEG with no
// more than a few KiB of metadata is shown and kept on disk; an icon holding a PNG of packed
// text, a GIF of comments, a bitmap are neither.
TEST_F(RemoteImageLoaderTest, OnlyPngAndJpegAreShownAndKeptOfEveryFormatTheReadersKnow) {
    images().clearMemoryCache();
    const QList<pictures::Sample> samples = pictures::everyFormat(256);
    for (int i = 0; i < samples.size(); ++i) {
        const pictures::Sample& sample = samples[i];
        const std::string what =
            sample.format.toStdString() + (sample.carriesMetadata ? " carrying metadata" : "");
        const QString path = QStringLiteral("/every/%1").arg(i);
        server().setAnswer(path, FakeResourceServer::Answer::withBody(sample.bytes));
        const bool allowed =
            (sample.format == "png" || sample.format == "jpeg" || sample.format == "jpg") &&
            !sample.carriesMetadata;
        platform::ImageView view;
        ASSERT_TRUE(show(view, path)) << what;
        EXPECT_EQ(view.image().size(), allowed ? QSize(256, 256) : QSize(5, 5)) << what;
        EXPECT_EQ(QFileInfo::exists(
                      platform::RemoteImageLoader::cacheFilePath(server().baseUrl() + path)),
                  allowed)
            << what;
    }
}

// A file of the disk cache is read back through the same rule: one that does not pass (an icon
// holding a PNG of packed text) is removed and the picture fetched anew.
TEST_F(RemoteImageLoaderTest, AKeptPictureThatIsRefusedIsRemovedAndFetchedAgain) {
    const QByteArray good = rpkfixtures::picturePng(QStringLiteral("g"), Qt::blue, 40, 30);
    server().setAnswer(QStringLiteral("/kept.png"), FakeResourceServer::Answer::withBody(good));
    const QString url = server().baseUrl() + QStringLiteral("/kept.png");
    QDir().mkpath(platform::RemoteImageLoader::cacheFolder());
    QFile kept(platform::RemoteImageLoader::cacheFilePath(url));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(pictures::iconHolding(testsupport::png::withTextBomb(
        rpkfixtures::picturePng(QStringLiteral("b"), Qt::red, 256, 256))));
    kept.close();
    images().clearMemoryCache();
    platform::ImageView view;
    ASSERT_TRUE(show(view, QStringLiteral("/kept.png")));
    EXPECT_EQ(view.image().size(), QSize(40, 30));
    EXPECT_EQ(server().hits(QStringLiteral("/kept.png")), 1);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), good);
}

// A kept picture's decode is asked for by the views that wait for it: while the pool's workers are
// busy, a view that goes (its screen closed) or is given another URL (a reused cell) takes its
// queued decode with it, so it never takes a worker; a view that stays is shown its picture.
TEST_F(RemoteImageLoaderTest, AQueuedDecodeNoViewWaitsForIsDroppedBeforeItRuns) {
    enum class Then { Stays, Goes, TakesAnotherUrl };
    struct Row {
        const char* name;
        Then then;
    };
    const QList<Row> rows{
        {"stays", Then::Stays}, {"goes", Then::Goes}, {"takes another url", Then::TakesAnotherUrl}};
    QMutex lock;
    QStringList decodedNames;
    images().setDecoder([&](const QByteArray& bytes) {
        const QMutexLocker locked(&lock);
        decodedNames.append(QString::fromLatin1(bytes.left(bytes.indexOf('\n'))));
        return QImage();
    });
    images().clearMemoryCache();
    QDir().mkpath(platform::RemoteImageLoader::cacheFolder());
    QList<std::shared_ptr<platform::ImageView>> views;
    {
        const testsupport::HeldDecoders held;
        for (const Row& row : rows) {
            const QString url = server().baseUrl() + QStringLiteral("/kept/%1").arg(views.size());
            QFile kept(platform::RemoteImageLoader::cacheFilePath(url));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write(QByteArray(row.name) + "\nnot a picture");
            kept.close();
            auto view = std::make_shared<platform::ImageView>();
            images().setImageWithUrl(view.get(), url, placeholder());
            if (row.then == Then::Goes) {
                view.reset();
            } else if (row.then == Then::TakesAnotherUrl) {
                images().setImageWithUrl(view.get(), QStringLiteral("file:///elsewhere"),
                                         placeholder());
            }
            views.append(view);
        }
    }
    platform::OutsidePicture::decoders().waitForDone();
    // The one that stays is refused, then asked of the server, which has no such picture.
    EXPECT_TRUE(waitFor(
        [&] { return !images().isLoading(server().baseUrl() + QStringLiteral("/kept/0")); }));
    const QMutexLocker locked(&lock);
    EXPECT_EQ(decodedNames, QStringList{QStringLiteral("stays")})
        << "only the decode a view still waits for runs";
}

// While a hostile thumbnail is decoded, the main thread goes on: each decode waits on its worker
// until a 20 ms timer of the main thread has fired three times (it waits in vain, and the test
// fails, when decoding blocks the main thread), and none runs on the main thread.
TEST_F(RemoteImageLoaderTest, TheMainThreadAnswersWhileHostileThumbnailsAreDecoded) {
    std::atomic<int> ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    QMutex mutex;
    QList<QThread*> threads;
    std::atomic<int> blocked = 0;
    images().setDecoder([&](const QByteArray& bytes) {
        {
            const QMutexLocker lock(&mutex);
            threads << QThread::currentThread();
        }
        const int from = ticks;
        QDeadlineTimer deadline(30000);
        while (ticks < from + 3 && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        if (ticks < from + 3) {
            ++blocked;
        }
        return platform::RemoteImageLoader::decodePicture(bytes);
    });
    images().clearMemoryCache();
    const QByteArray textBomb = testsupport::png::withTextBomb(
        rpkfixtures::picturePng(QStringLiteral("b"), Qt::red, 256, 256));
    const struct {
        const char* path;
        QByteArray bytes;
    } thumbnails[] = {
        {"/icon-bomb", pictures::iconHolding(textBomb)},
        {"/scan-bomb", pictures::jpegScanBomb(4096, 60000)},
        {"/text-bomb", textBomb},
    };
    for (const auto& thumbnail : thumbnails) {
        ASSERT_LT(thumbnail.bytes.size(), platform::RemoteImageLoader::kMaxImageBytes);
        server().setAnswer(QString::fromLatin1(thumbnail.path),
                           FakeResourceServer::Answer::withBody(thumbnail.bytes));
        platform::ImageView view;
        ASSERT_TRUE(show(view, QString::fromLatin1(thumbnail.path))) << thumbnail.path;
        EXPECT_EQ(view.image().size(), QSize(5, 5)) << thumbnail.path;
        EXPECT_FALSE(QFileInfo::exists(platform::RemoteImageLoader::cacheFilePath(
            server().baseUrl() + QString::fromLatin1(thumbnail.path))))
            << thumbnail.path;
    }
    EXPECT_EQ(blocked, 0) << "decodes during which the main thread's timer did not fire";
    const QMutexLocker lock(&mutex);
    EXPECT_FALSE(threads.isEmpty());
    for (QThread* thread : std::as_const(threads)) {
        EXPECT_NE(thread, QThread::currentThread());
    }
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
    platform::ImageView probe;
    ASSERT_TRUE(waitFor(
        [&] {
            loader.setImageWithUrl(&probe, url, placeholder);
            return loader.fetchCount() > before + 1;
        },
        60000));
    EXPECT_EQ(view.image().size(), QSize(5, 5));
    EXPECT_LT(hostile.sent(), HostileServer::kMostInFlight);
    EXPECT_FALSE(QFileInfo::exists(platform::RemoteImageLoader::cacheFilePath(url)));
}

}  // namespace
