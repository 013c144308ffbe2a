/*
 * Exercises the photo details form pushed onto a navigation stack: editing title, tag, stars and
 * description, dropping a map pin, choosing the album cover, and leaving with Save or Back. An
 * InfoOpener answers the form's delegate calls with the album and photo under test, and each open
 * pushes a brand-new form. The map view is one shared instance reused by every form, so the tests
 * also check that a closed form detaches from it and that its place lookups stop reaching the pin.
 * Saves are checked in the store, in the image's EXIF position and in the browser's in-memory
 * record, and NOTIFICATION_RELOAD_PHOTOS posts are counted.
 */
#include "album/edit/AlbumImageEditInfoController.h"

#include <QTest>

#include <gtest/gtest.h>

#include "album/browser/AlbumBrowserTest.h"
#include "album/edit/ColorfulTextfeild.h"
#include "album/edit/StarButton.h"
#include "album/store/AlbumImageDataSource.h"
#include "album/store/AlbumService.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/MapAnnotation.h"
#include "platform/services/MapPinView.h"
#include "platform/services/MapView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/image/COImage.h"
#include "shell/image/JpegExifUtil.h"
#include "support/AlertHelpers.h"
#include "support/DrawnInk.h"
#include "support/FakeMapServices.h"
#include "support/TextFit.h"

namespace {

using platform::LocationCoordinate2D;
using platform::NavigationController;
using testsupport::settle;
using testsupport::tap;

// The browser's part: the album and the photo whose menu is open.
class InfoOpener : public QObject, public AlbumImageEditInfoDelegate {
public:
    // Both overrides hand back whatever the fields hold; the fixture fills them just before
    // pushing each form.
    std::shared_ptr<AlbumFolderDO> albumOfPhoto() override { return album; }
    std::shared_ptr<COImage> imageForEdit() override { return photo; }
    std::shared_ptr<AlbumFolderDO> album;
    std::shared_ptr<COImage> photo;
};

class AlbumImageEditInfoControllerTest : public AlbumBrowserTest {
protected:
    // A plain root controller sits under a navigation controller with its bar hidden, so a form
    // that saves or closes pops back to root, which the tests compare with topViewController. The
    // observer counts every NOTIFICATION_RELOAD_PHOTOS post for the whole test.
    void SetUp() override {
        AlbumBrowserTest::SetUp();
        root = new platform::ViewController;
        navigation = new NavigationController(root, window());
        navigation->setNavigationBarHidden(true);
        window()->setRootViewController(navigation);
        settle();
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QStringLiteral("NOTIFICATION_RELOAD_PHOTOS"),
            [this](const platform::Notification&) { ++photoReloads; });
    }
    // The window lets go of the navigation controller before it is deleted; navigation is a
    // QPointer, so if it was already destroyed the delete receives null and does nothing.
    void TearDown() override {
        window()->setRootViewController(nullptr);
        delete navigation;
        AlbumBrowserTest::TearDown();
    }
    // Files the photos and opens the form on the first of them.
    AlbumImageEditInfoController* open(std::initializer_list<SamplePhoto> photos) {
        filePhotos(photos);
        return openAgain();
    }
    // Re-reads the album's photos with sort type 1, takes the last one and loads its icon, then
    // pushes a new form with info as its delegate. Calling it again after Back or Save therefore
    // gives a fresh form over a photo read back from the store.
    AlbumImageEditInfoController* openAgain() {
        const auto list =
            AlbumImageDataSource().getImageArrayOfAlbumWithSortType(opener.album.get(), 1);
        info.album = opener.album;
        info.photo = list.last();
        info.photo->loadIconImage();
        form = new AlbumImageEditInfoController;
        form->setDelegate(&info);
        navigation->pushViewControllerAnimated(form, true);
        settle();
        return form;
    }
    std::shared_ptr<AlbumPhotoDO> stored() { return db().getPhotoByID(info.photo->photo()->pID()); }
    // AlbumMapView is a single shared instance, which is why the tests reach it through map()
    // rather than through the form.
    AlbumMapView& map() { return AlbumMapView::sharedAlbumMapView(); }

    InfoOpener info;
    QObject observer;
    int photoReloads = 0;
    platform::ViewController* root = nullptr;
    QPointer<NavigationController> navigation;
    QPointer<AlbumImageEditInfoController> form;
};

TEST_F(AlbumImageEditInfoControllerTest, SavesTitleTagStarsAndTheDroppedPin) {
    open({{"Beach", "0", "", "10:00:00", "2021-05-01 10:00:00 +0000"}});
    EXPECT_EQ(form->titleTextField()->text(), QStringLiteral("Beach"));
    EXPECT_EQ(form->modifiedDateLabel()->text(), QStringLiteral("2021-05-01 10:00:00 "));
    EXPECT_TRUE(form->descriptionShowsPlaceholder());
    EXPECT_EQ(form->descriptionTextView()->text(), QStringLiteral("Description..."));
    // No position yet: no pin, the Add button shows.
    EXPECT_EQ(map().annotation(), nullptr);
    EXPECT_FALSE(map().button()->isHidden());
    EXPECT_TRUE(map().isDescendantOfView(form->mapParentView()));

    form->titleTextField()->setText(QStringLiteral("Beach at dawn"));
    form->tagTextField()->setText(QStringLiteral("sea, sun"));
    QList<int> stars;
    // Each tap raises the rating by one, and the fourth wraps to zero: 1, 2, 3, 0. The two taps
    // after the loop go from 0 to 2, the value expected in the store as the string "2".
    for (int i = 0; i < 4; ++i) {
        tap(form->starButton()->button());
        stars << form->starButton()->star();
    }
    EXPECT_EQ(stars, (QList<int>{1, 2, 3, 0}));
    tap(form->starButton()->button());
    tap(form->starButton()->button());

    // The region is centred on 47.5, 8.25 without animation, so the Add button drops the pin at
    // that centre. The store must keep the position to within 1e-6, and the image's EXIF GPS
    // fields to within 1e-4.
    map().mapView()->setRegionAnimated({47.5, 8.25}, {2, 2}, false);
    tap(map().button());
    settle();
    ASSERT_NE(map().annotation(), nullptr);
    EXPECT_TRUE(map().button()->isHidden());
    tap(form->saveButton());
    settle();

    const auto row = stored();
    EXPECT_EQ(row->pTitle(), QStringLiteral("Beach at dawn"));
    EXPECT_EQ(row->pTag(), QStringLiteral("sea, sun"));
    EXPECT_EQ(row->pStar(), QStringLiteral("2"));
    EXPECT_EQ(row->pDescription(), QString()) << "the placeholder is never stored";
    const QStringList location = storedLocation(row->pID());
    ASSERT_EQ(location.size(), 2);
    EXPECT_NEAR(location.at(0).toDouble(), 47.5, 1e-6);
    EXPECT_NEAR(location.at(1).toDouble(), 8.25, 1e-6);
    const auto gps = JpegExifUtil::initWithImagePath(row->getModifyImagePath()).imageLocation();
    EXPECT_NEAR(gps.latitude, 47.5, 1e-4);
    EXPECT_NEAR(gps.longitude, 8.25, 1e-4);
    // The browser's own record follows, and the browser is told to reload.
    EXPECT_EQ(info.photo->photo()->pTitle(), QStringLiteral("Beach at dawn"));
    EXPECT_EQ(info.photo->photo()->pStar(), QStringLiteral("2"));
    // Exactly one reload post for one save.
    EXPECT_EQ(photoReloads, 1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(AlbumImageEditInfoControllerTest, TheMapsAddTitleIsCentredOnItsButton) {
    open({{"Beach", "0", "", "10:00:00", "2021-05-01 10:00:00 +0000"}});
    ASSERT_FALSE(map().button()->isHidden());
    // Each scale in kCheckedScales is applied to the window and settled before the drawn pixels
    // are read.
    for (const double scale : testsupport::kCheckedScales) {
        window()->setScale(scale);
        settle();
        // The title's ink, read from the drawn window, against the button's middle column.
        const QRect ink = testsupport::inkOf(window(), map().buttonLabel());
        ASSERT_FALSE(ink.isEmpty()) << "the title draws nothing at scale " << scale;
        const QRectF button = map().button()->convertRectToView(map().button()->bounds(), nullptr);
        // The ink's centre column is (left + right + 1) / 2, so columns 10 to 19 give 15.0. The
        // button's centre is in window points and is multiplied by the scale to compare in drawn
        // pixels, within one pixel either way.
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, button.center().x() * scale, 1.0)
            << "at scale " << scale << ": ink on window columns " << ink.left() << "-"
            << ink.right() << ", the button on " << button.left() * scale << "-"
            << button.right() * scale;
    }
}

// refuse makes the store reject updates of this photo's row. The save must then show the error
// alert and leave the form on top with the typed title. Both the stored row and the browser's copy
// must stay at "Beach", and no reload may be posted.
TEST_F(AlbumImageEditInfoControllerTest, ARefusedUpdateShowsAnErrorAndKeepsTheForm) {
    open({{"Beach", "1", "sea", "10:00:00", "2021-05-01 10:00:00 +0000"}});
    refuse("update", info.photo->photo()->pID());
    form->titleTextField()->setText(QStringLiteral("Renamed"));
    tap(form->saveButton());
    settle();
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
              QStringLiteral("The photo's details could not be saved. Please try again."));
    testsupport::answerAlert(0);
    settle();
    EXPECT_EQ(navigation->topViewController(), form) << "the form stays with what was typed";
    EXPECT_EQ(form->titleTextField()->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(stored()->pTitle(), QStringLiteral("Beach"));
    EXPECT_EQ(info.photo->photo()->pTitle(), QStringLiteral("Beach"));
    EXPECT_EQ(photoReloads, 0);
}

// The placeholder is tracked by descriptionShowsPlaceholder and not by the text. It clears once
// editing begins, and a typed description that equals the placeholder text is stored as written.
TEST_F(AlbumImageEditInfoControllerTest, ADescriptionReadingLikeThePlaceholderIsStillSaved) {
    open({{"Beach", "1", "", "10:00:00", "2021-05-01 10:00:00 +0000"}});
    ASSERT_TRUE(form->descriptionShowsPlaceholder());
    // Calling the delegate method directly stands in for the user starting to type.
    form->textViewShouldBeginEditing(form->descriptionTextView());
    EXPECT_EQ(form->descriptionTextView()->text(), QString()) << "the placeholder clears";
    form->descriptionTextView()->setText(QStringLiteral("Description..."));
    tap(form->saveButton());
    settle();
    EXPECT_EQ(stored()->pDescription(), QStringLiteral("Description..."));
}

TEST_F(AlbumImageEditInfoControllerTest,
       AStoredPositionShowsItsPinAndLateAnswersNeverReachAClosedForm) {
    open({{"Beach", "1", "", "10:00:00", "2021-05-01 10:00:00 +0000"}});
    // The position is written straight through AlbumService and the form is reopened, so the pin
    // must come from the stored position when the form loads.
    ASSERT_TRUE(AlbumService().updatePhotoWithLocation(info.photo->photo(), 10.5, -20.25));
    form->backButtonClicked();
    settle();
    openAgain();
    platform::MapAnnotation* pin = map().annotation();
    ASSERT_NE(pin, nullptr) << "the photo's position shows at once";
    EXPECT_TRUE(map().button()->isHidden());
    EXPECT_DOUBLE_EQ(pin->coordinate().latitude, 10.5);
    EXPECT_DOUBLE_EQ(pin->coordinate().longitude, -20.25);
    // The map opens at street level around it, the pin in the middle.
    platform::MapView* inner = map().mapView();
    EXPECT_EQ(inner->tileZoom(), int(platform::MapView::kStreetZoom));
    const QRectF pinFrame = inner->viewForAnnotation(pin)->frame();
    EXPECT_NEAR(pinFrame.center().x(), inner->bounds().center().x(), 0.5);
    // The pin's middle column lines up with the map's centre and its bottom edge sits on the
    // centre point, each within half a point.
    EXPECT_NEAR(pinFrame.bottom(), inner->bounds().center().y(), 0.5);

    // The pin is dropped elsewhere and the form closes before the place is found.
    pin->setCoordinate({11, -21});
    // The drop is simulated by moving the pin and posting kCoordinateDidChangeNotification with
    // the pin as sender; a geocoder exists afterwards.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(platform::MapAnnotation::kCoordinateDidChangeNotification), pin);
    ASSERT_NE(map().geocoder(), nullptr);
    // Closing while that lookup runs must delete the form, clear the shared map's delegate and
    // geocoder, and leave no subtitle on whatever pin remains.
    form->backButtonClicked();
    settle();
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(map().delegate(), nullptr);
    EXPECT_EQ(map().geocoder(), nullptr);
    EXPECT_TRUE(!map().annotation() || map().annotation()->subtitle().isEmpty());
    EXPECT_EQ(storedLocation(info.photo->photo()->pID()),
              (QStringList{QStringLiteral("10.5"), QStringLiteral("-20.25")}))
        << "Back writes nothing";

    // A drop on an open form names the place the service finds there: street, district, town.
    testsupport::FakeGeocoder places;
    // FakeGeocoder serves the status and body it is given to the form's lookups. The subtitle
    // joins road, suburb and city with ", ". Each wait allows up to 30 s.
    ASSERT_TRUE(places.isListening());
    places.answer(200, R"({"address":{"road":"Rua Augusta","suburb":"Baixa","city":"Lisboa"}})");
    openAgain();
    pin = map().annotation();
    ASSERT_NE(pin, nullptr);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(platform::MapAnnotation::kCoordinateDidChangeNotification), pin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pin->subtitle().isEmpty(); }, 30000));
    EXPECT_EQ(pin->subtitle(), QStringLiteral("Rua Augusta, Baixa, Lisboa"));

    // The pin moves again while the next lookup is slow: it is cancelled, and the failure of the
    // one after leaves the subtitle empty.
    places.gate().hold();
    // After hold, the next request waits at the gate, and this drop must clear the subtitle at
    // once. With one request waiting, the answer becomes a 500 and another drop is posted before
    // release. The held lookup must then be cancelled, and the newer, failing one must leave the
    // subtitle empty.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(platform::MapAnnotation::kCoordinateDidChangeNotification), pin);
    EXPECT_TRUE(pin->subtitle().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return places.gate().waiting() == 1; }, 30000));
    // slow keeps the geocoder of the held lookup. As a QPointer it reads null if that geocoder was
    // deleted, which the later check accepts as well.
    const QPointer<platform::ReverseGeocoder> slow = map().geocoder();
    places.answer(500, "busy");
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(platform::MapAnnotation::kCoordinateDidChangeNotification), pin);
    places.gate().release();
    EXPECT_TRUE(!slow || !slow->isQuerying()) << "the slow lookup was cancelled";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !map().geocoder()->isQuerying(); }, 30000));
    settle();
    EXPECT_TRUE(pin->subtitle().isEmpty());
}

TEST_F(AlbumImageEditInfoControllerTest, TheCoverChoiceIsWrittenOnlyBySave) {
    open({{"Beach", "1", "", "10:00:00", "2021-05-01 10:00:00 +0000"}});
    const int pID = info.photo->photo()->pID();
    // iconID 0 makes sure this photo is not the cover, so the cover button shows. Tapping it hides
    // the button at once, yet Back leaves iconID at 0. Only Save writes the photo's ID, and a
    // reopened form then hides the button because the photo is already the cover.
    opener.album->setIconID(0);
    ASSERT_FALSE(form->setDefaultImageButton()->isHidden());
    tap(form->setDefaultImageButton());
    EXPECT_TRUE(form->setDefaultImageButton()->isHidden());
    form->backButtonClicked();
    settle();
    EXPECT_EQ(opener.album->iconID(), 0);

    openAgain();
    tap(form->setDefaultImageButton());
    tap(form->saveButton());
    settle();
    EXPECT_EQ(opener.album->iconID(), pID);
    openAgain();
    EXPECT_TRUE(form->setDefaultImageButton()->isHidden()) << "the cover offers no cover button";
}

}  // namespace
