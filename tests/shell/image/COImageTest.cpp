/*
 * Tests COImage, which keeps one photo's renditions in memory and as JPEG files: the origin, the
 * working rendition (the modify image), the preview and the icon. Files go to the photo record's
 * folder, or to the hand-over folder while another app is being served. resizeAndSaveOriginImage
 * fits the origin to the photo-size setting, derives the other renditions, releases the origin and
 * writes the files. setModifyImage derives whatever renditions are missing. Loaders either read
 * files at once, or poll for them in the background until a time limit and report to a delegate on
 * the main thread. The fixture restores the hand-over flag and the size setting that tests change.
 */
#include "shell/image/COImage.h"

#include "platform/core/Sandbox.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/JpegExifUtil.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/PublicFileManager.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using namespace std::chrono_literals;

class COImageTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        CallFromUrlUtil::setCalledFromisCalledFromOtherApp(false);
        // Tests set the limit through a temporary PubSettingDO, as this line does, and this puts
        // the default back for the next test.
        PubSettingDO().setPhotoSizePixel(PubSettingDO::kDefaultPhotoSizePixel);
        PlatformTest::TearDown();
    }

    // A filed photo's record whose folder exists.
    static std::shared_ptr<AlbumPhotoDO> record(qint32 pID = 7) {
        auto photo = std::make_shared<AlbumPhotoDO>();
        photo->setPID(pID);
        photo->setPCreateDate(QStringLiteral("2011-05-03 10:22:11 +0000"));
        photo->setPlatitude(AlbumPhotoDO::kNoLocationText);
        photo->setPlongitude(AlbumPhotoDO::kNoLocationText);
        EXPECT_TRUE(QDir().mkpath(photo->getPhotoFolder()));
        return photo;
    }

    // A picture with some structure, so that scaling has something to do.
    static QImage picture(const QSize& size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        QPainter painter(&image);
        painter.fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::yellow);
        return image;
    }

    // QImageReader reports the stored dimensions without decoding the whole file.
    static QSize fileSize(const QString& path) { return QImageReader(path).size(); }
};

// The first luminance quantisation step of a JPEG: 1 at quality 1.0, larger at quality 0.7.
int firstQuantStep(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray bytes = file.readAll();
    const int dqt = bytes.indexOf("\xFF\xDB");
    return dqt < 0 || dqt + 5 >= bytes.size() ? -1 : static_cast<unsigned char>(bytes[dqt + 5]);
}

// A hand-over: the picture another application left on the pasteboard becomes the photo, its
// renditions in the hand-over folder; an empty pasteboard gives no photo and writes nothing.
TEST_F(COImageTest, HandedOverPictureBecomesAPhotoWithRenditionsInTheHandOverFolder) {
    const QDir handOver(QDir(platform::Sandbox::documentsPath()).filePath("CallFromOthersTemp"));
    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(true);
    // An empty pasteboard: the first creation must fail without writing any file.
    QGuiApplication::clipboard()->clear();
    {
        LogCapture logged;
        EXPECT_EQ(COImage::createFromOperationImage(), nullptr);
        EXPECT_TRUE(logged.contains("no picture"));
        EXPECT_FALSE(QFileInfo::exists(handOver.filePath("modify.jpg")));
    }

    CallFromUrlUtil::saveOperationImage(picture(QSize(400, 300)));
    const std::shared_ptr<COImage> photo = COImage::createFromOperationImage();
    // Cleared right after creation, so the picture does not stay on the clipboard for later tests.
    QGuiApplication::clipboard()->clear();
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(photo->modifyImage().isNull());
    for (const char* name : {"modify.jpg", "preview.jpg", "icon.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFileInfo::exists(handOver.filePath(name)));
    }
}

TEST_F(COImageTest, RenditionSizesInMemoryAndOnDisk) {
    // The expected sizes in this table are fitted to the size limit, with one pixel added to each
    // side. With the lower limit, 2000 x 1000 fits to 800 x 400 and becomes 801 x 401. The preview
    // fits the width to 320 x 160, and the icon fits the height to 200 x 100.
    const struct {
        const char* name;
        QSize origin;
        qint64 limit;
        QSize working;
        QSize preview;
        QSize icon;
    } cases[] = {
        // Exactly at the limit is not fitted; one pixel is still added to each side.
        {"at the limit", {1200, 900}, 1200, {1201, 901}, {320, 240}, {132, 100}},
        {"camera photo", {2592, 1936}, 1200, {1201, 898}, {320, 238}, {134, 100}},
        {"under the limit", {640, 480}, 1200, {641, 481}, {320, 240}, {132, 100}},
        // A 200 x 150 working rendition: the preview is scaled up to the frame's width.
        {"small", {199, 149}, 1200, {200, 150}, {320, 240}, {132, 100}},
        // Preview 320 x 426: the icon's fit is 100 x 133.1, cut to the even 132.
        {"portrait", {3000, 4000}, 1200, {901, 1201}, {320, 426}, {100, 132}},
        {"lower limit", {2000, 1000}, 800, {801, 401}, {320, 160}, {200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PubSettingDO().setPhotoSizePixel(c.limit);
        const auto image = COImage::create();
        image->setPhoto(record());
        image->setOriginImage(picture(c.origin));
        ASSERT_TRUE(image->resizeAndSaveOriginImage());

        // The origin is released, and the check at the end of the loop confirms it was never
        // written to a file.
        EXPECT_TRUE(image->originImage().isNull()) << "released once the working one is made";
        EXPECT_EQ(image->modifyImage().size(), c.working);
        EXPECT_EQ(image->previewImage().size(), c.preview);
        EXPECT_EQ(image->iconImage().size(), c.icon);
        EXPECT_EQ(fileSize(image->getModifyImageFilePath()), c.working);
        EXPECT_EQ(fileSize(image->getPreviewImageFilePath()), c.preview);
        EXPECT_EQ(fileSize(image->getIconImageFilePath()), c.icon);
        EXPECT_FALSE(QFileInfo::exists(image->getOriginImageFilePath()));
    }
}

TEST_F(COImageTest, SetModifyImageMakesMissingRenditionsAndRemakesChangedOnes) {
    const auto image = COImage::create();
    // The preview is given before the working rendition, so the first setModifyImage must keep it
    // and derive only the icon.
    image->setPreviewImage(picture({320, 427}));
    image->setModifyImage(picture({200, 150}));
    EXPECT_EQ(image->previewImage().size(), QSize(320, 427)) << "an existing preview is kept";
    EXPECT_EQ(image->iconImage().size(), QSize(100, 132)) << "fit 100 x 133.4, cut to even";

    // Once the image is marked as changed, setting the working rendition remakes the preview and
    // icon from it.
    image->setImageHaveChanged(true);
    image->setModifyImage(picture({200, 150}));
    EXPECT_EQ(image->previewImage().size(), QSize(320, 240)) << "scaled up to the frame";
    EXPECT_EQ(image->iconImage().size(), QSize(132, 100)) << "fit 133.3 x 100";

    image->setModifyImage(QImage());
    EXPECT_TRUE(image->modifyImage().isNull());
    EXPECT_EQ(image->iconImage().size(), QSize(132, 100)) << "nil makes nothing";
}

TEST_F(COImageTest, WorkingRenditionCarriesGpsOnlyForARealPosition) {
    // Only the first case has a usable position. The others are the no-location value, null texts,
    // an empty longitude, and a hand-over, which is never tagged even with a real position.
    const struct {
        const char* name;
        QString latitude;
        QString longitude;
        bool handOver;
        bool tagged;
    } cases[] = {
        {"real position", "48.85", "2.35", false, true},
        {"no-location value", "9999999.0", "2.35", false, false},
        {"missing texts", QString(), QString(), false, false},
        {"empty text", "48.85", "", false, false},
        {"hand-over", "48.85", "2.35", true, false},
    };
    // The hand-over case writes into the temp folder, so it must exist before the loop.
    CallFromUrlUtil::createFolderIfNeeded(CallFromUrlUtil::kTempFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set per case and reset in TearDown, so the hand-over case does not leak into the cases
        // after it.
        CallFromUrlUtil::setCalledFromisCalledFromOtherApp(c.handOver);
        const auto photo = record();
        photo->setPlatitude(c.latitude);
        photo->setPlongitude(c.longitude);
        const auto image = COImage::create();
        image->setPhoto(photo);
        image->setModifyImage(picture({641, 481}));
        ASSERT_TRUE(image->saveImageToDoc());

        const QString path = image->getModifyImageFilePath();
        const JpegExifUtil::Location location =
            JpegExifUtil::initWithImagePath(path).imageLocation();
        if (c.tagged) {
            EXPECT_EQ(firstQuantStep(path), 1) << "quality 1.0";
            EXPECT_NEAR(location.latitude, 48.85, 1e-5);
            EXPECT_NEAR(location.longitude, 2.35, 1e-5);
        } else {
            EXPECT_GT(firstQuantStep(path), 1) << "quality 0.7";
            // An untagged file must read back as the no-location value, so a position of 0, 0
            // never appears.
            EXPECT_EQ(location.latitude, AlbumPhotoDO::kNoLocationValue) << "never 0 N 0 E";
            EXPECT_EQ(location.longitude, AlbumPhotoDO::kNoLocationValue);
        }
        // In every case, the preview and icon are written at the lower quality.
        EXPECT_GT(firstQuantStep(image->getPreviewImageFilePath()), 1);
        EXPECT_GT(firstQuantStep(image->getIconImageFilePath()), 1);
    }
}

TEST_F(COImageTest, SavingReportsWhatCouldNotBeWritten) {
    const auto image = COImage::create();
    image->setModifyImage(picture({201, 151}));
    LogCapture log;
    // Nothing is configured yet: there is no record and no hand-over, so there is no folder to
    // write to.
    EXPECT_FALSE(image->saveImageToDoc()) << "no record, no hand-over: nowhere to write";

    auto photo = std::make_shared<AlbumPhotoDO>();
    photo->setPID(9);
    photo->setPCreateDate(QStringLiteral("2011-05-03 10:22:11 +0000"));
    image->setPhoto(photo);  // its folder does not exist
    EXPECT_FALSE(image->saveImageToDoc());
    image->setOriginImage(picture({300, 200}));
    // The working rendition is removed so that the resize actually derives renditions. With one
    // already present, it skips, as the next test shows.
    image->removeModifyImage();
    EXPECT_FALSE(image->resizeAndSaveOriginImage());
    EXPECT_FALSE(image->modifyImage().isNull()) << "the renditions are still made in memory";

    // Once the folder exists, the same image saves.
    ASSERT_TRUE(QDir().mkpath(photo->getPhotoFolder()));
    EXPECT_TRUE(image->saveImageToDoc());
}

TEST_F(COImageTest, ResizeWithAWorkingRenditionWritesNothing) {
    const auto image = COImage::create();
    image->setPhoto(record());
    image->setModifyImage(picture({201, 151}));
    image->setOriginImage(picture({2000, 1500}));
    // A working rendition already exists: the call reports success but changes nothing, keeps the
    // origin and writes no file.
    EXPECT_TRUE(image->resizeAndSaveOriginImage());
    EXPECT_EQ(image->modifyImage().size(), QSize(201, 151));
    EXPECT_FALSE(image->originImage().isNull());
    EXPECT_FALSE(QFileInfo::exists(image->getModifyImageFilePath()));
    EXPECT_FALSE(QFileInfo::exists(image->getIconImageFilePath()));

    LogCapture log;
    // An image with no origin fails and logs why.
    EXPECT_FALSE(COImage::create()->resizeAndSaveOriginImage()) << "no origin";
    EXPECT_TRUE(log.contains(QStringLiteral("without an origin")));
}

TEST_F(COImageTest, WaitingForTheWorkerServesEventsAndSurvivesAnEarlyFinish) {
    // A large origin keeps the worker busy, so the queued call is served during the wait.
    bool served = false;
    // Queued before the resize. It can only run if the resize processes events while it waits for
    // the worker.
    QTimer::singleShot(0, [&served] { served = true; });
    const auto large = COImage::create();
    large->setPhoto(record());
    large->setOriginImage(picture({4000, 3000}));
    ASSERT_TRUE(large->resizeAndSaveOriginImage());
    EXPECT_TRUE(served);

    // Tiny photos: the worker often finishes before the wait begins; none of them may hang.
    for (int i = 0; i < 40; ++i) {
        const auto tiny = COImage::create();
        // Each iteration uses its own pID from 100 to 139, so no file is reused from an earlier
        // iteration.
        tiny->setPhoto(record(100 + i));
        tiny->setOriginImage(picture({2, 2}));
        ASSERT_TRUE(tiny->resizeAndSaveOriginImage());

        const auto reread = COImage::create();
        reread->setPhoto(tiny->photo());
        reread->loadModifyImageWithTimer();
        // 2 x 2 plus one pixel on each side gives the 3 x 3 working rendition read back from the
        // file.
        EXPECT_EQ(reread->modifyImage().size(), QSize(3, 3));
    }
}

TEST_F(COImageTest, SynchronousLoadersReadFilesAndMakeTheRest) {
    const auto photo = record();
    {
        const auto made = COImage::create();
        made->setPhoto(photo);
        made->setOriginImage(picture({640, 480}));
        ASSERT_TRUE(made->resizeAndSaveOriginImage());
    }
    const auto image = COImage::create();
    image->setPhoto(photo);
    EXPECT_EQ(image->loadIconImage().size(), QSize(132, 100));
    EXPECT_EQ(image->loadPreviewImage().size(), QSize(320, 240));
    EXPECT_EQ(image->loadModifyImage().size(), QSize(641, 481));
    EXPECT_EQ(image->modifyImageSize(), QSizeF(641, 481));

    const auto missing = COImage::create();
    missing->setPhoto(record(8));
    EXPECT_TRUE(missing->loadModifyImage().isNull());
    EXPECT_TRUE(missing->previewImage().isNull()) << "nil makes nothing";
    EXPECT_TRUE(missing->loadIconImage().isNull());
}

// Records which image each callback got and on which thread it arrived.
struct RecordingDelegate : COImageDelegate {
    void COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>& image) override {
        iconCalls.push_back({image, QThread::currentThread()});
    }
    void COImageDidLoadedPreviewPhoto(const std::shared_ptr<COImage>& image) override {
        previewCalls.push_back({image, QThread::currentThread()});
    }
    struct Call {
        std::shared_ptr<COImage> image;
        QThread* thread;
    };
    std::vector<Call> iconCalls;
    std::vector<Call> previewCalls;
};

TEST_F(COImageTest, BackgroundLoaderTellsTheDelegateOnTheMainThreadOnceTheFileAppears) {
    for (const bool icon : {true, false}) {
        SCOPED_TRACE(icon ? "icon" : "preview");
        RecordingDelegate delegate;
        auto image = COImage::create();
        // The raw pointer lets the reported image be compared after the test drops its own
        // reference.
        const COImage* raw = image.get();
        image->setPhoto(record());
        image->setDelegate(&delegate);
        const QString path =
            icon ? image->getIconImageFilePath() : image->getPreviewImageFilePath();
        // The file is removed, so the loader has to poll until it appears.
        QFile::remove(path);
        icon ? image->loadIconImageWithTimer() : image->loadPreviewImageWithTimer();
        EXPECT_TRUE(image->loadingImage());
        EXPECT_EQ(image->loadingIconImage(), icon) << "each loader has its own flag";

        // The delegate still receives this image afterwards, so the running loader holds its own
        // reference.
        image.reset();  // the loader keeps the photo alive
        // Waited first, so the file appears only after the loader has started polling.
        QTest::qWait(30);
        ASSERT_TRUE(saveImageFileWithFullPath(picture({132, 100}), path));
        const auto& calls = icon ? delegate.iconCalls : delegate.previewCalls;
        ASSERT_TRUE(QTest::qWaitFor([&calls] { return !calls.empty(); }, 3000));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].image.get(), raw);
        // The callback arrives on the main thread, although the file was found in the background.
        EXPECT_EQ(calls[0].thread, QCoreApplication::instance()->thread());
        // The loading flag is already cleared when the test reads it after the report.
        EXPECT_FALSE(calls[0].image->loadingImage());
        const QImage loaded = icon ? calls[0].image->iconImage() : calls[0].image->previewImage();
        EXPECT_EQ(loaded.size(), QSize(132, 100));
    }
}

TEST_F(COImageTest, LoaderOnAMissingFileGivesUpAfterItsTimeLimit) {
    RecordingDelegate delegate;
    const auto image = COImage::create();
    image->setPhoto(record());
    image->setDelegate(&delegate);
    // A short limit keeps the test fast. Both loaders are started on the same missing files.
    image->setLoaderTimeLimit(100ms);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    image->loadIconImageWithTimer();
    image->loadPreviewImageWithTimer();
    ASSERT_TRUE(image->loadingIconImage());
    ASSERT_TRUE(image->loadingPreviewImage());

    // Still loading: removing the icon leaves the one set meanwhile.
    image->setIconImage(picture({10, 10}));
    // While a loader runs, removeIconImage leaves the icon that was just set in place.
    image->removeIconImage();
    EXPECT_FALSE(image->iconImage().isNull());

    ASSERT_TRUE(QTest::qWaitFor([&image] { return !image->loadingImage(); }, 3000));
    // A lower bound of 90 ms, below the 100 ms limit, leaves a margin for timer rounding.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_TRUE(delegate.iconCalls.empty());
    EXPECT_TRUE(delegate.previewCalls.empty());
    // Giving up logs the path it waited for, and neither loader calls the delegate.
    EXPECT_TRUE(log.contains(image->getIconImageFilePath()));
    EXPECT_TRUE(image->previewImage().isNull());

    image->removeIconImage();
    EXPECT_TRUE(image->iconImage().isNull()) << "removed once no loader runs";
}

TEST_F(COImageTest, StoppedLoaderNeverReports) {
    RecordingDelegate delegate;
    const auto image = COImage::create();
    image->setPhoto(record());
    image->setDelegate(&delegate);
    image->loadIconImageWithTimer();
    // The synchronous read stops the running loader first. With no file present, it returns a null
    // image.
    EXPECT_TRUE(image->loadIconImage().isNull()) << "stops the loader, then reads the file";
    EXPECT_FALSE(image->loadingImage());
    QTest::qWait(30);
    EXPECT_TRUE(delegate.iconCalls.empty());
}

TEST_F(COImageTest, DeletionStaysInsideThePhotoLibrary) {
    const auto inside = record();
    const auto image = COImage::create();
    image->setPhoto(inside);
    image->setOriginImage(picture({300, 200}));
    ASSERT_TRUE(image->resizeAndSaveOriginImage());
    // The origin file is created by copying, so all four rendition files exist before deletion.
    ASSERT_TRUE(QFile::copy(inside->getModifyImagePath(), inside->getOriginImagePath()));
    image->deleteAllImageFromDocument();
    for (const QString& path : {inside->getOriginImagePath(), inside->getModifyImagePath(),
                                inside->getPreviewImagePath(), inside->getIconImagePath()}) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }

    // A photo folder that is a link to somewhere else (the date texts themselves cannot climb
    // out) must not lead the deletion out of the library.
    auto linked = std::make_shared<AlbumPhotoDO>();
    linked->setPID(8);
    linked->setPCreateDate(QStringLiteral("2011-05-03 10:22:11 +0000"));
    const QString elsewhere = QDir(platform::Sandbox::tmpPath()).filePath(QStringLiteral("x"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString victim = QDir(elsewhere).filePath(QStringLiteral("modify.jpg"));
    ASSERT_TRUE(saveImageFileWithFullPath(picture({4, 4}), victim));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked->getPhotoFolder()).path()));
    ASSERT_TRUE(QFile::link(elsewhere, linked->getPhotoFolder()));
    // Precondition: the resolved path of the working rendition really lies outside the library
    // root.
    ASSERT_FALSE(QFileInfo(linked->getModifyImagePath())
                     .canonicalFilePath()
                     .startsWith(PublicFileManager::rootPath()));
    LogCapture log;
    image->setPhoto(linked);
    image->deleteAllImageFromDocument();
    // The file outside the library must survive the deletion.
    EXPECT_TRUE(QFileInfo::exists(victim));
}

}  // namespace
