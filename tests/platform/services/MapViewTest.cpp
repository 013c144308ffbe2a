#include "platform/services/MapView.h"

#include <QDir>
#include <QNetworkDiskCache>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/services/MapAnnotation.h"
#include "platform/services/MapPinView.h"
#include "platform/services/MapTileLoader.h"
#include "platform/services/WebMercator.h"
#include "platform/ui/DesktopGestures.h"
#include "support/FakeMapServices.h"
#include "support/OriginServer.h"
#include "support/PlatformTest.h"
#include "support/ScopedEnvironment.h"
#include "support/TunnellingProxy.h"
#include "support/UiHelpers.h"

namespace {

using platform::CoordinateSpan;
using platform::LocationCoordinate2D;
using platform::MapAnnotation;
using platform::MapTileLoader;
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

TEST_F(MapViewTest, TheWholeSpanShowsInWebMercator) {
    EXPECT_EQ(map->pointForCoordinate({40, 10}), QPointF(150, 100));
    // 20° of latitude about 40° N: the northern half, the longer one in Mercator, fills the top
    // half of the view; the southern one ends above the bottom edge.
    EXPECT_NEAR(map->pointForCoordinate({50, 10}).y(), 0, 1e-6);
    EXPECT_NEAR(map->pointForCoordinate({30, 10}).y(), 186.2091693, 1e-6);
    // That zoom shows 360° in 256 · 2^zoom pixels, more than the 30° asked for.
    EXPECT_NEAR(map->zoom(), 3.3082583, 1e-6);
    EXPECT_EQ(map->tileZoom(), 3);
    EXPECT_NEAR(map->pointForCoordinate({40, 25}).x(), 255.6607543, 1e-6);
    for (const QPointF point : {QPointF(0, 0), QPointF(300, 200), QPointF(17, 123)}) {
        const QPointF back = map->pointForCoordinate(map->coordinateForPoint(point));
        EXPECT_NEAR(back.x(), point.x(), 1e-6);
        EXPECT_NEAR(back.y(), point.y(), 1e-6);
    }
    // Across the date line the longitude wraps; the latitude stops at the map's top edge.
    map->setRegionAnimated({80, 175}, {40, 20}, false);
    const LocationCoordinate2D corner = map->coordinateForPoint(QPointF(300, 0));
    EXPECT_NEAR(corner.longitude, -88.8042688, 1e-6);
    EXPECT_NEAR(corner.latitude, platform::webmercator::kMaxLatitude, 1e-9);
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
    // 60 points east at 256 · 2^3.3082583 points for 360°; 50 points south in Mercator.
    EXPECT_NEAR(pin.coordinate().longitude, 18.5178268, 0.01);
    EXPECT_NEAR(pin.coordinate().latitude, 34.3491074, 0.01);

    map->removeAnnotation(&pin);
    EXPECT_TRUE(map->annotations().isEmpty());
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier(QString()), view);
}

// The tile of a coordinate, by the tile servers' own rule.
platform::webmercator::TileKey tileOf(const LocationCoordinate2D& at, int zoom) {
    const double n = std::exp2(zoom);
    const double latitude = at.latitude * M_PI / 180;
    return {zoom, int(std::floor((at.longitude + 180) / 360 * n)),
            int(std::floor((1 - std::asinh(std::tan(latitude)) / M_PI) / 2 * n))};
}

class MapTilesTest : public MapViewTest {
protected:
    QColor drawnAt(const QPointF& point) { return map->renderImage().pixelColor(point.toPoint()); }
    // Draws the map until its tiles are settled: `done` holds of its loader.
    static bool waitForTiles(MapView* view, const std::function<bool(const MapTileLoader&)>& done =
                                                &MapTileLoader::isIdle) {
        return QTest::qWaitFor(
            [&] {
                view->renderImage();
                return view->tileLoader() && done(*view->tileLoader());
            },
            30000);
    }
    bool waitForTiles() { return waitForTiles(map); }
};

TEST_F(MapTilesTest, TheTileUnderThePinIsTheTileOfItsCoordinate) {
    testsupport::FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    struct Case {
        const char* place;
        LocationCoordinate2D at;
        CoordinateSpan span;
        int zoom;
    };
    const Case cases[] = {
        {"Paris, the tower", {48.8584, 2.2945}, {0.05, 0.05}, 12},
        {"Sydney, the opera", {-33.8568, 151.2153}, {0.8, 0.8}, 8},
        {"by the date line", {-17.7134, 178.065}, {4, 4}, 6},
    };
    for (const Case& c : cases) {
        map->setRegionAnimated(c.at, c.span, false);
        MapAnnotation pin(c.at);
        map->addAnnotation(&pin);
        ASSERT_TRUE(waitForTiles()) << c.place;
        EXPECT_EQ(map->tileZoom(), c.zoom) << c.place;
        const platform::webmercator::TileKey expected = tileOf(c.at, c.zoom);
        // Just below the pin's point, which is the bottom of its view.
        const QPointF point = map->viewForAnnotation(&pin)->frame().bottomLeft() +
                              QPointF(platform::MapPinView::kWidth / 2, 2);
        EXPECT_EQ(drawnAt(point), testsupport::FakeTileServer::tileColour(
                                      expected.zoom, expected.x & 0xff, expected.y & 0xff))
            << c.place;
        map->removeAnnotation(&pin);
    }
}

TEST_F(MapTilesTest, TilesMeetAtTheirEdgesWhereTheCoordinatesSay) {
    testsupport::FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    // Zoom 3: the equator and the prime meridian are edges of four tiles.
    map->setRegionAnimated({0, 0}, {30, 30}, false);
    ASSERT_TRUE(waitForTiles());
    ASSERT_EQ(map->tileZoom(), 3);
    const QPointF corner = map->pointForCoordinate({0, 0});
    struct Case {
        QPointF offset;
        int x;
        int y;
    };
    const Case cases[] = {{{-2, -2}, 3, 3}, {{2, -2}, 4, 3}, {{-2, 2}, 3, 4}, {{2, 2}, 4, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(drawnAt(corner + c.offset), testsupport::FakeTileServer::tileColour(3, c.x, c.y))
            << c.offset.x() << "," << c.offset.y();
        // The coordinate at that point is in the same tile.
        EXPECT_EQ(tileOf(map->coordinateForPoint(corner + c.offset), 3),
                  (platform::webmercator::TileKey{3, c.x, c.y}));
    }
}

TEST_F(MapTilesTest, RequestsNameTheApplicationTwoAtATimeAndTilesAreFetchedOnce) {
    testsupport::FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    tiles.gate().hold();
    map->setRegionAnimated({51.5074, -0.1278}, {0.3, 0.3}, false);
    map->renderImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiles.gate().waiting() == 2; }, 30000));
    // Drawing again while two are out sends no third.
    map->renderImage();
    QTest::qWait(100);
    EXPECT_EQ(tiles.log().count(), 2u);
    tiles.gate().release();
    ASSERT_TRUE(waitForTiles());
    EXPECT_LE(tiles.gate().mostAtOnce(), platform::MapTileLoader::kMaxRequests);
    const size_t fetched = tiles.log().count();
    EXPECT_GE(fetched, 2u) << "a 300 × 200 view is wider than a tile";
    for (const testsupport::FakeRequest& request : tiles.log().requests()) {
        EXPECT_EQ(request.userAgent.rfind("Pelmora/", 0), 0u) << request.userAgent;
    }
    EXPECT_TRUE(QDir(home()).exists(QStringLiteral("Library/Caches/MapTiles")));

    // Another map (as after a restart) finds them on disk.
    auto* again = new MapView(QRectF(0, 0, 300, 200));
    window()->windowView()->addSubview(again);
    again->setRegionAnimated({51.5074, -0.1278}, {0.3, 0.3}, false);
    ASSERT_TRUE(waitForTiles(again));
    EXPECT_EQ(tiles.log().count(), fetched);
    const QPointF middle(150, 100);
    EXPECT_EQ(again->renderImage().pixelColor(middle.toPoint()), drawnAt(middle));
    delete again;
}

TEST_F(MapTilesTest, TheAttributionShowsOnTheTilesAndOfflineTheGridStaysWithANote) {
    {
        testsupport::FakeTileServer tiles;
        ASSERT_TRUE(tiles.isListening());
        map->setRegionAnimated({0, 0}, {30, 30}, false);
        ASSERT_TRUE(waitForTiles());
        EXPECT_FALSE(map->tileLoader()->isOffline());
        const QImage drawn = map->renderImage();
        const QColor tile = testsupport::FakeTileServer::tileColour(3, 4, 4);
        EXPECT_EQ(drawn.pixelColor(200, 150), tile);
        // The attribution's light box in the bottom right corner, over the tile.
        EXPECT_GT(drawn.pixelColor(299, 199).lightness(), tile.lightness() + 60);
        EXPECT_EQ(MapTileLoader::attribution(), QStringLiteral("© OpenStreetMap contributors"));
        EXPECT_EQ(drawn.pixelColor(150, 3).blue(), 0x80 + 3) << "no note over the tiles";
    }
    // The tile server is gone (the closed local port): the grid and the note.
    auto* offline = new MapView(QRectF(0, 0, 300, 200));
    window()->windowView()->addSubview(offline);
    offline->setRegionAnimated({10, 20}, {60, 60}, false);
    ASSERT_TRUE(waitForTiles(offline, &MapTileLoader::isOffline));
    const QImage drawn = offline->renderImage();
    const QColor sea = drawn.pixelColor(150, 100);
    EXPECT_EQ(sea.rgb() & 0xffffff, 0xd8e6e2u) << "the chart's sea";
    // The note's light box at the top, above its text.
    EXPECT_GT(drawn.pixelColor(150, 0).lightness(), sea.lightness() + 15);
    EXPECT_EQ(drawn.pixelColor(5, 0), drawn.pixelColor(5, 100)) << "the note is short";
    delete offline;
}

// The photo form's map, opened again after the tile it kept expired: whatever keeps a new tile
// from coming (the server unreachable, its 503, a proxy's 502 for its upstream is down) the kept
// tile is drawn and stays on disk, and where none is kept the grid shows with the offline note.
// The server's 404 takes the tile away, and says nothing of being offline.
TEST_F(MapTilesTest, AnExpiredKeptTileIsDrawnWhenNoNewOneComesAndTheNoteShowsWhereNoneIsKept) {
    enum class Route { Server, Closed, ProxyWithUpstreamDown };
    struct Case {
        const char* what;
        Route route;
        int status;  // the server's answer for every tile
        bool kept;   // drawn and on disk
        bool note;
    };
    const Case cases[] = {
        {"the server unreachable", Route::Closed, 0, true, true},
        {"503", Route::Server, 503, true, true},
        {"a proxy's 502, its upstream down", Route::ProxyWithUpstreamDown, 0, true, true},
        {"404", Route::Server, 404, false, false},
    };
    const platform::webmercator::TileKey key{3, 4, 4};
    const QColor keptColour = testsupport::FakeTileServer::tileColour(3, 4, 4);
    const int sea = QColor(0xd8, 0xe6, 0xe2).lightness();
    testsupport::ScopedEnvironment environment;
    for (const char* name :
         {"http_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY", "PELMORA_MAP_TILE_URL"}) {
        environment.unset(name);
    }
    for (const Case& c : cases) {
        QDir(home() + QStringLiteral("/Library/Caches/MapTiles")).removeRecursively();
        int port = 1;
        std::unique_ptr<testsupport::FakeTileServer> tiles;
        if (c.route != Route::Closed) {
            tiles = std::make_unique<testsupport::FakeTileServer>();
            ASSERT_TRUE(tiles->isListening());
            port = tiles->port();
            tiles->answerWith([](int, int, int) { return testsupport::TileAnswer::Status; });
            for (int x = 0; x < 8; ++x) {
                for (int y = 0; y < 8; ++y) {
                    tiles->setGivenStatus(3, x, y, c.status);
                }
            }
        }
        testsupport::TunnellingProxy proxy;
        ASSERT_TRUE(proxy.isListening());
        QString host = QStringLiteral("127.0.0.1");
        if (c.route == Route::ProxyWithUpstreamDown) {
            tiles.reset();
            environment.set("http_proxy", proxy.address());
            host = QString::fromLatin1(testsupport::OriginServer::kTestHost);
        } else {
            environment.unset("http_proxy");
        }
        environment.set(
            "PELMORA_MAP_TILE_URL",
            QStringLiteral("http://%1:%2/{z}/{x}/{y}.png").arg(host).arg(port).toUtf8());
        ASSERT_TRUE(testsupport::keepTileOnDisk(home(), key,
                                                testsupport::FakeTileServer::tilePng(3, 4, 4),
                                                QDateTime::currentDateTimeUtc().addDays(-1)))
            << c.what;

        auto* view = new MapView(QRectF(0, 0, 300, 200));
        window()->windowView()->addSubview(view);
        view->setRegionAnimated({0, 0}, {30, 30}, false);
        ASSERT_TRUE(waitForTiles(view)) << c.what;
        ASSERT_EQ(view->tileZoom(), 3);
        const QImage drawn = view->renderImage();
        // 20 points into the kept tile, south-east of the corner at (0, 0).
        const QPointF inKept = view->pointForCoordinate({0, 0}) + QPointF(20, 20);
        EXPECT_EQ(drawn.pixelColor(inKept.toPoint()) == keptColour, c.kept) << c.what;
        // The note's light box at the top, over the grid of the tiles kept nowhere.
        EXPECT_EQ(drawn.pixelColor(150, 0).lightness() > sea + 15, c.note) << c.what;
        EXPECT_EQ(view->tileLoader()->isOffline(), c.note) << c.what;
        QNetworkDiskCache cache;
        cache.setCacheDirectory(home() + QStringLiteral("/Library/Caches/MapTiles"));
        EXPECT_EQ(cache.metaData(MapTileLoader::tileUrl(key)).isValid(), c.kept) << c.what;
        if (c.route == Route::ProxyWithUpstreamDown) {
            EXPECT_GE(proxy.carried(), 1) << c.what;
        }
        delete view;
    }
}

// The pin's point (the bottom centre of its view) and the place drawn just below it.
QPointF pinPoint(MapView* map, MapAnnotation* pin) {
    const QRectF frame = map->viewForAnnotation(pin)->frame();
    return QPointF(frame.center().x(), frame.bottom());
}

TEST_F(MapTilesTest, EachGestureZoomsAboutItsPlaceAndTheTilesOfThatZoomAreDrawnUnderThePin) {
    testsupport::FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    const LocationCoordinate2D place{48.8584, 2.2945};
    const QPointF middle(150, 100);
    struct Case {
        const char* gesture;
        LocationCoordinate2D center;  // of the region shown first
        // Performs the gesture and says the point it zooms about.
        std::function<QPointF(MapView*, const QPointF& pin)> perform;
        double levels;  // as the gesture's rule says
    };
    const Case cases[] = {
        {"Ctrl and the wheel, 8 notches away about the pin",
         {40, 10},
         [](MapView* view, const QPointF& pin) {
             for (int i = 0; i < 8; ++i) {
                 testsupport::turnWheel(view, pin, 1, Qt::ControlModifier);
             }
             testsupport::releaseKey(view, Qt::Key_Control);
             return pin;
         },
         8 * std::log2(platform::DesktopGestures::kZoomPerNotch)},
        {"Ctrl and the wheel, 3 notches towards the user",
         {40, 10},
         [](MapView* view, const QPointF& pin) {
             for (int i = 0; i < 3; ++i) {
                 testsupport::turnWheel(view, pin, -1, Qt::ControlModifier);
             }
             testsupport::releaseKey(view, Qt::Key_Control);
             return pin;
         },
         -3 * std::log2(platform::DesktopGestures::kZoomPerNotch)},
        {"two fingers spreading to four times their distance", place,
         [middle](MapView* view, const QPointF&) {
             testsupport::pinch(view, 4);
             return middle;
         },
         2},
        {"two fingers closing to half their distance", place,
         [middle](MapView* view, const QPointF&) {
             testsupport::pinch(view, 0.5);
             return middle;
         },
         -1},
        {"a double tap just below the pin",
         {40, 10},
         [](MapView* view, const QPointF& pin) {
             testsupport::doubleClick(view, pin + QPointF(0, 4));
             return pin + QPointF(0, 4);
         },
         1},
    };
    for (const Case& c : cases) {
        map->setRegionAnimated(c.center, {20, 30}, false);
        const double startZoom = map->zoom();
        MapAnnotation pin(place);
        map->addAnnotation(&pin);
        const QPointF before = pinPoint(map, &pin);
        const QPointF about = c.perform(map, before);
        testsupport::settle();
        EXPECT_NEAR(map->zoom(), startZoom + c.levels, 1e-6) << c.gesture;
        EXPECT_EQ(pin.coordinate(), place) << c.gesture;
        // The pin stands on its coordinate at the new zoom, moved away from the place the gesture
        // zoomed about as much as the zoom grew.
        const QPointF after = pinPoint(map, &pin);
        const QPointF onCoordinate = map->pointForCoordinate(place);
        const QPointF scaled = about + (before - about) * std::exp2(c.levels);
        EXPECT_NEAR(after.x(), onCoordinate.x(), 0.5) << c.gesture;
        EXPECT_NEAR(after.y(), onCoordinate.y(), 0.5) << c.gesture;
        EXPECT_NEAR(after.x(), scaled.x(), 0.5) << c.gesture;
        EXPECT_NEAR(after.y(), scaled.y(), 0.5) << c.gesture;
        const int zoom = int(std::lround(startZoom + c.levels));
        ASSERT_EQ(map->tileZoom(), zoom) << c.gesture;
        ASSERT_TRUE(waitForTiles()) << c.gesture;
        const platform::webmercator::TileKey expected = tileOf(place, zoom);
        EXPECT_EQ(drawnAt(after + QPointF(0, 2)), testsupport::FakeTileServer::tileColour(
                                                      zoom, expected.x & 0xff, expected.y & 0xff))
            << c.gesture;
        map->removeAnnotation(&pin);
    }
}

TEST_F(MapTilesTest, AtStreetLevelADragPansTheMapAndADroppedPinGivesTheStreet) {
    testsupport::FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    // The whole world, and the pin at a street corner of Paris.
    const LocationCoordinate2D corner{48.86061, 2.33764};
    map->setRegionAnimated({0, 0}, MapView::kWorldSpan, false);
    MapAnnotation pin(corner);
    map->addAnnotation(&pin);
    // Zoomed in about the pin with the wheel, notch after notch, to the streets.
    for (int pinch = 0; pinch < 8; ++pinch) {
        for (int notch = 0; notch < 8; ++notch) {
            testsupport::turnWheel(map, pinPoint(map, &pin), 1, Qt::ControlModifier);
        }
        testsupport::releaseKey(map, Qt::Key_Control);
    }
    const double zoom = map->zoom();
    EXPECT_GE(zoom, MapView::kStreetZoom);
    EXPECT_EQ(map->tileZoom(), platform::webmercator::kMaxZoom) << "no deeper than the tiles";

    // A drag on the map, away from the pin, carries the pin along.
    const QPointF onPin = pinPoint(map, &pin);
    const QPointF away = onPin.y() > 100 ? QPointF(150, 40) : QPointF(150, 160);
    testsupport::drag(map, away, away + QPointF(-40, 25));
    const QPointF panned = pinPoint(map, &pin);
    EXPECT_NEAR(panned.x(), onPin.x() - 40, 0.5);
    EXPECT_NEAR(panned.y(), onPin.y() + 25, 0.5);
    EXPECT_EQ(pin.coordinate(), corner);
    ASSERT_TRUE(waitForTiles());
    const platform::webmercator::TileKey under = tileOf(corner, map->tileZoom());
    EXPECT_EQ(drawnAt(panned + QPointF(0, 2)),
              testsupport::FakeTileServer::tileColour(under.zoom, under.x & 0xff, under.y & 0xff));

    // The pin lifted by its head and dropped 30 points east and 20 south.
    platform::MapPinView* view = map->viewForAnnotation(&pin);
    const QPointF head(view->bounds().center().x(), 8);
    testsupport::drag(view, head, head + QPointF(30, 20));
    // By the projection's rule: 256 · 2^zoom points for the world's 360° and for its Mercator
    // height.
    const double world = 256 * std::exp2(zoom);
    const double x = (corner.longitude + 180) / 360 * world + 30;
    const double y =
        (1 - std::asinh(std::tan(corner.latitude * M_PI / 180)) / M_PI) / 2 * world + 20;
    const double longitude = x / world * 360 - 180;
    const double latitude = std::atan(std::sinh(M_PI * (1 - 2 * y / world))) * 180 / M_PI;
    // Within a few centimetres: a street, not a region.
    EXPECT_NEAR(pin.coordinate().longitude, longitude, 1e-6);
    EXPECT_NEAR(pin.coordinate().latitude, latitude, 1e-6);
    EXPECT_LT(std::abs(pin.coordinate().longitude - corner.longitude), 0.001);
    map->removeAnnotation(&pin);
}

TEST_F(MapViewTest, GridLabelsStayWithinTheWorldsDegreesAtEveryZoomAndPlace) {
    const QRegularExpression label(QStringLiteral("^-?\\d+(\\.\\d+)?°$"));
    int lines = 0;
    for (const QSizeF size : {QSizeF(291, 185), QSizeF(320, 480), QSizeF(600, 120)}) {
        map->setFrame(QRectF(QPointF(0, 0), size));
        for (double zoom = 0; zoom <= 19; zoom += 0.75) {
            for (const LocationCoordinate2D center :
                 {LocationCoordinate2D{0, 0}, LocationCoordinate2D{84.9, 179.9},
                  LocationCoordinate2D{-85, -179.5}, LocationCoordinate2D{-60, 100},
                  LocationCoordinate2D{45, -0.0001}}) {
                map->setCenterCoordinateAtZoom(center, zoom);
                for (const MapView::GridLine& line : map->gridLines()) {
                    ++lines;
                    const double limit = line.latitude ? 90 : 180;
                    EXPECT_TRUE(label.match(line.label).hasMatch()) << line.label.toStdString();
                    const double shown = line.label.chopped(1).toDouble();
                    EXPECT_LE(std::abs(shown), limit)
                        << line.label.toStdString() << " at zoom " << zoom;
                    EXPECT_NEAR(shown, line.degrees, 1e-9) << line.label.toStdString();
                }
            }
        }
    }
    EXPECT_GT(lines, 1000);
}

// Offline no tile is drawn, so no attribution either: the bottom edge holds the grid's longitude
// labels, each readable, and no light box over them. (Online the attribution shows, above.)
TEST_F(MapViewTest, OfflineNoAttributionCoversTheGridsLabels) {
    // The photo form's map.
    map->setFrame(QRectF(0, 0, 291, 185));
    for (const LocationCoordinate2D center :
         {LocationCoordinate2D{10, 20}, LocationCoordinate2D{-30, 150}}) {
        map->setRegionAnimated(center, {60, 60}, false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                map->renderImage();
                return map->tileLoader() && map->tileLoader()->isOffline();
            },
            30000));
        const QImage drawn = map->renderImage();
        const int sea = QColor(0xd8, 0xe6, 0xe2).lightness();
        int light = 0;
        for (int y = drawn.height() - 16; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                light += drawn.pixelColor(x, y).lightness() > sea + 5 ? 1 : 0;
            }
        }
        EXPECT_EQ(light, 0) << "pixels of a light box along the bottom";
        int labels = 0;
        for (const MapView::GridLine& line : map->gridLines()) {
            if (line.latitude || line.position < 0 || line.position + 24 > drawn.width()) {
                continue;
            }
            ++labels;
            int dark = 0;
            for (int y = drawn.height() - 13; y < drawn.height() - 1; ++y) {
                for (int x = int(line.position) + 2; x < int(line.position) + 22; ++x) {
                    dark += drawn.pixelColor(x, y).lightness() < 120 ? 1 : 0;
                }
            }
            EXPECT_GT(dark, 4) << "the label " << line.label.toStdString();
        }
        EXPECT_GE(labels, 2);
    }
}

// The bounds of the place-name callout as drawn: its dark bubble.
QRect calloutDrawn(const QImage& drawn) {
    QRect bubble;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (c.red() < 70 && c.green() < 60 && c.blue() < 50) {
                bubble |= QRect(x, y, 1, 1);
            }
        }
    }
    return bubble;
}

// A pin near any edge of the map shows its whole callout, inside the map: as large as a callout
// in the middle of it.
TEST_F(MapViewTest, ThePlaceNameCalloutStaysWhollyInsideTheMap) {
    map->setFrame(QRectF(0, 0, 291, 185));
    map->setRegionAnimated({48.86, 2.34}, {0.05, 0.05}, false);
    const auto drawnWithPinAt = [&](const QPointF& point) {
        MapAnnotation pin(map->coordinateForPoint(point));
        pin.setTitle(QStringLiteral("Drag to Move Pin"));
        pin.setSubtitle(QStringLiteral("Rue de Rivoli, Saint-Germain-l'Auxerrois, Paris"));
        map->addAnnotation(&pin);
        const QRect bubble = calloutDrawn(map->renderImage());
        map->removeAnnotation(&pin);
        return bubble;
    };
    const QRect whole = drawnWithPinAt({145, 120});
    ASSERT_GT(whole.width(), 100);
    ASSERT_GT(whole.height(), 20);
    const struct {
        const char* where;
        QPointF point;
    } cases[] = {{"by the right edge", {284, 120}},
                 {"by the left edge", {6, 120}},
                 {"by the top", {150, 45}},
                 {"in the top right corner", {286, 40}}};
    for (const auto& c : cases) {
        const QRect bubble = drawnWithPinAt(c.point);
        EXPECT_NEAR(bubble.width(), whole.width(), 1) << c.where;
        EXPECT_NEAR(bubble.height(), whole.height(), 1) << c.where;
        EXPECT_GE(bubble.left(), 0) << c.where;
        EXPECT_LE(bubble.right(), 290) << c.where;
    }
}

}  // namespace
