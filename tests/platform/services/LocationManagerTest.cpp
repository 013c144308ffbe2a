/*
 * Tests the location service: how a typed coordinate is parsed, and how the saved setting, the
 * environment and a replayed receiver log each supply the position reported to a delegate. Each
 * fixture test swaps in a source factory (plus an optional check that a service is present)
 * through replay or setSourceFactory. The fixture saves the process-wide factory in SetUp and puts
 * it back in TearDown, so later tests see the real source again. Failures are checked through the
 * log: an absent service must give a plain line, and a refusal by a present service must give an
 * Error line.
 */
#include "platform/services/LocationManager.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::LocationCoordinate2D;
using platform::LocationManager;

// Keeps every new location it is told of, in order, so a test can count reports and compare them.
class RecordingDelegate : public platform::LocationManagerDelegate {
public:
    void locationManagerDidUpdateToLocationFromLocation(LocationManager*,
                                                        const LocationCoordinate2D& newLocation,
                                                        const LocationCoordinate2D&) override {
        reports.append(newLocation);
    }
    QList<LocationCoordinate2D> reports;
};

// A receiver's log: a sentence without a fix (the receiver still searching), then three fixes a
// tenth of a second apart.
constexpr char kReceiverLog[] =
    "$GPRMC,115959.90,V,,,,,0.0,0.0,150126,,,A*7A\r\n"
    "$GPRMC,120000.00,A,4851.5040,N,00217.6700,E,0.0,0.0,150126,,,A*50\r\n"
    "$GPRMC,120000.10,A,5130.4440,N,00007.6680,W,0.0,0.0,150126,,,A*43\r\n"
    "$GPRMC,120000.20,A,3351.4080,S,15112.9180,E,0.0,0.0,150126,,,A*4D\r\n";

// The factory and check are static state of LocationManager, so this fixture must restore them and
// clear the environment variable after each test, or one test's fake receiver or fixed position
// would reach the next.
class LocationManagerTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Saved before any test body can call replay or setSourceFactory.
        m_previousFactory = LocationManager::sourceFactory();
        m_previousCheck = LocationManager::serviceCheck();
    }
    void TearDown() override {
        // Cleared here as well as in the tests, because a failed ASSERT returns before a test's
        // own cleanup.
        qunsetenv("PELMORA_LOCATION");
        LocationManager::setSourceFactory(m_previousFactory, m_previousCheck);
        PlatformTest::TearDown();
    }
    // Positions come from Qt's NMEA source replaying `device` at the pace of its timestamps.
    // `check` tells whether the receiver's service is there when it reports AccessError.
    static void replay(QIODevice* device, LocationManager::ServiceCheck check = {}) {
        // The lambda captures only the pointer, so `device` must outlive every manager that opens
        // a source during the test.
        LocationManager::setSourceFactory(
            [device](QObject* parent) {
                auto* source =
                    new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
                source->setDevice(device);
                return source;
            },
            std::move(check));
    }

private:
    LocationManager::SourceFactory m_previousFactory;
    LocationManager::ServiceCheck m_previousCheck;
};

// Parsing decimal minutes gives a double that need not equal the hand-written degrees exactly, so
// fixes are compared within a millionth of a degree.
void expectNear(const LocationCoordinate2D& actual, const LocationCoordinate2D& expected) {
    EXPECT_NEAR(actual.latitude, expected.latitude, 1e-6);
    EXPECT_NEAR(actual.longitude, expected.longitude, 1e-6);
}

TEST(LocationManagerParse, Coordinates) {
    struct Case {
        const char* text;
        std::optional<LocationCoordinate2D> expected;
    };
    // The cases show the rules: latitude must lie within ±90 and longitude within ±180, with both
    // ends allowed. Spaces around each number are accepted, and there must be exactly two numeric
    // parts; NaN, extra or missing parts, words and an empty string all give no coordinate.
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
    // Both sources are set to different values so the report shows which one wins: the setting.
    qputenv("PELMORA_LOCATION", "10,20");
    platform::UserDefaults::standard().setStringForKey(QStringLiteral("1.5,2.5"),
                                                       QStringLiteral("PELMORA_LOCATION"));
    LocationManager manager;
    manager.setDelegate(&delegate);
    manager.startUpdatingLocation();
    // Startup does not report synchronously; a delegate set after start would therefore still
    // receive the first report.
    EXPECT_TRUE(delegate.reports.isEmpty());  // reported on the next pass of the event loop
    testsupport::settle();
    ASSERT_EQ(delegate.reports.size(), 1);
    EXPECT_EQ(delegate.reports[0], (LocationCoordinate2D{1.5, 2.5}));

    // A malformed setting falls back to the environment; nothing at all gives no fix.
    platform::UserDefaults::standard().setStringForKey(QStringLiteral("somewhere"),
                                                       QStringLiteral("PELMORA_LOCATION"));
    // Read without a manager: the setting "somewhere" does not parse, so the environment's 10,20
    // is used.
    EXPECT_EQ(LocationManager::configuredLocation(), (LocationCoordinate2D{10, 20}));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("PELMORA_LOCATION"));
    qunsetenv("PELMORA_LOCATION");
    // With neither source set, no report arrives. The shared delegate's count therefore stays at
    // the 1 from the first manager.
    LocationManager noFix;
    noFix.setDelegate(&delegate);
    noFix.startUpdatingLocation();
    testsupport::settle();
    EXPECT_EQ(delegate.reports.size(), 1);
    EXPECT_FALSE(noFix.location().has_value());
}

TEST_F(LocationManagerTest, ReportsEachFixOfTheReceiverInOrderAndKeepsTheLast) {
    QBuffer log;
    log.setData(kReceiverLog);
    // The buffer is handed to Qt's NMEA source in simulation mode, so the three fixes arrive 0.1 s
    // apart and the wait below covers them with a wide margin.
    replay(&log);
    struct Report {
        LocationCoordinate2D now;
        LocationCoordinate2D before;
    };
    QList<Report> reports;
    class Recorder : public platform::LocationManagerDelegate {
    public:
        explicit Recorder(QList<Report>& reports) : m_reports(reports) {}
        void locationManagerDidUpdateToLocationFromLocation(
            LocationManager*, const LocationCoordinate2D& now,
            const LocationCoordinate2D& before) override {
            m_reports.append({now, before});
        }

    private:
        QList<Report>& m_reports;
    } recorder(reports);

    LocationManager manager;
    manager.setDelegate(&recorder);
    // The accuracy is only set here and the assertions do not depend on it.
    manager.setDesiredAccuracy(LocationManager::kLocationAccuracyNearestTenMeters);
    EXPECT_FALSE(manager.location().has_value()) << "nothing before the first report";
    manager.startUpdatingLocation();
    ASSERT_NE(manager.source(), nullptr);
    // Waits on the event loop until three reports arrive, for up to 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() >= 3; }, 30000)) << reports.size();

    // Degrees and decimal minutes of the log: 48°51.504' N 2°17.670' E, and so on.
    ASSERT_EQ(reports.size(), 3) << "the sentence without a fix reports nothing";
    // Worked example: 48°51.5040' N is 48 + 51.504/60 = 48.8584, and 2°17.6700' E is 2 + 17.67/60
    // = 2.2945.
    expectNear(reports[0].now, {48.8584, 2.2945});
    // The first report has no earlier fix, and its "before" comes out as 0,0.
    expectNear(reports[0].before, {0, 0});
    // West and south make the value negative: 0°07.668' W gives -0.1278.
    expectNear(reports[1].now, {51.5074, -0.1278});
    expectNear(reports[1].before, {48.8584, 2.2945});
    expectNear(reports[2].now, {-33.8568, 151.2153});
    ASSERT_TRUE(manager.location().has_value());
    expectNear(*manager.location(), {-33.8568, 151.2153});
    // Reaching the end of the log does not stop the manager, so isUpdatingLocation stays true.
    EXPECT_TRUE(manager.isUpdatingLocation()) << "updates run on after the log ends";
}

TEST_F(LocationManagerTest, AFixedPositionOverridesTheReceiver) {
    QBuffer log;
    log.setData(kReceiverLog);
    // A receiver is made available, but the fixed position set next must win over it.
    replay(&log);
    qputenv("PELMORA_LOCATION", "-12.5,130.75");
    RecordingDelegate delegate;
    LocationManager manager;
    manager.setDelegate(&delegate);
    manager.startUpdatingLocation();
    // A fixed position is served without ever calling the factory.
    EXPECT_EQ(manager.source(), nullptr) << "no receiver is opened";
    testsupport::settle();
    // Exactly one report, the fixed position; the receiver's fixes never arrive.
    EXPECT_EQ(delegate.reports, QList<LocationCoordinate2D>{(LocationCoordinate2D{-12.5, 130.75})});
}

TEST_F(LocationManagerTest, WithoutAWorkingSourceThereIsNoPositionAndTheReasonIsLogged) {
    struct Case {
        const char* what;
        bool hasSource;
        const char* logged;
    };
    // The first case makes the factory return null, which stands for no location plugin. The
    // second case replays a file that does not exist, so the source cannot open it and reports an
    // access error.
    const Case cases[] = {
        {"no location service at all", false,
         "No location service (Qt Positioning's GeoClue2 plugin is not installed)"},
        {"a receiver that cannot be opened", true, "Error: location: access refused"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        // The file is never created; opening it for the second case fails.
        QFile missing(QDir(home()).filePath(QStringLiteral("no-receiver.nmea")));
        if (c.hasSource) {
            replay(&missing);
        } else {
            // Only the factory is given, so the service check keeps its default.
            LocationManager::setSourceFactory([](QObject*) { return nullptr; });
        }
        RecordingDelegate delegate;
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.startUpdatingLocation();
        // Waits up to 10 s for the expected line, and prints all captured lines if it never
        // appears.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return capture.contains(QString::fromLatin1(c.logged)); }, 10000))
            << c.what << ": " << capture.lines().join(QLatin1Char('\n')).toStdString();
        testsupport::settle();
        EXPECT_TRUE(delegate.reports.isEmpty()) << c.what;
        EXPECT_FALSE(manager.location().has_value()) << c.what;
        // "Error" must appear only for the receiver that fails to open; a missing plugin gives a
        // plain line.
        EXPECT_EQ(capture.contains(QStringLiteral("Error")), c.hasSource)
            << c.what << ": a service that is not there is no error";
    }
}

// Where the desktop has no location service, the failed source is logged as a missing service in
// a plain line; where the service is there, its refusal is logged as the error it is. The receiver
// stands in for Qt's GeoClue plugin, which reports both as AccessError; the check stands in for
// the question to the system bus, except in the first case: a bus that cannot be reached.
TEST_F(LocationManagerTest, AnAbsentServiceIsLoggedAsAbsentAndARefusalAsARefusal) {
    // The address names a socket path under the test's home where nothing listens, so connecting
    // fails.
    const QString noBusAddress =
        QStringLiteral("unix:path=") + QDir(home()).filePath(QStringLiteral("no-bus"));
    // Opened as a named connection so busServiceCheck can be handed an unconnected bus; the name
    // is removed again at the end of the test.
    const QDBusConnection noBus =
        QDBusConnection::connectToBus(noBusAddress, QStringLiteral("no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    // Builds a check that answers at once with `present`, in place of asking the system bus.
    const auto answering = [](bool present) -> LocationManager::ServiceCheck {
        return [present](QObject*, std::function<void(bool)> answer) { answer(present); };
    };
    const QString absent = QStringLiteral("No location service (GeoClue is not on the system bus)");
    const QString refused = QStringLiteral("Error: location: access refused");
    struct Case {
        const char* what;
        LocationManager::ServiceCheck check;
        QString logged;
    };
    // All three cases replay a missing file, so the source always reports an access error. Only
    // the check's answer decides which line is logged: no bus or no GeoClue gives the absent line,
    // and GeoClue present gives the refusal.
    const Case cases[] = {
        {"no system bus", LocationManager::busServiceCheck(noBus, LocationManager::kGeoClueService),
         absent},
        {"no GeoClue on the bus", answering(false), absent},
        {"GeoClue there and refusing", answering(true), refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile missing(QDir(home()).filePath(QStringLiteral("no-receiver.nmea")));
        replay(&missing, c.check);
        LogCapture capture;
        RecordingDelegate delegate;
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.startUpdatingLocation();
        // Waits for whichever of the two lines comes first, then lets pending events run so any
        // later line is captured too.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return capture.contains(absent) || capture.contains(refused); }, 20000))
            << capture.lines().join(QLatin1Char('\n')).toStdString();
        testsupport::settle();
        EXPECT_TRUE(capture.contains(c.logged))
            << capture.lines().join(QLatin1Char('\n')).toStdString();
        // Derived from the expected line: only a refusal may mention "Error" or "refused".
        const bool isRefusal = c.logged == refused;
        EXPECT_EQ(capture.contains(QStringLiteral("Error")), isRefusal);
        EXPECT_EQ(capture.contains(QStringLiteral("refused")), isRefusal);
        EXPECT_TRUE(delegate.reports.isEmpty());
    }
    // Removes the named connection from Qt's registry so a later connectToBus under the same name
    // starts fresh.
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
