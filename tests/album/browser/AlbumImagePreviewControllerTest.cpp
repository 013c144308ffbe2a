#include "album/browser/AlbumImagePreviewController.h"

#include <QFile>

#include <gtest/gtest.h>

#include "album/browser/AlbumBrowserTest.h"
#include "album/store/AlbumImageDataSource.h"
#include "album/store/AlbumService.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PgvScrollView.h"
#include "platform/ui/ScrollView.h"
#include "shell/image/COImage.h"
#include "support/AlertHelpers.h"
#include "support/DrawnInk.h"
#include "support/EditorHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/LogCapture.h"
#include "support/ScreenStandIns.h"

namespace {

using platform::NavigationController;
using testsupport::settle;
using testsupport::tap;

// The browser's part: its photo list and the photo to start at.
class PhotoList : public QObject, public AlbumImagePreviewControllerDataSource {
public:
    std::shared_ptr<ImageList> getImageArrayInAlbumImagePreviewController(
        AlbumImagePreviewController*) override {
        return list;
    }
    int getCurSelectedImageInPreviewController(AlbumImagePreviewController*) override {
        return start;
    }
    std::shared_ptr<ImageList> list = std::make_shared<ImageList>();
    int start = 0;
};

class AlbumImagePreviewControllerTest : public AlbumBrowserTest {
protected:
    void TearDown() override {
        window()->setRootViewController(nullptr);
        delete navigation;
        AlbumBrowserTest::TearDown();
    }
    AlbumImagePreviewController* open(int photoCount, int start) {
        photos = filePlainPhotos(photoCount);
        *source.list =
            AlbumImageDataSource().getImageArrayOfAlbumWithSortType(opener.album.get(), 1);
        return show(start);
    }
    // Files a photo of one colour and shape and puts it at the end of the viewer's list.
    void fileShapedPhoto(const QColor& colour, QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        auto filing = COImage::create();
        filing->setOriginImage(picture);
        ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(filing, opener.album));
        auto listed = COImage::create();
        listed->setPhoto(filing->photo());
        source.list->append(listed);
    }
    // Pushes the viewer on the list as it stands, starting at `start`.
    AlbumImagePreviewController* show(int start) {
        source.start = start;
        root = new platform::ViewController;
        navigation = new NavigationController(root, window());
        navigation->setNavigationBarHidden(true);
        window()->setRootViewController(navigation);
        settle();
        viewer = new AlbumImagePreviewController;
        viewer->setDataSource(&source);
        navigation->pushViewControllerAnimated(viewer, true);
        settle();
        return viewer;
    }
    QString counter() const { return viewer->titleLable()->text(); }
    platform::View* page(int index) const {
        return viewer->ttSceneScrollView()->pageViewAtIndex(index);
    }

    PhotoList source;
    QList<std::shared_ptr<AlbumPhotoDO>> photos;
    platform::ViewController* root = nullptr;
    QPointer<NavigationController> navigation;
    QPointer<AlbumImagePreviewController> viewer;
};

TEST_F(AlbumImagePreviewControllerTest, PagesArrowsAndSwipesMoveBetweenPhotos) {
    open(3, 0);
    EXPECT_EQ(counter(), QStringLiteral("1/3"));
    EXPECT_FALSE(viewer->leftButton()->isEnabled());
    EXPECT_TRUE(viewer->rightButton()->isEnabled());
    // The page is the photo's fitted size, centred; its picture carries the page's index.
    platform::View* first = page(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), 500);
    const QSizeF working = source.list->at(0)->modifyImageSize();
    ASSERT_FALSE(working.isEmpty());
    EXPECT_EQ(first->frame().size(), working) << "a small photo is not enlarged";
    EXPECT_EQ(first->frame().center(), QPointF(160, 240));
    ASSERT_EQ(first->subviews().size(), 1);
    EXPECT_EQ(first->subviews().first()->tag(), 400);
    EXPECT_TRUE(source.list->at(0)->modifyImage().isNull()) << "the working picture is dropped";

    tap(viewer->rightButton());
    settle();
    EXPECT_EQ(viewer->centerPhoto(), 1);
    EXPECT_EQ(viewer->ttSceneScrollView()->centerPageIndex(), 1);
    EXPECT_EQ(counter(), QStringLiteral("2/3"));

    testsupport::drag(viewer->ttSceneScrollView(), QPointF(300, 240), QPointF(20, 240));
    settle();
    EXPECT_EQ(viewer->centerPhoto(), 2);
    EXPECT_EQ(counter(), QStringLiteral("3/3"));
    EXPECT_FALSE(viewer->rightButton()->isEnabled());
    EXPECT_TRUE(viewer->leftButton()->isEnabled());
}

// Every page's photo is drawn in the middle of the screen: also one whose working picture is
// already in memory, as opening the editor on it leaves it, and whose size the viewer has not
// read yet. Read from the drawn window: the middle of what each page draws.
TEST_F(AlbumImagePreviewControllerTest, EveryPagesPhotoIsDrawnInTheMiddleOfTheScreen) {
    for (const QColor& colour : {QColor(250, 200, 40), QColor(60, 220, 90)}) {
        fileShapedPhoto(colour, QSize(300, 100));
    }
    source.list->first()->loadModifyImageWithTimer();
    ASSERT_FALSE(source.list->first()->modifyImage().isNull());
    show(0);
    const QPointF middle = window()->screenBounds().center();
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        if (index > 0) {
            tap(viewer->rightButton());
            settle();
        }
        ASSERT_NE(page(index), nullptr);
        const QRect drawn = testsupport::inkOf(window(), page(index));
        ASSERT_FALSE(drawn.isEmpty()) << "the page draws nothing";
        EXPECT_NEAR(QRectF(drawn).center().x(), middle.x(), 1.5);
        EXPECT_NEAR(QRectF(drawn).center().y(), middle.y(), 1.5);
    }
}

// Edit pushes the editor with the shown photo; a screen of another class registered under the
// editor's name is no editor: logged, and the viewer stays.
TEST_F(AlbumImagePreviewControllerTest, EditPushesTheEditorWithTheShownPhoto) {
    const QString name = QStringLiteral("FactoryViewController");
    open(2, 1);
    for (const bool editorRegistered : {false, true}) {
        SCOPED_TRACE(editorRegistered ? "an editor" : "another screen");
        if (editorRegistered) {
            testsupport::registerStandIn<testsupport::EditorStandIn>(name);
        } else {
            testsupport::registerStandIn<platform::ViewController>(name);
        }
        LogCapture log;
        tap(viewer->editButton());
        settle();
        EXPECT_EQ(log.contains(QStringLiteral("Not available yet: ") + name), !editorRegistered);
        if (editorRegistered) {
            auto* editor =
                qobject_cast<testsupport::EditorStandIn*>(navigation->topViewController());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->image, source.list->at(1));
            EXPECT_FALSE(editor->image->modifyImage().isNull());
        } else {
            EXPECT_EQ(navigation->topViewController(), viewer);
        }
    }
    testsupport::unregisterScreens({name});
}

TEST_F(AlbumImagePreviewControllerTest, DeleteRemovesRowAndFilesOrKeepsThePhotoWhenRefused) {
    open(3, 2);
    const auto refused = source.list->at(2)->photo();
    refuse("delete", refused->pID());
    testsupport::answerAlertLater(1);
    tap(viewer->deleteButton());
    settle();
    EXPECT_EQ(source.list->size(), 3);
    EXPECT_TRUE(photoRowExists(refused->pID()));
    EXPECT_TRUE(photoFilesExist(*refused)) << "files stay while the row does";
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
              QStringLiteral("The photo could not be deleted. It stays in the album."));
    testsupport::answerAlert(0);

    // The last photo goes: the new last one shows and the total drops.
    ASSERT_TRUE(db().executeNonQueryArguments(
        QStringLiteral("drop trigger refuse_delete_%1").arg(refused->pID()), {}));
    testsupport::answerAlertLater(1);
    tap(viewer->deleteButton());
    settle();
    ASSERT_EQ(source.list->size(), 2);
    EXPECT_FALSE(photoRowExists(refused->pID()));
    EXPECT_FALSE(QFile::exists(refused->getModifyImagePath()));
    EXPECT_EQ(viewer->centerPhoto(), 1);
    EXPECT_EQ(counter(), QStringLiteral("2/2"));
    EXPECT_FALSE(viewer->rightButton()->isEnabled());
}

TEST_F(AlbumImagePreviewControllerTest, DeletingTheOnlyPhotoGoesBack) {
    open(1, 0);
    EXPECT_FALSE(viewer->leftButton()->isEnabled());
    EXPECT_FALSE(viewer->rightButton()->isEnabled());
    int reloads = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("NOTIFICATION_RELOAD_PHOTOS"),
        [&](const platform::Notification&) { ++reloads; });
    testsupport::answerAlertLater(1);
    tap(viewer->deleteButton());
    settle();
    EXPECT_TRUE(source.list->isEmpty());
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(reloads, 1);
}

// The colour of the photo's coloured corner as its working file has it.
QColor cornerColour(const AlbumPhotoDO& photo) {
    const QImage working(photo.getModifyImagePath());
    return working.pixelColor(working.width() / 4, working.height() / 4);
}

bool similar(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           40;
}

TEST_F(AlbumImagePreviewControllerTest, CancellingTheDeleteKeepsThePhotoOKRemovesIt) {
    open(3, 1);
    const auto shown = source.list->at(1)->photo();
    const QString modify = shown->getModifyImagePath();
    const QString preview = shown->getPreviewImagePath();
    const QString icon = shown->getIconImagePath();

    testsupport::answerAlertLater(0);  // Cancel
    tap(viewer->deleteButton());
    settle();
    EXPECT_EQ(source.list->size(), 3);
    EXPECT_EQ(source.list->at(1)->photo(), shown);
    EXPECT_TRUE(photoRowExists(shown->pID()));
    for (const QString& file : {modify, preview, icon}) {
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    EXPECT_EQ(viewer->centerPhoto(), 1);
    EXPECT_EQ(counter(), QStringLiteral("2/3"));

    testsupport::answerAlertLater(1);
    tap(viewer->deleteButton());
    settle();
    EXPECT_EQ(source.list->size(), 2);
    EXPECT_FALSE(photoRowExists(shown->pID()));
    for (const QString& file : {modify, preview, icon}) {
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    }
}

// Deleting a photo in the middle keeps the place: the photo after it moves in and shows, and
// the counter reads the same place of a shorter list.
TEST_F(AlbumImagePreviewControllerTest, DeletingTheMiddlePhotoShowsTheNextInItsPlace) {
    open(4, 1);
    const auto next = source.list->at(2)->photo();
    testsupport::answerAlertLater(1);
    tap(viewer->deleteButton());
    settle();
    ASSERT_EQ(source.list->size(), 3);
    EXPECT_EQ(source.list->at(1)->photo(), next);
    EXPECT_EQ(viewer->centerPhoto(), 1);
    EXPECT_EQ(viewer->ttSceneScrollView()->centerPageIndex(), 1);
    EXPECT_EQ(counter(), QStringLiteral("2/3"));
    EXPECT_TRUE(viewer->leftButton()->isEnabled());
    EXPECT_TRUE(viewer->rightButton()->isEnabled());

    platform::View* shownPage = page(1);
    ASSERT_NE(shownPage, nullptr);
    ASSERT_EQ(shownPage->subviews().size(), 1);
    auto* picture = qobject_cast<platform::ImageView*>(shownPage->subviews().first());
    ASSERT_NE(picture, nullptr);
    const QImage shownImage = picture->image();
    ASSERT_FALSE(shownImage.isNull());
    EXPECT_TRUE(similar(shownImage.pixelColor(shownImage.width() / 4, shownImage.height() / 4),
                        cornerColour(*next)))
        << "the page in the middle shows the photo that followed the deleted one";
}

// On a desktop the shown photo zooms under the wheel with Ctrl held and under a touchpad's pinch,
// as under two fingers; it never turns the page nor toggles the bars.
TEST_F(AlbumImagePreviewControllerTest, TheWheelWithCtrlAndATouchpadPinchZoomThePhoto) {
    open(3, 1);
    platform::PgvScrollView* pages = viewer->ttSceneScrollView();
    platform::ScrollView* holder = pages->zoomViewAtIndex(1);
    ASSERT_NE(holder, nullptr);
    const QPointF middle = pages->bounds().center();
    testsupport::turnWheel(pages, middle, 2, Qt::ControlModifier);
    testsupport::releaseKey(pages, Qt::Key_Control);
    settle();
    EXPECT_NEAR(holder->zoomScale(), 1.25 * 1.25, 1e-6);

    testsupport::touchpadGesture(pages, middle, Qt::BeginNativeGesture);
    testsupport::touchpadGesture(pages, middle, Qt::ZoomNativeGesture, 0.5);
    testsupport::touchpadGesture(pages, middle, Qt::EndNativeGesture);
    settle();
    EXPECT_NEAR(holder->zoomScale(), 1.25 * 1.25 * 1.5, 1e-6);

    // Zoomed out past the whole photo: it springs back to its full size.
    testsupport::turnWheel(pages, middle, -6, Qt::ControlModifier);
    testsupport::releaseKey(pages, Qt::Key_Control);
    settle();
    EXPECT_DOUBLE_EQ(holder->zoomScale(), 1);
    EXPECT_EQ(viewer->centerPhoto(), 1);
    EXPECT_EQ(counter(), QStringLiteral("2/3"));
    EXPECT_EQ(viewer->topNavigationBar()->alpha(), 1) << "no tap";
}

TEST_F(AlbumImagePreviewControllerTest, SlideShowShowsPicturesAdvancesAndStopsWhenTheViewerGoes) {
    open(3, 1);
    ASSERT_TRUE(source.list->at(1)->previewImage().isNull());
    tap(viewer->playButton());
    settle();
    EXPECT_TRUE(viewer->isPlaying());
    EXPECT_FALSE(viewer->frontImageView()->image().isNull()) << "the first slide has a picture";
    EXPECT_EQ(viewer->frontImageView()->alpha(), 1);
    EXPECT_EQ(viewer->topNavigationBar()->alpha(), 0);

    viewer->playPreviewAnimation();
    settle();
    EXPECT_EQ(viewer->currentPlayedIndex(), 2);
    EXPECT_FALSE(viewer->backImageView()->image().isNull());
    EXPECT_EQ(viewer->backImageView()->alpha(), 1);
    EXPECT_EQ(viewer->frontImageView()->alpha(), 0);
    EXPECT_TRUE(source.list->at(1)->previewImage().isNull()) << "the former slide is given up";
    viewer->playPreviewAnimation();
    EXPECT_EQ(viewer->currentPlayedIndex(), 0) << "wraps to the first photo";
    EXPECT_EQ(viewer->centerPhoto(), 1) << "the page does not follow";

    // Leaving by any path ends it: here the navigation pops the viewer itself.
    QPointer<AlbumImagePreviewController> leaving = viewer;
    navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(!leaving || !leaving->isPlaying());
    settle();
}

// The slide show steps on its own timer: a repeating one of 3.0 s, whose every timeout shows the
// next photo.
TEST_F(AlbumImagePreviewControllerTest, TheSlideShowChangesEveryThreeSeconds) {
    open(3, 0);
    EXPECT_EQ(viewer->playTimer(), nullptr) << "no show, no timer";
    tap(viewer->playButton());
    settle();
    const QTimer* timer = viewer->playTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_FALSE(timer->isSingleShot());
    for (const int shown : {1, 2, 0}) {
        ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer*>(timer), "timeout"));
        settle();
        EXPECT_EQ(viewer->currentPlayedIndex(), shown);
    }
    EXPECT_TRUE(timer->isActive()) << "the show goes on until a tap";
}

// Only the slide on show can be seen, whatever shape the photos have, and a tap stops the show on
// it.
TEST_F(AlbumImagePreviewControllerTest, OnlyTheCurrentSlideShowsAndStoppingStaysOnIt) {
    const QColor portrait(220, 30, 30);
    const QColor landscape(30, 40, 220);
    fileShapedPhoto(portrait, QSize(300, 400));
    fileShapedPhoto(landscape, QSize(400, 300));
    show(0);
    tap(viewer->playButton());
    settle();
    viewer->playPreviewAnimation();
    settle();
    ASSERT_EQ(viewer->currentPlayedIndex(), 1);

    QImage screen = viewer->view()->renderImage();
    EXPECT_TRUE(testsupport::closeTo(screen.pixelColor(160, 240), landscape));
    // The landscape slide fills the width; above and below it lies the screen's background.
    for (const QPoint outside : {QPoint(200, 80), QPoint(200, 400)}) {
        EXPECT_EQ(screen.pixelColor(outside).name().toStdString(), "#000000") << outside.y();
    }

    viewer->pageScrollViewTouchEnded(viewer->ttSceneScrollView());
    settle();
    EXPECT_FALSE(viewer->isPlaying());
    EXPECT_EQ(viewer->centerPhoto(), 1);
    EXPECT_EQ(viewer->ttSceneScrollView()->centerPageIndex(), 1);
    EXPECT_EQ(counter(), QStringLiteral("2/2"));
    EXPECT_FALSE(viewer->rightButton()->isEnabled());
    screen = viewer->view()->renderImage();
    EXPECT_TRUE(testsupport::closeTo(screen.pixelColor(160, 240), landscape));
}

TEST_F(AlbumImagePreviewControllerTest, ATapStopsTheSlideShowAndBringsTheBarsBack) {
    open(2, 0);
    tap(viewer->playButton());
    settle();
    ASSERT_TRUE(viewer->isPlaying());
    viewer->pageScrollViewTouchEnded(viewer->ttSceneScrollView());
    settle();
    EXPECT_FALSE(viewer->isPlaying());
    EXPECT_EQ(viewer->topNavigationBar()->alpha(), 1);
    EXPECT_EQ(viewer->frontImageView()->alpha(), 0);
    EXPECT_EQ(viewer->centerPhoto(), 0);
    EXPECT_EQ(counter(), QStringLiteral("1/2"));
}

// The information panel holds the keys from the moment it starts to open until it is a tab again:
// Escape while it opens changes nothing, Escape once it is open is its Close, and closed it leaves
// the keys to the viewer.
TEST_F(AlbumImagePreviewControllerTest, TheInfoPanelHoldsTheKeysAndEscapeClosesIt) {
    open(2, 0);
    platform::View* panel = viewer->infomationView();
    const QRectF tab = panel->frame();
    ASSERT_EQ(tab, QRectF(0, 44, 160, 21));
    auto front = [this] { return platform::KeyRouter::frontLayer(*window()); };
    auto escape = [this] {
        testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        settle();
    };
    EXPECT_NE(front(), panel) << "the closed tab holds the keys";

    platform::Animation::setInstant(false);
    tap(viewer->infoEditButton());
    settle();
    EXPECT_EQ(front(), panel) << "the opening panel leaves the keys to the viewer";
    escape();
    for (int step = 0; step < 10 && platform::Animation::runningCount() > 0; ++step) {
        platform::Animation::finishAll();
        settle();
    }
    platform::Animation::setInstant(true);
    EXPECT_EQ(panel->frame(), QRectF(0, 44, 320, 392)) << "Escape stopped the panel opening";
    ASSERT_TRUE(viewer->isInfoPanelOpen());
    EXPECT_EQ(front(), panel);
    EXPECT_TRUE(platform::CoveringView::isHeld(panel));

    escape();
    EXPECT_FALSE(viewer->isInfoPanelOpen());
    EXPECT_EQ(panel->frame(), tab) << "Escape did not close the panel";
    EXPECT_NE(front(), panel);
    EXPECT_TRUE(viewer->infoEditButton()->isEnabled());
    EXPECT_TRUE(viewer->backButton()->isEnabled());
    escape();  // the viewer's own: nothing covers it
    EXPECT_EQ(navigation->topViewController(), viewer);
    EXPECT_EQ(panel->frame(), tab);

    // The Close button still closes it, and it opens again.
    tap(viewer->infoEditButton());
    settle();
    ASSERT_TRUE(viewer->isInfoPanelOpen());
    tap(viewer->closeEditButton());
    settle();
    EXPECT_FALSE(viewer->isInfoPanelOpen());
    EXPECT_EQ(panel->frame(), tab);
}

// A swipe while the panel opens fades it out with the bars: out of sight, it holds no keys (Escape
// leaves it open, unseen); back with the bars, it holds them again and Escape is its Close.
TEST_F(AlbumImagePreviewControllerTest, TheInfoPanelFadedWithTheBarsHoldsNoKeysTillItIsBack) {
    open(3, 0);
    platform::View* panel = viewer->infomationView();
    auto front = [this] { return platform::KeyRouter::frontLayer(*window()); };
    auto escape = [this] {
        testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        settle();
    };
    platform::Animation::setInstant(false);
    tap(viewer->infoEditButton());
    settle();
    testsupport::drag(viewer->ttSceneScrollView(), QPointF(300, 300), QPointF(20, 300));
    for (int step = 0; step < 10 && platform::Animation::runningCount() > 0; ++step) {
        platform::Animation::finishAll();
        settle();
    }
    platform::Animation::setInstant(true);
    settle();
    ASSERT_TRUE(viewer->isInfoPanelOpen());
    ASSERT_EQ(viewer->topNavigationBar()->alpha(), 0) << "the swipe left the bars";
    ASSERT_EQ(panel->alpha(), 0);
    EXPECT_NE(front(), panel) << "the unseen panel holds the keys";
    escape();
    EXPECT_TRUE(viewer->isInfoPanelOpen()) << "Escape closed the unseen panel";

    viewer->pageScrollViewTouchEnded(viewer->ttSceneScrollView());  // a tap: the bars come back
    settle();
    ASSERT_EQ(panel->alpha(), 1);
    EXPECT_EQ(front(), panel);
    escape();
    EXPECT_FALSE(viewer->isInfoPanelOpen()) << "Escape did not close the panel back in sight";
    EXPECT_NE(front(), panel);
}

}  // namespace
