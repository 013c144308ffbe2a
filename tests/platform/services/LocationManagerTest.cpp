#include "platform/services/LocationManager.h"

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::LocationCoordinate2D;
using platform::LocationManager;

class RecordingDelegate : public platform::LocationManagerDelegate {
public:
    void locationManagerDidUpdateToLocationFromLocation(LocationManager*,
                                                        const LocationCoordinate2D& newLocation,
                                                        const LocationCoordinate2D&) override {
        reports.append(newLocation);
    }
    QList<LocationCoordinate2D> reports;
};

class LocationManagerTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        qunsetenv("PELMORA_LOCATION");
        PlatformTest::TearDown();
    }
};

TEST(LocationManagerParse, Coordinates) {
    struct Case {
        const char* text;
        std::optional<LocationCoordinate2D> expected;
    };
    const Case cases[] = {
        {"48.858,2.294", LocationCoordinate2D{48.858, 2.294}},
        {" -33.9 , 151.2 ", LocationCoordinate2D{-33.9, 151.2}},
        {"90,-180", LocationCoordinate2D{90, -180}},
        {"90.1,0", std::nullopt},
        {"0,180.5", std::nullopt},
        {"nan,0", std::nullopt},
        {"1,2,3", std::nullopt},
        {"48.8", std::nullopt},
        {"north,east", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocationManager::parseCoordinate(QString::fromLatin1(c.text)), c.expected)
            << c.text;
    }
}

TEST_F(LocationManagerTest, ReportsTheSettingFirstThenTheEnvironmentElseNothing) {
    RecordingDelegate delegate;
    qputenv("PELMORA_LOCATION", "10,20");
    platform::UserDefaults::standard().setStringForKey(QStringLiteral("1.5,2.5"),
                                                       QStringLiteral("PELMORA_LOCATION"));
    LocationManager manager;
    manager.setDelegate(&delegate);
    manager.startUpdatingLocation();
    EXPECT_TRUE(delegate.reports.isEmpty());  // reported on the next pass of the event loop
    testsupport::settle();
    ASSERT_EQ(delegate.reports.size(), 1);
    EXPECT_EQ(delegate.reports[0], (LocationCoordinate2D{1.5, 2.5}));

    // A malformed setting falls back to the environment; nothing at all gives no fix.
    platform::UserDefaults::standard().setStringForKey(QStringLiteral("somewhere"),
                                                       QStringLiteral("PELMORA_LOCATION"));
    EXPECT_EQ(LocationManager::configuredLocation(), (LocationCoordinate2D{10, 20}));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("PELMORA_LOCATION"));
    qunsetenv("PELMORA_LOCATION");
    LocationManager noFix;
    noFix.setDelegate(&delegate);
    noFix.startUpdatingLocation();
    testsupport::settle();
    EXPECT_EQ(delegate.reports.size(), 1);
    EXPECT_FALSE(noFix.location().has_value());
}

}  // namespace
