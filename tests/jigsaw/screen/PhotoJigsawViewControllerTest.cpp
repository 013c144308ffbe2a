/*
 * Exercises the collage screen end to end. It covers opening with photos, switching between
 * template and free mode, and swapping photos by dragging in edit mode. It also covers shake
 * handling, the export popover's save, album, share and failure paths, memory warnings, and the
 * background and photo pickers. Around each test the fixture resets the album store, uses a scoped
 * photo library, registers the album picker by name and clears the location source, so one test's
 * state does not reach the next. open pushes the screen and waits for its first load before any
 * check. While the screen is locked or has something presented over it, shakes are ignored and the
 * accelerometer is off.
 */
#include "jigsaw/screen/PhotoJigsawViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "jigsaw/canvas/PJLayerAnimation.h"
#include "jigsaw/canvas/PJModelCell.h"
#include "jigsaw/canvas/PJSketchpad.h"
#include "jigsaw/screen/PJBackgrounds.h"
#include "jigsaw/screen/PJBgImageListViewController.h"
#include "jigsaw/screen/PJControlBar.h"
#include "jigsaw/screen/PJExportView.h"
#include "jigsaw/screen/PJSegmentedControl.h"
#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "share/container/ShareContainerScreens.h"
#include "share/container/SharedContainerTableViewController.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlbumFixtures.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::BarStyle;
using platform::NavigationController;
using platform::ViewController;

namespace {

// Each photo is a 60 by 40 fill of its own hue, i * 30 degrees, so up to twelve photos differ by
// colour; the fourth, for example, has hue 90.
QList<QImage> photos(int count) {
    QList<QImage> list;
    for (int i = 0; i < count; ++i) {
        list.append(jigsawtest::filled(QSize(60, 40), QColor::fromHsv(i * 30, 200, 220)));
    }
    return list;
}

// A canvas point inside cell i's outline and no other's.
QPointF insideCell(const PJModelTemplate& shapes, std::size_t index) {
    // Scans a 5-point grid over 240 by 360 points and returns the first point inside cell index's
    // outline and no other cell's. Returns (0, 0) when the grid finds none.
    for (qreal y = 5; y < 360; y += 5) {
        for (qreal x = 5; x < 240; x += 5) {
            const QPointF point(x, y);
            bool onlyThis = shapes.cells.at(index).path->contains(point);
            for (std::size_t i = 0; onlyThis && i < shapes.cells.size(); ++i) {
                onlyThis = i == index || !shapes.cells.at(i).path->contains(point);
            }
            if (onlyThis) {
                return point;
            }
        }
    }
    return {};
}

QRgb centreColour(const QImage& image) {
    // Forcing the alpha byte to full makes comparisons depend on colour alone.
    return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

// What the activity display says: its message, under the check mark once done.
QString indicatorText() {
    PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator();
    // Empty when no indicator exists or it is hidden, so waiting for non-empty text waits for a
    // new message.
    if (!indicator || indicator->isHidden()) {
        return {};
    }
    const QString centre =
        indicator->centerMessageLabel() ? indicator->centerMessageLabel()->text() : QString();
    // Once done, the centre shows the check mark and the message moves to the sub label, so that
    // label is read instead.
    if (centre == PstActivityIndicator::kCheckMark && indicator->subMessageLabel()) {
        return indicator->subMessageLabel()->text();
    }
    return centre;
}

class PhotoJigsawViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        testsupport::resetAlbumStore();
        ASSERT_TRUE(m_library.isValid());
        // The album picker, as the application registers it.
        platform::ClassRegistry::registerClass<AlbumSelectController>(
            QStringLiteral("AlbumSelectController"));
        // A test that sets a location source would otherwise pass it to the next test, so it is
        // cleared here and again in TearDown.
        PhotoJigsawViewController::setLocationSource({});
    }
    void TearDown() override {
        // Drops whatever the shared modal presenter still tracks, so a popover left open does not
        // carry into the next test.
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        PhotoJigsawViewController::setLocationSource({});
        UiTest::TearDown();
    }
    // The collage screen pushed over a plain root with the photos, once its first load is done.
    PhotoJigsawViewController* open(int photoCount) {
        auto* navigation = showRoot(new NavigationController(new ViewController));
        auto* screen = new PhotoJigsawViewController;
        screen->setDefaultImages(photos(photoCount));
        navigation->pushViewControllerAnimated(screen, false);
        testsupport::settle();
        // The first load finishes asynchronously. The second settle lets the layout that follows
        // it run before the test looks.
        EXPECT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLoading(); }));
        testsupport::settle();
        return screen;
    }
    static void selectMode(PhotoJigsawViewController* screen, int segment) {
        testsupport::tap(screen->modeSegmentedControl()->segmentButtons().at(segment));
        testsupport::settle();
    }
    static bool animating(PhotoJigsawViewController* screen, const QString& key) {
        return PJLayerAnimation::animationForKey(screen->pad(), key) != nullptr;
    }
    // Animations end at the next pass of the event loop in tests: look before that.
    static void shake() { emit platform::Window::keyWindow()->shakeMotion(); }
    // Names come back sorted, so first() picks out the single saved file.
    QStringList savedPhotos() const {
        return QDir(m_library.path() + QStringLiteral("/Saved Photos"))
            .entryList(QDir::Files, QDir::Name);
    }

    jigsawtest::ScopedPhotoLibrary m_library;
};

TEST_F(PhotoJigsawViewControllerTest, OpensWithAModelTemplateOfThePhotosOverAModelBackground) {
    PhotoJigsawViewController* screen = open(3);
    ASSERT_NE(screen->pad(), nullptr);
    EXPECT_EQ(screen->pad()->allCells().size(), 3);
    EXPECT_EQ(screen->pad()->oldMode(), PJSketchpad::ModeModel);
    // The template background is 480 by 720, the same size as the collage saved in the Saved
    // Photos test.
    EXPECT_EQ(screen->pad()->backgroundImage().size(), QSize(480, 720));
    EXPECT_FALSE(screen->contentView()->isHidden());
    // Template mode shows four control bar buttons, against three in free mode.
    EXPECT_EQ(screen->controlBar()->numberOfCells(), 4);
    EXPECT_TRUE(screen->isAccelerometerEnabled());
}

TEST_F(PhotoJigsawViewControllerTest, ModeAndTemplateSwitchesKeepThePlacedPhotos) {
    PhotoJigsawViewController* screen = open(4);
    const QList<QImage> placed = screen->pad()->allImages();

    // Segment 1 is free mode, reported as mode 2. Switching keeps the same images in the same
    // number of cells.
    selectMode(screen, 1);
    EXPECT_EQ(screen->mode(), 2);
    EXPECT_EQ(screen->pad()->oldMode(), PJSketchpad::ModeFree);
    EXPECT_EQ(screen->pad()->allCells().size(), 4);
    EXPECT_EQ(screen->pad()->allImages(), placed);
    // Free mode: add, background and Switch, Switch as low as in template mode.
    ASSERT_EQ(screen->allButtons().size(), 3);
    // With intervals 0, 25 and 138 and 33-point buttons, the third button's top is 0 + 33 + 25 +
    // 33 + 138 = 229. That matches the fourth button of the control bar test's Template case.
    EXPECT_EQ(screen->allButtons().at(2).interval(), 138);

    // On the first pass segment 1 is already selected. The random result locks the screen while it
    // rearranges, and the photos and cell count must survive it in each mode.
    for (const int segment : {1, 0}) {
        SCOPED_TRACE(segment);
        selectMode(screen, segment);
        screen->buttonRandomResult();
        EXPECT_TRUE(screen->isLocked());
        ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));
        EXPECT_EQ(screen->pad()->allImages(), placed);
        EXPECT_EQ(screen->pad()->allCells().size(), 4);
        EXPECT_EQ(screen->pad()->oldMode(),
                  segment == 0 ? PJSketchpad::ModeModel : PJSketchpad::ModeFree);
    }
}

TEST_F(PhotoJigsawViewControllerTest, AModeWithoutTemplatesForTheCountTurnsTheSwitchBack) {
    // No template of either kind has eleven photos.
    PhotoJigsawViewController* screen = open(11);
    selectMode(screen, 1);
    // The control snaps back to segment 0, the mode stays 1 and the four template buttons remain.
    EXPECT_EQ(screen->modeSegmentedControl()->selectedSegmentIndex(), 0);
    EXPECT_EQ(screen->mode(), 1);
    EXPECT_EQ(screen->allButtons().size(), 4);
}

TEST_F(PhotoJigsawViewControllerTest, EditDoneKeepsASwapAndCancelRestoresThePhotos) {
    PhotoJigsawViewController* screen = open(2);
    // Cancel is tried first and Save second, each in a new edit session. Because the cancelled
    // pass restores the layout, the second drag starts from the original photos.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        screen->edit();
        EXPECT_FALSE(screen->editingTextLabel()->isHidden());
        EXPECT_FALSE(screen->isAccelerometerEnabled());
        // While editing, the bar holds two buttons and shakes are off.
        EXPECT_EQ(screen->allButtons().size(), 2);
        // Drag the photo of template cell 0 onto cell 1.
        PJSketchpad* pad = screen->pad();
        const QPointF from = insideCell(*pad->oldModelTemplate(), 0);
        const QPointF to = insideCell(*pad->oldModelTemplate(), 1);
        // Pressing inside cell 0 selects it. Moving through the midpoint to cell 1 marks that cell
        // as replaceable, and releasing there swaps the two photos.
        testsupport::press(pad, from);
        PJModelCell* picked = pad->selectedCell();
        ASSERT_NE(picked, nullptr);
        const QRgb pickedColour = centreColour(picked->image());
        testsupport::moveTo(pad, (from + to) / 2);
        testsupport::moveTo(pad, to);
        PJModelCell* target = pad->replaceableCell();
        ASSERT_NE(target, nullptr);
        const QRgb targetColour = centreColour(target->image());
        testsupport::release(pad, to);
        testsupport::settle();
        // Save keeps the swap, so each cell shows the other's colour; Cancel restores both.
        save ? screen->editComplete() : screen->editCancel();
        testsupport::settle();
        EXPECT_TRUE(screen->editingTextLabel()->isHidden());
        EXPECT_TRUE(screen->isAccelerometerEnabled());
        EXPECT_EQ(centreColour(picked->image()), save ? targetColour : pickedColour);
        EXPECT_EQ(centreColour(target->image()), save ? pickedColour : targetColour);
    }
}

TEST_F(PhotoJigsawViewControllerTest, ShakesAreTakenOnlyWhileNothingIsLockedOrPresented) {
    PhotoJigsawViewController* screen = open(3);
    // A shake starts the shake animation and locks the screen until it ends, so the test waits for
    // the lock to clear before exporting.
    shake();
    EXPECT_TRUE(animating(screen, QStringLiteral("shake")));
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));

    // The export popover is up and the album picker over it.
    screen->exportCollage();
    testsupport::settle();
    // Saving to an album presents the album picker over the still-open popover.
    testsupport::tap(screen->exportView()->saveToDocButton());
    testsupport::settle();
    ASSERT_NE(screen->presentedViewController(), nullptr);
    shake();
    EXPECT_FALSE(animating(screen, QStringLiteral("shake")));

    // Back from the album picker: the popover is still up, so still no shakes.
    screen->dismissModalViewControllerAnimated(false);
    testsupport::settle();
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->presentedViewController(); }));
    EXPECT_TRUE(screen->isLocked());
    EXPECT_FALSE(screen->isAccelerometerEnabled());
    shake();
    EXPECT_FALSE(animating(screen, QStringLiteral("shake")));

    testsupport::tap(screen->exportView()->cancelButton());
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));
    // Cancel detaches the popover from the view tree and gives shakes back.
    EXPECT_EQ(screen->exportView()->superview(), nullptr);
    EXPECT_TRUE(screen->isAccelerometerEnabled());
}

TEST_F(PhotoJigsawViewControllerTest, SavedPhotosGetsOneCollageOfTheCanvasSizeThenSaved) {
    PhotoJigsawViewController* screen = open(3);
    screen->exportCollage();
    testsupport::settle();
    testsupport::tap(screen->exportView()->saveButton());
    // Both the file and the done message arrive asynchronously, so each is waited for.
    ASSERT_TRUE(jigsawtest::waitFor([this] { return savedPhotos().size() == 1; }));
    ASSERT_TRUE(jigsawtest::waitFor([] { return indicatorText() == QStringLiteral("Saved!"); }));
    const QString file =
        m_library.path() + QStringLiteral("/Saved Photos/") + savedPhotos().first();
    // QImageReader reads the size from the file's header without decoding it, which gives the
    // canvas size of 480 by 720.
    EXPECT_EQ(QImageReader(file).size(), QSize(480, 720));
    // The popover closed at once.
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));
    EXPECT_EQ(screen->exportView()->superview(), nullptr);
}

// The export popover holds the keys while it is up, and Escape is its Cancel.
TEST_F(PhotoJigsawViewControllerTest, EscapeCancelsTheExportPopover) {
    PhotoJigsawViewController* screen = open(3);
    screen->exportCollage();
    testsupport::settle();
    ASSERT_TRUE(screen->isLocked());
    // Return is sent as both key and text and must leave the popover up; only Escape cancels it.
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    testsupport::settle();
    EXPECT_NE(screen->exportView()->superview(), nullptr) << "Return closed the popover";
    testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));
    EXPECT_EQ(screen->exportView()->superview(), nullptr);
}

// The banner along the bottom shows the house ad's lettering on its strip and nothing that looks
// like a button, since nothing there answers a tap: no bright tile at its left end.
TEST_F(PhotoJigsawViewControllerTest, TheBannerShowsNoButtonThatDoesNothing) {
    PhotoJigsawViewController* screen = open(3);
    // The banner has come once the content area made room for it.
    ASSERT_TRUE(
        jigsawtest::waitFor([screen] { return screen->contentView()->frame().top() < 44; }));
    testsupport::settle();
    const QImage drawn = window()->grab().toImage();
    const qreal scale = window()->scale();
    // The banner's left end, where a 40-point tile would sit.
    int tilePixels = 0;
    // At scale 2 this is an 80 by 80 pixel square starting at (12, 870). The limit below is a
    // tenth of it: 40 * 40 * 4 / 10 = 640 pixels.
    for (int y = int(435 * scale); y < int(475 * scale); ++y) {
        for (int x = int(6 * scale); x < int(46 * scale); ++x) {
            const QColor seen = drawn.pixelColor(x, y);
            // The tile's orange: far redder than the walnut strip and much lighter.
            tilePixels += seen.red() > 150 && seen.red() - seen.blue() > 90 ? 1 : 0;
        }
    }
    EXPECT_LT(tilePixels, int(40 * 40 * scale * scale / 10))
        << "a tile is drawn at the banner's left end";
}

TEST_F(PhotoJigsawViewControllerTest, AnAlbumGetsOneCollageWithThePositionOrNoLocation) {
    struct Case {
        const char* name;
        std::optional<platform::LocationCoordinate2D> fix;
        QString latitude;
        QString longitude;
    };
    // With a position, the coordinates are stored as their decimal text, 48.5 and -3.25. Without
    // one, both fields hold the no-location text.
    const Case cases[] = {
        {"fix", platform::LocationCoordinate2D{48.5, -3.25}, QStringLiteral("48.5"),
         QStringLiteral("-3.25")},
        {"no fix", std::nullopt, QString(AlbumPhotoDO::kNoLocationText),
         QString(AlbumPhotoDO::kNoLocationText)},
    };
    PhotoJigsawViewController* screen = open(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto album = testsupport::createAlbum(QString::fromLatin1(c.name));
        // The source captures the case by value and answers with its position or nullopt for the
        // next filing.
        PhotoJigsawViewController::setLocationSource([c] { return c.fix; });
        screen->exportCollage();
        testsupport::settle();
        testsupport::tap(screen->exportView()->saveToDocButton());
        testsupport::settle();
        auto* navigation = qobject_cast<NavigationController*>(screen->presentedViewController());
        ASSERT_NE(navigation, nullptr);
        auto* picker = qobject_cast<AlbumSelectController*>(navigation->topViewController());
        ASSERT_NE(picker, nullptr);
        EXPECT_FALSE(screen->isNeedShowPhoto());
        // The album is handed over as the picker would hand it on a choice, which dismisses the
        // picker and files the collage.
        screen->albumSelectedWithController(album, picker);
        ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->presentedViewController(); }));

        // Exactly one photo is filed per export, read back from that album with order 0.
        const auto filed =
            AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumOrderBy(album->albumID(), 0);
        ASSERT_EQ(filed.size(), 1);
        EXPECT_EQ(filed.first()->platitude(), c.latitude);
        EXPECT_EQ(filed.first()->plongitude(), c.longitude);
        // The album keeps a picture as its working rendition, one pixel larger each way.
        EXPECT_EQ(QImageReader(filed.first()->getModifyImagePath()).size(), QSize(481, 721));
        // The filing succeeded, so the indicator does not read Failed.
        EXPECT_NE(indicatorText(), QStringLiteral("Failed"));
        // The popover stays until Cancel.
        EXPECT_NE(screen->exportView()->superview(), nullptr);
        testsupport::tap(screen->exportView()->cancelButton());
        ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));
    }
}

TEST_F(PhotoJigsawViewControllerTest, ShareHandsTheSameRenderingToTheShareDialog) {
    // Registering the share screens comes first so the share dialog can be created.
    ShareContainerScreens::registerClasses();
    PhotoJigsawViewController* screen = open(3);
    // The canvas is rendered before exporting, and the dialog must receive an identical image.
    const QImage rendering = screen->pad()->screenshot();
    screen->exportCollage();
    testsupport::settle();
    testsupport::tap(screen->exportView()->shareButton());
    testsupport::settle();
    auto* navigation = qobject_cast<NavigationController*>(screen->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* dialog =
        qobject_cast<SharedContainerTableViewController*>(navigation->topViewController());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->image().size(), QSize(480, 720));
    EXPECT_EQ(dialog->image(), rendering);
    EXPECT_EQ(navigation->navigationBar()->barStyle(), BarStyle::Black);
    // The share dialog does not lock the screen, yet shakes stay off while it is presented.
    EXPECT_FALSE(screen->isLocked());
    EXPECT_FALSE(screen->isAccelerometerEnabled());
    shake();
    EXPECT_FALSE(animating(screen, QStringLiteral("shake")));

    // Closing the dialog brings the content and the shakes back.
    screen->dismissModalViewControllerAnimated(false);
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->presentedViewController(); }));
    testsupport::settle();
    EXPECT_TRUE(screen->isAccelerometerEnabled());
    shake();
    EXPECT_TRUE(animating(screen, QStringLiteral("shake")));
}

TEST_F(PhotoJigsawViewControllerTest, FailedExportsShowAFailureNeverSaved) {
    PhotoJigsawViewController* screen = open(2);
    // Saved Photos: the library is a file, so its folder cannot be made.
    const QString blocked = m_library.path() + QStringLiteral("/blocked");
    ASSERT_TRUE(jigsawtest::writePicture(blocked + QStringLiteral(".png")));
    // A picture is written under a .png name and renamed without the suffix, which leaves a plain
    // file at the library path.
    ASSERT_TRUE(QFile::rename(blocked + QStringLiteral(".png"), blocked));
    // The photo-library variable points at that file for the rest of this test.
    qputenv("PELMORA_PHOTO_LIBRARY", blocked.toUtf8());
    screen->exportCollage();
    testsupport::settle();
    testsupport::tap(screen->exportView()->saveButton());
    ASSERT_TRUE(jigsawtest::waitFor([] { return !indicatorText().isEmpty(); }));
    EXPECT_EQ(indicatorText(), QStringLiteral("Failed"));
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));

    // An album filing that fails (the album is gone).
    PstActivityIndicator::currentIndicator()->hide();
    testsupport::settle();
    screen->exportCollage();
    testsupport::settle();
    // The indicator was hidden first, so this wait sees a new Failed rather than the earlier one.
    // A null album and a null picker stand for the album being gone.
    screen->albumSelectedWithController(nullptr, nullptr);
    ASSERT_TRUE(jigsawtest::waitFor([] { return indicatorText() == QStringLiteral("Failed"); }));
}

TEST_F(PhotoJigsawViewControllerTest, AMemoryWarningLetsThePopoverGoOnlyWhileItIsOffScreen) {
    PhotoJigsawViewController* screen = open(3);
    // The cell views are kept as pointers, so the later comparison proves the same objects remain.
    const QList<platform::View*> cells(screen->pad()->allCells().begin(),
                                       screen->pad()->allCells().end());
    screen->exportCollage();
    testsupport::settle();
    // Posts the memory warning through the default notification center and lets its handling run.
    const auto warn = [] {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            QString::fromLatin1(platform::ApplicationDidReceiveMemoryWarningNotification));
        testsupport::settle();
    };
    warn();
    // While the popover is on screen, the warning leaves it in place.
    ASSERT_NE(screen->exportView(), nullptr);  // on screen: kept
    testsupport::tap(screen->exportView()->cancelButton());
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLocked(); }));
    warn();
    // Once the popover has been cancelled, the next warning releases it and exportView becomes
    // null.
    EXPECT_EQ(screen->exportView(), nullptr);
    // Nothing else is rebuilt: the canvas and its cells stay as they were.
    EXPECT_EQ(
        QList<platform::View*>(screen->pad()->allCells().begin(), screen->pad()->allCells().end()),
        cells);
    // The next Export makes a new popover.
    screen->exportCollage();
    testsupport::settle();
    EXPECT_NE(screen->exportView(), nullptr);
}

TEST_F(PhotoJigsawViewControllerTest, PickersHideTheCollageAndItComesBackAsItWas) {
    PhotoJigsawViewController* screen = open(3);
    const QList<QImage> placed = screen->pad()->allImages();

    // The background picker: a chosen background goes under the cells.
    screen->changeBackground();
    testsupport::settle();
    EXPECT_TRUE(screen->contentView()->isHidden());
    EXPECT_FALSE(screen->isAccelerometerEnabled());
    auto* navigation = qobject_cast<NavigationController*>(screen->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* list = qobject_cast<PJBgImageListViewController*>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    // Type 1 means the picker lists template-mode backgrounds.
    EXPECT_EQ(list->type(), 1);
    // Row 2 is the second background, entry 1, because row 0 is the download cell.
    list->crossTableViewDidSelectRowAtIndex(list->tableView(), 2);
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->presentedViewController(); }));
    EXPECT_EQ(screen->pad()->backgroundImage(),
              pjbackgrounds::loadBkImage(list->allBkImages().at(1).previewPath));
    EXPECT_FALSE(screen->contentView()->isHidden());
    EXPECT_TRUE(screen->isAccelerometerEnabled());

    // The photo picker, pre-filled with the collage's photos, then cancelled.
    screen->addPhotos();
    testsupport::settle();
    ASSERT_NE(screen->picker(), nullptr);
    // The picker starts with the collage's current photos, in the same order.
    EXPECT_EQ(screen->picker()->allImages(), placed);
    screen->picker()->pickerController()->cancel();
    ASSERT_TRUE(jigsawtest::waitFor([screen] { return !screen->presentedViewController(); }));
    EXPECT_FALSE(screen->contentView()->isHidden());
    EXPECT_EQ(screen->pad()->allImages(), placed);
    EXPECT_EQ(screen->pad()->allCells().size(), 3);

    // Confirmed photos replace the collage's and load a template of their count.
    screen->multiImagePickerDidFinishLoadImages(screen->picker(), photos(7));
    // Confirming seven photos replaces the three and loads a seven-cell template at once, with no
    // settle in between.
    EXPECT_EQ(screen->pad()->allCells().size(), 7);
}

}  // namespace
