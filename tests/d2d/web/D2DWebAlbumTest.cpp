// The web album's answers from a real album store: what is shown (albums without a lock, filed
// photos), how titles are written, what an upload may be, and when a kept feed is used.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/server/D2DServerDelegate.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/web/D2DWebAlbum.h"
#include "platform/services/OutsidePicture.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "support/AlbumFixtures.h"
#include "support/OutsidePictures.h"
#include "support/PlatformTest.h"
#include "support/RawHttpClient.h"
#include "support/TickHeldDecoders.h"

namespace {

using platform::HttpResponse;

constexpr int kWaitMs = 30000;

class D2DWebAlbumTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        testsupport::resetAlbumStore();
        D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.7"));
        startManager();
    }
    void TearDown() override {
        manager.reset();
        D2DServer::setLocalAddressOverride(QString());
        PlatformTest::TearDown();
    }
    void startManager() {
        manager = std::make_unique<D2DManager>();
        manager->setLoopbackOnly(true);
        ASSERT_TRUE(manager->startServer());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !manager->d2dServer()->localIP().isEmpty(); }, kWaitMs));
    }
    D2DWebAlbum& album() { return manager->webAlbum(); }
    // Whether the web album kept the upload at `path`.
    bool filed(int albumID, const QString& path) {
        return album().fileUploaded(albumID, path) == UploadFiling::Filed;
    }
    static QString text(const std::optional<HttpResponse>& response) {
        return response && response->kind == HttpResponse::Kind::Data
                   ? QString::fromUtf8(response->data)
                   : QString();
    }
    static bool refused(const std::optional<HttpResponse>& response) {
        return response && response->kind == HttpResponse::Kind::None;
    }
    static void lock(const std::shared_ptr<AlbumFolderDO>& folder) {
        folder->setIsLock(true);
        ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().updateAlbum(*folder));
    }
    static int photoCount(const std::shared_ptr<AlbumFolderDO>& folder) {
        return AlbumDBService::sharedAlbumDBService().getPhotoCountOfAlbumCategory(folder->cID());
    }
    QString writeJpeg(const QString& name, QSize size) {
        const QString path = home() + QLatin1Char('/') + name;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }

    std::unique_ptr<D2DManager> manager;
};

struct EscapeCase {
    const char* name;
    QString title;
    QString written;
};

class D2DWebAlbumEscapeTest : public D2DWebAlbumTest,
                              public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(D2DWebAlbumEscapeTest, TitlesAreWrittenAsTextInFeedsAndPages) {
    const auto folder = testsupport::createAlbum(GetParam().title);
    auto photos = testsupport::fileSamplePhotos(folder, 1);
    photos.first()->setPTitle(GetParam().title);
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().updatePhoto(*photos.first()));
    const QString element = QStringLiteral("<title>%1</title>").arg(GetParam().written);
    EXPECT_TRUE(text(album().responseForAlbumRSS()).contains(element));
    const QString photoFeed = text(album().responseForPhotoRSS(folder->cID()));
    EXPECT_EQ(photoFeed.count(element), 2) << photoFeed.toStdString();  // channel and photo
    const QString page = text(album().responseForPhotoHtml(folder->cID()));
    EXPECT_TRUE(page.contains(GetParam().written)) << page.toStdString();
    EXPECT_FALSE(page.contains(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Titles, D2DWebAlbumEscapeTest,
    ::testing::Values(EscapeCase{"Ampersand", QStringLiteral("Tom & Jerry"),
                                 QStringLiteral("Tom &amp; Jerry")},
                      EscapeCase{"Markup", QStringLiteral("<script>alert(1)</script>"),
                                 QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")},
                      EscapeCase{"Quotes", QStringLiteral("say \"cheese\" <now>"),
                                 QStringLiteral("say &quot;cheese&quot; &lt;now&gt;")}),
    [](const auto& info) { return std::string(info.param.name); });

struct LockCase {
    const char* name;
    bool locked;
};

class D2DWebAlbumLockTest : public D2DWebAlbumTest,
                            public ::testing::WithParamInterface<LockCase> {};

TEST_P(D2DWebAlbumLockTest, OnlyAlbumsWithoutALockAreShownOrFilledFromTheWeb) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Holiday"));
    const auto photos = testsupport::fileSamplePhotos(folder, 1);
    if (GetParam().locked) {
        lock(folder);
    }
    const bool shown = !GetParam().locked;
    EXPECT_EQ(text(album().responseForAlbumRSS()).contains(QStringLiteral("Holiday")), shown);
    EXPECT_EQ(refused(album().responseForPhotoRSS(folder->cID())), !shown);
    EXPECT_EQ(refused(album().responseForPhotoHtml(folder->cID())), !shown);
    for (int rendition : {0, 1, 2}) {
        const auto photo = album().responseForPhoto(photos.first()->pID(), rendition);
        EXPECT_EQ(photo && photo->kind == HttpResponse::Kind::File, shown);
    }
    EXPECT_EQ(filed(folder->cID(), writeJpeg(QStringLiteral("u.jpg"), {64, 48})), shown);
    EXPECT_EQ(photoCount(folder), shown ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Albums, D2DWebAlbumLockTest,
                         ::testing::Values(LockCase{"WithoutLock", false},
                                           LockCase{"Locked", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the server's workers answer without the main thread, once the main thread answered: the
// main thread's own answer for the store as it is now, or nothing (the main thread decides).
struct WorkerCase {
    const char* name;
    std::function<void(const std::shared_ptr<AlbumFolderDO>&, AlbumPhotoDO&)> change;
    bool answeredAtOnce;  // nothing changed: the workers answer without the main thread
};

class D2DWebAlbumWorkerTest : public D2DWebAlbumTest,
                              public ::testing::WithParamInterface<WorkerCase> {};

TEST_P(D2DWebAlbumWorkerTest, WorkersAnswerAsTheMainThreadWouldNow) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Beach"));
    const auto photos = testsupport::fileSamplePhotos(folder, 1);
    const int photoID = photos.first()->pID();
    const auto responder = album().workerResponder();
    EXPECT_FALSE(responder->photoHtmlResponse(folder->cID()));  // nothing worked out yet
    ASSERT_TRUE(text(album().responseForPhotoHtml(folder->cID())).contains(u"Beach"));
    for (int rendition : {0, 1, 2}) {
        const auto answer = album().responseForPhoto(photoID, rendition);
        ASSERT_TRUE(answer && answer->kind == HttpResponse::Kind::File);
    }
    GetParam().change(folder, *photos.first());
    // The workers first: the main thread's answers below work everything out afresh.
    const auto page = responder->photoHtmlResponse(folder->cID());
    QList<std::optional<HttpResponse>> files;
    for (int rendition : {0, 1, 2}) {
        files.append(responder->photoResponse(photoID, rendition));
    }
    EXPECT_EQ(page.has_value(), GetParam().answeredAtOnce);
    if (page) {
        const auto now = album().responseForPhotoHtml(folder->cID());
        EXPECT_EQ(page->kind, now->kind);
        EXPECT_EQ(page->data, now->data);
    }
    for (int rendition : {0, 1, 2}) {
        const auto& file = files.at(rendition);
        EXPECT_EQ(file.has_value(), GetParam().answeredAtOnce) << rendition;
        if (file) {
            const auto now = album().responseForPhoto(photoID, rendition);
            EXPECT_EQ(file->kind, now->kind) << rendition;
            EXPECT_EQ(file->filePath, now->filePath) << rendition;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, D2DWebAlbumWorkerTest,
    ::testing::Values(
        WorkerCase{"Unchanged", [](const auto&, AlbumPhotoDO&) {}, true},
        WorkerCase{"AlbumLocked",
                   [](const auto& folder, AlbumPhotoDO&) {
                       folder->setIsLock(true);
                       ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().updateAlbum(*folder));
                   },
                   false},
        WorkerCase{"AlbumRenamed",
                   [](const auto& folder, AlbumPhotoDO&) {
                       folder->setAlbumTitle(QStringLiteral("Lake"));
                       ASSERT_TRUE(AlbumService().updateAlbumOfCategory(folder));
                   },
                   false},
        WorkerCase{"PhotoDeleted",
                   [](const auto&, AlbumPhotoDO& photo) {
                       ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
                           QStringLiteral("DELETE FROM pelmora_photo WHERE pID = ?"), photo.pID()));
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// A browser asks for the files a photo feed links right after it: the feed notes them, so the
// workers serve them without the main thread, exactly as the main thread would; what no feed
// showed (a locked album's photo, a temporary photo) is still left to the main thread to refuse.
TEST_F(D2DWebAlbumTest, APhotoFeedLetsTheWorkersServeTheFilesItLinks) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Beach"));
    const auto photos = testsupport::fileSamplePhotos(folder, 2);
    const auto locked = testsupport::createAlbum(QStringLiteral("Diary"));
    const auto hidden = testsupport::fileSamplePhotos(locked, 1);
    lock(locked);
    auto image = testsupport::samplePhoto(Qt::red);
    ASSERT_TRUE(AlbumService().importTempPhoto(image));
    const int temp = AlbumDBService::sharedAlbumDBService().getMaxPhotoID();
    for (const bool keptOnDisk : {false, true}) {
        SCOPED_TRACE(keptOnDisk ? "feed kept from an earlier run" : "feed built afresh");
        if (keptOnDisk) {
            manager.reset();
            startManager();
        }
        const auto responder = album().workerResponder();
        EXPECT_FALSE(responder->photoResponse(photos.first()->pID(), 2));  // no feed yet
        ASSERT_TRUE(text(album().responseForPhotoRSS(folder->cID())).contains(u"Beach"));
        for (const auto& photo : photos) {
            for (int rendition : {0, 1, 2, 3}) {
                const auto answer = responder->photoResponse(photo->pID(), rendition);
                ASSERT_TRUE(answer && answer->kind == HttpResponse::Kind::File) << rendition;
                const auto now = album().responseForPhoto(photo->pID(), rendition);
                EXPECT_EQ(answer->filePath, now->filePath) << rendition;
            }
        }
        for (const int other : {hidden.first()->pID(), temp}) {
            EXPECT_FALSE(responder->photoResponse(other, 0)) << other;
            EXPECT_TRUE(refused(album().responseForPhoto(other, 0))) << other;
        }
    }
}

TEST_F(D2DWebAlbumTest, ATemporaryPhotoIsNeverServed) {
    auto image = testsupport::samplePhoto(Qt::red);
    ASSERT_TRUE(AlbumService().importTempPhoto(image));
    const int temp = AlbumDBService::sharedAlbumDBService().getMaxPhotoID();
    ASSERT_GT(temp, 0);
    EXPECT_TRUE(refused(album().responseForPhoto(temp, 0)));
    EXPECT_TRUE(refused(album().responseForPhoto(temp + 1, 0)));  // no such photo
}

TEST_F(D2DWebAlbumTest, OversizeAndBombUploadsAreRefusedBeforeDecoding) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Inbox"));
    // A small file whose header claims 9000 x 9000 pixels (81 MP).
    QFile small(writeJpeg(QStringLiteral("bomb.jpg"), {16, 16}));
    ASSERT_TRUE(small.open(QIODevice::ReadWrite));
    QByteArray bytes = small.readAll();
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    bytes[sof + 5] = char(9000 >> 8);
    bytes[sof + 6] = char(9000 & 0xFF);
    bytes[sof + 7] = char(9000 >> 8);
    bytes[sof + 8] = char(9000 & 0xFF);
    small.seek(0);
    small.write(bytes);
    small.close();
    EXPECT_FALSE(filed(folder->cID(), small.fileName()));
    // A real header with 64 MiB and one byte behind it.
    const QString large = writeJpeg(QStringLiteral("large.jpg"), {64, 48});
    QFile big(large);
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(D2DWebAlbum::kMaxUploadBytes + 1));
    big.close();
    EXPECT_FALSE(filed(folder->cID(), large));
    // Not a picture.
    const QString notes = home() + QStringLiteral("/notes.jpg");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words");
    text.close();
    EXPECT_FALSE(filed(folder->cID(), notes));
    EXPECT_EQ(photoCount(folder), 0);
    // Within both limits.
    EXPECT_TRUE(filed(folder->cID(), writeJpeg(QStringLiteral("ok.jpg"), {64, 48})));
    EXPECT_EQ(photoCount(folder), 1);
}

// An upload in every format the image readers of this machine know, a plugin installed later
// included, under the name a browser gives it: only a PNG or a JPEG is kept, a JPEG with more
// metadata than a tile may carry (a camera's) included, a PNG of packed text not.
TEST_F(D2DWebAlbumTest, OnlyAPngOrAJpegUploadIsKeptOfEveryFormatTheReadersKnow) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Inbox"));
    int at = 0;
    for (const testsupport::pictures::Sample& sample : testsupport::pictures::everyFormat(256)) {
        const std::string what =
            sample.format.toStdString() + (sample.carriesMetadata ? " carrying metadata" : "");
        const QString path = home() + QStringLiteral("/upload%1.jpg").arg(++at);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sample.bytes);
        file.close();
        const bool allowed = sample.format == "jpeg" || sample.format == "jpg" ||
                             (sample.format == "png" && !sample.carriesMetadata);
        const int before = photoCount(folder);
        EXPECT_EQ(filed(folder->cID(), path), allowed) << what;
        EXPECT_EQ(photoCount(folder), before + (allowed ? 1 : 0)) << what;
    }
}

// An upload is decoded on the pool of pictures from other hosts, and the main thread goes on
// meanwhile: the pool is first kept busy by jobs that end only when a 20 ms timer of the main
// thread has fired three times, so the upload can only be filed after the timer fired during it
// (it never does when the upload is decoded anywhere else).
TEST_F(D2DWebAlbumTest, AnUploadIsDecodedOnThePicturePoolWhileTheMainThreadGoesOn) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Inbox"));
    const QString path = writeJpeg(QStringLiteral("pooled.jpg"), {64, 48});
    testsupport::TickHeldDecoders held;
    const int before = held.ticks();
    const bool kept = filed(folder->cID(), path);
    const int during = held.ticks() - before;
    held.release();
    EXPECT_TRUE(kept);
    EXPECT_EQ(photoCount(folder), 1);
    EXPECT_GE(during, 3) << "the upload was not decoded on the picture pool";
}

// JPEG bytes with an EXIF orientation tag (6: turned a quarter clockwise to be upright) after SOI.
QByteArray withOrientation(const QByteArray& jpeg, quint8 orientation) {
    // "Exif\0\0", a big-endian TIFF header, one IFD entry (0x0112, SHORT, 1, value), no next IFD.
    const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) +
                            char(orientation) + QByteArray(6, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

struct LargeUpload {
    const char* what;
    const char* format;
    QSize stored;
    quint8 orientation;  // 0: no tag
    QSize working;       // the photo's full upright size fitted into 1200 pixels, plus one
};

// An upload far larger than the working rendition is decoded only as large as that needs, so it
// takes no more memory than it did before uploads passed the picture gate (here: the process's
// image allocation limit is lowered below what the full picture takes, 57.6 MB, and above what
// the scaled one takes, 3.6 MB); the working rendition is still sized from the full picture,
// upright.
TEST_F(D2DWebAlbumTest, ALargeUploadIsDecodedOnlyAsLargeAsItsWorkingRenditionNeeds) {
    const LargeUpload uploads[] = {
        {"a landscape JPEG", "JPEG", {4800, 3000}, 0, {1201, 751}},
        {"a JPEG turned upright by its tag", "JPEG", {4800, 3000}, 6, {751, 1201}},
        {"a portrait PNG", "PNG", {3000, 4800}, 0, {751, 1201}},
    };
    const auto folder = testsupport::createAlbum(QStringLiteral("Inbox"));
    const int limit = QImageReader::allocationLimit();
    int at = 0;
    for (const LargeUpload& upload : uploads) {
        QImage picture(upload.stored, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, upload.format));
        if (upload.orientation != 0) {
            bytes = withOrientation(bytes, upload.orientation);
        }
        const QString path = home() + QStringLiteral("/large%1.upload").arg(++at);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QImageReader::setAllocationLimit(32);
        const bool kept = filed(folder->cID(), path);
        QImageReader::setAllocationLimit(limit);
        ASSERT_TRUE(kept) << upload.what;
        const auto photos = AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(
            folder->cID(), 0);
        ASSERT_EQ(photos.size(), at) << upload.what;
        QSize working;
        for (const auto& photo : photos) {
            if (photo->pID() == AlbumDBService::sharedAlbumDBService().getMaxPhotoID()) {
                working = QImageReader(photo->getModifyImagePath()).size();
            }
        }
        EXPECT_EQ(working, upload.working) << upload.what;
    }
}

TEST_F(D2DWebAlbumTest, AKeptFeedIsUsedOnlyWhileWhatItShowsIsUnchanged) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Trip"));
    auto photos = testsupport::fileSamplePhotos(folder, 2);
    const QString first = text(album().responseForPhotoRSS(folder->cID()));
    EXPECT_EQ(text(album().responseForPhotoRSS(folder->cID())), first);  // its UUIDs repeat
    // A photo's new title.
    photos.first()->setPTitle(QStringLiteral("Renamed photo"));
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().updatePhoto(*photos.first()));
    const QString renamed = text(album().responseForPhotoRSS(folder->cID()));
    EXPECT_TRUE(renamed.contains(QStringLiteral("<title>Renamed photo</title>")));
    // The album's new title, from a fresh run (the kept file, not memory).
    folder->setAlbumTitle(QStringLiteral("Trip 2"));
    ASSERT_TRUE(AlbumService().updateAlbumOfCategory(folder));
    manager.reset();
    startManager();
    EXPECT_TRUE(text(album().responseForPhotoRSS(folder->cID()))
                    .contains(QStringLiteral("<title>Trip 2</title>")));
    // Another host: a fresh run at another address names it.
    manager.reset();
    D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.8"));
    startManager();
    const QString moved = text(album().responseForPhotoRSS(folder->cID()));
    EXPECT_TRUE(moved.contains(QStringLiteral("http://192.0.2.8:"))) << moved.toStdString();
    EXPECT_FALSE(moved.contains(QStringLiteral("192.0.2.7")));
}

// What a browser is sent: the album list page and the album feed carry the application's name,
// as its owner tells it to the album, wherever the page names it.
TEST_F(D2DWebAlbumTest, TheAlbumPageAndItsFeedNameTheApplication) {
    const QString appName = QStringLiteral("Pelmora");  // "app_name" of the package's strings
    testsupport::createAlbum(QStringLiteral("Holiday"));
    const D2DServer* server = manager->d2dServer();
    const testsupport::RawHttpClient client(quint16(server->port()));
    const auto get = [&](const QByteArray& target) {
        const auto result = client.authorizedGet(target, server->webAlbumUser(), server->realm(),
                                                 server->webAlbumPassword());
        EXPECT_EQ(result.status(), 200) << target.constData();
        return QString::fromUtf8(result.body());
    };
    const QString page = get("/album/album.html");
    EXPECT_TRUE(page.contains(QStringLiteral("<title>%1 - ").arg(appName))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>%1</h1>").arg(appName))) << page.toStdString();
    EXPECT_FALSE(page.contains(u"@app_name"));
    const QString feed = get("/album/album_files/rss.xml");
    const QRegularExpression channelTitle(QStringLiteral("<channel>\\s*<title>([^<]*)</title>"));
    EXPECT_EQ(channelTitle.match(feed).captured(1), appName) << feed.toStdString();
    EXPECT_TRUE(feed.contains(u"<title>Holiday</title>"));
}

TEST_F(D2DWebAlbumTest, EveryEnclosureLengthIsItsFilesSize) {
    const auto folder = testsupport::createAlbum(QStringLiteral("Sizes"));
    const auto photos = testsupport::fileSamplePhotos(folder, 2);
    const QString feed = text(album().responseForPhotoRSS(folder->cID()));
    for (const auto& photo : photos) {
        const QString expected = QStringLiteral("Media/%1/0.jpg\" length=\"%2\"")
                                     .arg(photo->pID())
                                     .arg(QFileInfo(photo->getModifyImagePath()).size());
        EXPECT_TRUE(feed.contains(expected)) << expected.toStdString();
    }
    const auto empty = testsupport::createAlbum(QStringLiteral("Empty"));
    const QString none = text(album().responseForPhotoRSS(empty->cID()));
    const qint64 size = QFileInfo(D2DFileService::webrootPath() +
                                  QStringLiteral("/album/ye_mian/photo_files/nophoto.jpg"))
                            .size();
    ASSERT_GT(size, 0);
    EXPECT_TRUE(none.contains(QStringLiteral("nophoto.jpg\" length=\"%1\"").arg(size)));
}

}  // namespace
