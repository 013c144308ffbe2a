/*
 * Tests the screen that previews a received picture and files it into an album. SetUp makes a
 * fresh album store with one album, a message from a peer carrying one picture whose full file is
 * red and whose preview is blue, and records two notifications posted on save. openPreview pushes
 * the controller with the message's pictures; saveAndAnswer presses Save, finds the album picker
 * held by the exporter and either picks the album or cancels; filed reads back the album's photos,
 * and centreOf tells from the centre pixel which file was filed. The last test keeps the picture
 * pool busy to show Save decodes off the main thread.
 */
#include "d2d/chat/D2DPhotosConfirmViewController.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>

#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumDBService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsidePicture.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "share/container/DocPhotoAlbumExporter.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"
#include "support/TickHeldDecoders.h"
#include "support/UiHelpers.h"

namespace {

// A solid colour lets a test tell the full file from the preview by one pixel.
QImage filled(const QColor& colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class D2DPhotosConfirmViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window();
        // A 600000 ms hide delay keeps the display up for the whole test until hidden.
        PstActivityIndicator::currentIndicator()->setHideDelayMs(600000);
        // The album picker, as the application registers it.
        platform::ClassRegistry::registerClass<AlbumSelectController>(
            QStringLiteral("AlbumSelectController"));
        testsupport::resetAlbumStore();
        album = testsupport::createAlbum(QStringLiteral("From Bea"));
        auto& center = platform::NotificationCenter::defaultCenter();
        // One observer callback per name, each appending its name, so posted keeps the order in
        // which they arrived.
        for (const char* name : {"D2DImageSaved", "NOTIFICATION_RELOAD_HOME_ALBUMS"}) {
            center.addObserver(&observer, QString::fromLatin1(name),
                               [this, name](const platform::Notification&) {
                                   posted.append(QString::fromLatin1(name));
                               });
        }
        // A received picture: the full file red, its preview blue.
        auto peer = std::make_shared<D2DUserInfoDO>();
        peer->setDeviceID(QStringLiteral("PEER-1"));
        // message is set up where it is declared, before SetUp runs, so it exists here.
        message->setMessageSender(peer);
        auto picture = D2DPicInfoDO::init();
        // The full and preview paths below are both derived from this file URL in the test's home.
        picture->setPicUrl(QUrl::fromLocalFile(QDir(home()).filePath("P1.jpg")).toString());
        message->addPic(picture);
        EXPECT_TRUE(
            testsupport::writeJpegFile(picture->getBigImagePath(), filled(Qt::red, {400, 300})));
        EXPECT_TRUE(testsupport::writeJpegFile(picture->getPreviewImagePath(),
                                               filled(Qt::blue, {200, 150})));
    }
    void TearDown() override {
        // Removed before the fixture goes, since the callbacks capture this.
        platform::NotificationCenter::defaultCenter().removeObserver(&observer);
        UiTest::TearDown();
    }

    D2DPhotosConfirmViewController* openPreview(bool fromSelf) {
        auto* stack = showRoot(new platform::NavigationController(new platform::ViewController));
        auto* preview = new D2DPhotosConfirmViewController;
        // Decides whether Save is offered: only for a picture that was not sent by the user.
        preview->setBFromSelf(fromSelf);
        preview->setPhotos(message->pics());
        stack->pushViewControllerAnimated(preview, false);
        testsupport::settle();
        return preview;
    }

    // Save, then the album picker's answer: an album, or Cancel.
    void saveAndAnswer(D2DPhotosConfirmViewController* preview, bool chooseAlbum) {
        platform::BarButtonItem* save = preview->navigationItem()->rightBarButtonItem();
        ASSERT_NE(save, nullptr);
        save->sendAction();
        testsupport::settle();
        DocPhotoAlbumExporter* exporter = preview->exporter();
        ASSERT_NE(exporter, nullptr);
        ASSERT_NE(exporter->exporterController(), nullptr);
        auto* picker = qobject_cast<AlbumSelectController*>(
            exporter->exporterController()->topViewController());
        ASSERT_NE(picker, nullptr);
        if (chooseAlbum) {
            // Picks the album directly, as the picker would on a choice.
            exporter->albumSelectedWithController(album, picker);
        } else {
            // The picker's left button is its Cancel.
            picker->navigationItem()->leftBarButtonItem()->sendAction();
        }
        testsupport::settle();
    }

    QList<std::shared_ptr<AlbumPhotoDO>> filed() const {
        return AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(album->cID(),
                                                                                      0);
    }

    static QColor centreOf(const QString& path) {
        const QImage image(path);
        // An invalid colour when the file cannot be read.
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    std::shared_ptr<AlbumFolderDO> album;
    std::shared_ptr<D2DMessageInfoDO> message = D2DMessageInfoDO::init();
    QObject observer;
    QStringList posted;
};

TEST_F(D2DPhotosConfirmViewControllerTest, OnlyAReceivedPictureOffersSaveAndThePreviewShows) {
    for (const bool fromSelf : {false, true}) {
        SCOPED_TRACE(fromSelf);
        D2DPhotosConfirmViewController* preview = openPreview(fromSelf);
        EXPECT_EQ(preview->navigationItem()->rightBarButtonItem() != nullptr, !fromSelf);
        const QImage shown = preview->imageView()->image();
        ASSERT_FALSE(shown.isNull());
        // A blue centre shows the preview file, not the red full picture.
        EXPECT_GT(shown.pixelColor(shown.width() / 2, shown.height() / 2).blue(), 200)
            << "the preview file is shown, not the full picture";
    }
}

TEST_F(D2DPhotosConfirmViewControllerTest, SaveFilesTheFullPictureAndReloadsTheAlbums) {
    D2DPhotosConfirmViewController* preview = openPreview(false);
    saveAndAnswer(preview, true);
    const auto photos = filed();
    ASSERT_EQ(photos.size(), 1);
    const QColor colour = centreOf(photos.first()->getModifyImagePath());
    EXPECT_GT(colour.red(), 200);
    EXPECT_LT(colour.blue(), 60);
    // Both notifications, in this order, after a save that filed a photo.
    EXPECT_EQ(posted, (QStringList{"D2DImageSaved", "NOTIFICATION_RELOAD_HOME_ALBUMS"}));
}

TEST_F(D2DPhotosConfirmViewControllerTest, SaveFilesThePreviewWhenTheFullPictureIsGone) {
    // With the full file gone, Save must fall back to the blue preview.
    ASSERT_TRUE(QFile::remove(message->pics().first()->getBigImagePath()));
    D2DPhotosConfirmViewController* preview = openPreview(false);
    saveAndAnswer(preview, true);
    const auto photos = filed();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_GT(centreOf(photos.first()->getModifyImagePath()).blue(), 200);
}

TEST_F(D2DPhotosConfirmViewControllerTest, CancelInTheAlbumPickerFilesNothing) {
    D2DPhotosConfirmViewController* preview = openPreview(false);
    saveAndAnswer(preview, false);
    EXPECT_TRUE(filed().isEmpty());
    EXPECT_TRUE(posted.isEmpty());
    // Save can be pressed again afterwards.
    saveAndAnswer(preview, true);
    EXPECT_EQ(filed().size(), 1);
}

// The received picture came from another host: Save decodes it on the picture pool while the main
// thread goes on. The pool is first kept busy by jobs that end only when a 20 ms timer of the main
// thread has fired three times, so the decode can only end after the timer fired during Save (it
// never does, and Save returns at once with the jobs still waiting, when it decodes on the main
// thread). The photo is filed as before.
TEST_F(D2DPhotosConfirmViewControllerTest, SaveDecodesTheReceivedPictureOffTheMainThread) {
    // A large picture, so decoding it takes real work.
    const QSize fullSize(2400, 1600);
    ASSERT_TRUE(testsupport::writeJpegFile(message->pics().first()->getBigImagePath(),
                                           filled(Qt::red, fullSize)));
    D2DPhotosConfirmViewController* preview = openPreview(false);
    platform::BarButtonItem* save = preview->navigationItem()->rightBarButtonItem();
    ASSERT_NE(save, nullptr);
    // Holds the picture pool busy; ticks() counts firings of the main thread's 20 ms timer.
    testsupport::TickHeldDecoders held;
    const int before = held.ticks();
    save->sendAction();
    // Ticks counted only while Save ran; three or more mean the main loop kept going during the
    // decode.
    const int during = held.ticks() - before;
    // Lets the held jobs end so the pool can finish.
    held.release();
    EXPECT_GE(during, 3) << "the main thread's timer did not fire while the picture was decoded";
    DocPhotoAlbumExporter* exporter = preview->exporter();
    ASSERT_NE(exporter, nullptr);
    ASSERT_NE(exporter->exporterController(), nullptr);
    auto* picker =
        qobject_cast<AlbumSelectController*>(exporter->exporterController()->topViewController());
    ASSERT_NE(picker, nullptr);
    exporter->albumSelectedWithController(album, picker);
    testsupport::settle();
    const auto photos = filed();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_GT(centreOf(photos.first()->getModifyImagePath()).red(), 200);
}

}  // namespace
