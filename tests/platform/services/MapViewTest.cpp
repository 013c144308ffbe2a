#include "platform/services/MapView.h"

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/services/MapAnnotation.h"
#include "platform/services/MapPinView.h"
#include "platform/services/ReverseGeocoder.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::LocationCoordinate2D;
using platform::MapAnnotation;
using platform::MapView;
using testsupport::settle;

class MapViewTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        map = new MapView(QRectF(0, 0, 300, 200));
        window()->windowView()->addSubview(map);
        map->setRegionAnimated({40, 10}, {20, 30}, false);
    }
    void TearDown() override {
        delete map;
        UiTest::TearDown();
    }
    QPointer<MapView> map;
};

TEST_F(MapViewTest, PointsAndCoordinatesMapBothWays) {
    EXPECT_EQ(map->pointForCoordinate({40, 10}), QPointF(150, 100));
    EXPECT_EQ(map->pointForCoordinate({50, -5}), QPointF(0, 0));
    const LocationCoordinate2D corner = map->coordinateForPoint(QPointF(300, 200));
    EXPECT_DOUBLE_EQ(corner.latitude, 30);
    EXPECT_DOUBLE_EQ(corner.longitude, 25);
    // Across the date line the longitude wraps; the latitude stops at the pole.
    map->setRegionAnimated({80, 175}, {40, 20}, false);
    EXPECT_DOUBLE_EQ(map->coordinateForPoint(QPointF(300, 0)).longitude, -175);
    EXPECT_DOUBLE_EQ(map->coordinateForPoint(QPointF(300, 0)).latitude, 90);
}

TEST_F(MapViewTest, ADroppedPinTakesTheCoordinateUnderItsPointAndSaysSo) {
    MapAnnotation pin({40, 10});
    map->addAnnotation(&pin);
    platform::MapPinView* view = map->viewForAnnotation(&pin);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame().center().x(), 150);
    EXPECT_EQ(view->frame().bottom(), 100);

    QList<QObject*> senders;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QString::fromLatin1(MapAnnotation::kCoordinateDidChangeNotification),
        [&](const platform::Notification& notice) { senders << notice.sender.data(); });
    // Lift the pin by its head and drop it 60 points right and 50 down.
    const QPointF head(view->bounds().center().x(), 8);
    testsupport::drag(view, head, head + QPointF(60, 50));
    settle();
    EXPECT_EQ(senders, QList<QObject*>{&pin});
    EXPECT_NEAR(pin.coordinate().longitude, 16, 0.01);
    EXPECT_NEAR(pin.coordinate().latitude, 35, 0.01);

    map->removeAnnotation(&pin);
    EXPECT_TRUE(map->annotations().isEmpty());
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier(QString()), view);
}

class Answers : public platform::ReverseGeocoderDelegate {
public:
    void reverseGeocoderDidFindPlacemark(platform::ReverseGeocoder*,
                                         const platform::Placemark& place) override {
        places << place.locality;
    }
    QStringList places;
};

TEST_F(MapViewTest, TheAddressOfAPlaceIsItsCoordinateTextUnlessTheLookupWasCancelled) {
    Answers answers;
    platform::ReverseGeocoder found({48.8566, -2.3522});
    found.setDelegate(&answers);
    found.start();
    platform::ReverseGeocoder cancelled({1, 1});
    cancelled.setDelegate(&answers);
    cancelled.start();
    cancelled.cancel();
    EXPECT_TRUE(answers.places.isEmpty()) << "answers come later";
    settle();
    EXPECT_EQ(answers.places, QStringList{QStringLiteral("48.85660° N, 2.35220° W")});
}

}  // namespace
