// The launcher as the program runs it: the real executable started in this test's sandbox on the
// offscreen platform, without a session runtime folder; and the launcher's end in this process,
// where what is under way can be watched.
#include "app/PelmoraLauncher.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/services/ReverseGeocoder.h"
#include "shell/notices/MakerServerRequest.h"
#include "shell/notices/RecommendApp.h"
#include "support/AlbumStoreSeed.h"
#include "support/FakeMakerServer.h"
#include "support/FakeMapServices.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

constexpr int kNeverMs = 60000;
// An end that waited for a request's own time-out would come later than this.
constexpr int kPromptEndMs = MakerServerRequest::kTimeoutMs / 2;

using Settings = QList<std::pair<QString, QString>>;

class PelmoraLauncherTest : public testsupport::PlatformTest {
protected:
    // `settings` are environment variables set for this start.
    std::unique_ptr<QProcess> startPelmora(bool quitAfterFirstFrame,
                                           const QString& tunables = QString(),
                                           const Settings& settings = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : settings) {
            environment.insert(name, value);
        }
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (!tunables.isEmpty()) {
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
        }
        environment.insert(QStringLiteral("PELMORA_HOME"), home());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("PELMORA_QUIT_AFTER_FIRST_FRAME"));
        if (quitAfterFirstFrame) {
            environment.insert(QStringLiteral("PELMORA_QUIT_AFTER_FIRST_FRAME"),
                               QStringLiteral("1"));
        }
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // A test run in the background would hand its ignored Ctrl+C down; the program keeps
        // a signal that whoever started it ignores.
        process->setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
        process->start(QStringLiteral(PELMORA_EXECUTABLE), {});
        EXPECT_TRUE(process->waitForStarted(kNeverMs)) << process->errorString().toStdString();
        return process;
    }

    static void expectAQuietOrderlyEnd(QProcess& pelmora, int withinMs = kNeverMs) {
        ASSERT_TRUE(pelmora.waitForFinished(withinMs));
        EXPECT_EQ(pelmora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pelmora.exitCode(), 0);
        EXPECT_EQ(pelmora.readAllStandardError().toStdString(), "");
        EXPECT_EQ(pelmora.readAllStandardOutput().toStdString(), "");
    }

    // Every entry under the sandbox with its mode, links not followed, the root first.
    QList<std::pair<QString, mode_t>> sandboxEntries() const {
        QStringList paths{home()};
        QDirIterator it(home(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            paths.append(it.next());
        }
        QList<std::pair<QString, mode_t>> entries;
        for (const QString& path : paths) {
            struct stat info = {};
            EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
            entries.append({path, info.st_mode});
        }
        return entries;
    }

    // Opens the sandbox up as installations made before left it: folders 0755, files 0644.
    void loosenTheSandbox() const {
        for (const auto& [path, mode] : sandboxEntries()) {
            ::chmod(QFile::encodeName(path).constData(), S_ISDIR(mode) ? 0755 : 0644);
        }
    }
};

TEST_F(PelmoraLauncherTest, AStartSaysNothingAndLeavesTheSandboxOwnerOnly) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing installation" : "a fresh sandbox");
        if (existing) {
            const QString album = home() + QStringLiteral("/Documents/library/album");
            ASSERT_TRUE(QDir().mkpath(album));
            QFile photo(album + QStringLiteral("/photo.jpg"));
            ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
            photo.close();
            loosenTheSandbox();
            // Made before: no start has closed it yet (the start above noted that it had).
            ASSERT_TRUE(QFile::remove(home() + QStringLiteral("/Library/Caches/owner-only")));
        }
        const std::unique_ptr<QProcess> pelmora = startPelmora(true);
        expectAQuietOrderlyEnd(*pelmora);

        ASSERT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Documents/db.sqlite")));
        for (const auto& [path, mode] : sandboxEntries()) {
            EXPECT_EQ(mode & 0777, S_ISDIR(mode) ? mode_t(0700) : mode_t(0600))
                << path.toStdString();
        }
    }
}

TEST_F(PelmoraLauncherTest, CtrlCAndSigtermQuitTheOrderlyWay) {
    const QString socket = home() + QStringLiteral("/tmp/handover.socket");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        const std::unique_ptr<QProcess> pelmora = startPelmora(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, kNeverMs));
        ASSERT_EQ(::kill(pid_t(pelmora->processId()), signal), 0);
        expectAQuietOrderlyEnd(*pelmora);
        // The channel closes only when the main loop has returned and the launcher goes.
        EXPECT_FALSE(QFileInfo::exists(socket));
    }
}

// A signal that comes as soon as the program has become the application, long before that has
// made its window, quits it the orderly way all the same.
TEST_F(PelmoraLauncherTest, CtrlCAndSigtermAtTheVeryStartQuitTheOrderlyWay) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        const std::unique_ptr<QProcess> pelmora = startPelmora(false);
        const QString exe = QStringLiteral("/proc/%1/exe").arg(pelmora->processId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo(exe).symLinkTarget().endsWith(QStringLiteral("/pelmora-app")); },
            kNeverMs));
        ASSERT_EQ(::kill(pid_t(pelmora->processId()), signal), 0);
        expectAQuietOrderlyEnd(*pelmora);
    }
}

// What is under way when the program ends, and how it is ended.
enum class Ending {
    WithItsFirstFrame,  // it quits with its first frame, as the jobs started then begin
    OnceAsked,          // SIGTERM once the maker's server holds a request of its
};

struct EndWhile {
    const char* name;
    bool slowMakerServer;  // the maker's server takes requests and keeps their answers back
    Ending ending;
};

const EndWhile kEndsWhile[] = {
    // The kernels' preload and the look through the files start with the first frame.
    {"TheLaunchJobsStart", false, Ending::WithItsFirstFrame},
    // So does the first request to the maker's server, and its network thread.
    {"AMakerRequestStarts", true, Ending::WithItsFirstFrame},
    {"AMakerRequestWaits", true, Ending::OnceAsked},
};

class PelmoraLauncherEndTest : public PelmoraLauncherTest,
                               public ::testing::WithParamInterface<EndWhile> {};

TEST_P(PelmoraLauncherEndTest, TheEndIsQuietOrderlyAndPrompt) {
    const EndWhile& c = GetParam();
    testsupport::FakeMakerServer maker;
    ASSERT_TRUE(maker.isListening());
    Settings settings;
    if (c.slowMakerServer) {
        maker.gate().hold();
        for (const char* name : {"PELMORA_NOTICE_SERVER_URL", "PELMORA_AD_SERVICE_URL"}) {
            settings.append({QString::fromLatin1(name), maker.baseUrl()});
        }
    }
    const std::unique_ptr<QProcess> pelmora =
        startPelmora(c.ending == Ending::WithItsFirstFrame, QString(), settings);
    if (c.ending == Ending::OnceAsked) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !maker.requests().empty(); }, kNeverMs));
        ASSERT_EQ(::kill(pid_t(pelmora->processId()), SIGTERM), 0);
    }
    expectAQuietOrderlyEnd(*pelmora, kPromptEndMs);
}

INSTANTIATE_TEST_SUITE_P(Ends, PelmoraLauncherEndTest, ::testing::ValuesIn(kEndsWhile),
                         [](const ::testing::TestParamInfo<EndWhile>& info) {
                             return std::string(info.param.name);
                         });

// A library as large as a heavy user's: at the first frame the home screen's covers are still
// loading, so the end meets their loaders under way. The window is narrow: start after start.
TEST_F(PelmoraLauncherTest, AQuitWhileALargeLibrarysCoversLoadIsQuietStartAfterStart) {
    ASSERT_TRUE(benchsupport::seedAlbumStore(benchsupport::kSeedAlbumCount,
                                             benchsupport::kSeedPhotoCount,
                                             benchsupport::SeedFiles::Renditions));
    constexpr int kStarts = 10;
    for (int start = 1; start <= kStarts && !HasFailure(); ++start) {
        SCOPED_TRACE(start);
        const std::unique_ptr<QProcess> pelmora = startPelmora(true);
        expectAQuietOrderlyEnd(*pelmora);
    }
}

// This process's threads, by id.
std::map<QString, QString> threadNames() {
    std::map<QString, QString> names;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        QFile name(task + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly)) {
            names[QFileInfo(task).fileName()] = QString::fromLocal8Bit(name.readAll()).trimmed();
        }
    }
    return names;
}

// Threads not in `before` that run a worker's job or a network manager's requests (Qt names a
// thread after its object, cut to 15 characters).
QStringList jobThreadsSince(const std::map<QString, QString>& before) {
    QStringList running;
    for (const auto& [id, name] : threadNames()) {
        if (!before.contains(id) && (name == QLatin1String("QThread") ||
                                     name.startsWith(QLatin1String("QNetworkAccess")))) {
            running.append(name + QLatin1Char(' ') + id);
        }
    }
    return running;
}

// The recommendation check (a blocking request on a worker), a place lookup and a notice request,
// each to a server that keeps its answer back, when the launcher ends.
TEST_F(PelmoraLauncherTest, ItsEndStopsTheWorkersAndTheRequestsUnderWay) {
    testsupport::FakeMakerServer maker;
    testsupport::FakeGeocoder places;  // the place-name setting points at it while it lives
    ASSERT_TRUE(maker.isListening());
    ASSERT_TRUE(places.isListening());
    maker.gate().hold();
    places.gate().hold();
    const QByteArray recommendations = qgetenv("PELMORA_RECOMMEND_APP_URL");
    qputenv("PELMORA_RECOMMEND_APP_URL", (maker.baseUrl() + QStringLiteral("/?c=app")).toUtf8());
    const std::map<QString, QString> before = threadNames();
    const LogCapture log;

    // What asks outlives the end, so that only the end can stop what it asked.
    RecommendApp recommendation;  // a blocking request on a worker
    platform::ReverseGeocoder placeLookup(platform::LocationCoordinate2D{48.8566, 2.3522});
    QObject noticeAsker;
    bool noticeAnswered = false;
    QDeadlineTimer prompt;
    {
        PelmoraLauncher launcher(LaunchOptions{});
        recommendation.checkRecommendApp();
        placeLookup.start();
        MakerServerRequest::get(QUrl(maker.baseUrl() + QStringLiteral("/notice")), &noticeAsker,
                                [&](const std::optional<QByteArray>&) { noticeAnswered = true; });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return maker.requests().size() >= 2 && places.log().count() >= 1; }, kNeverMs));
        ASSERT_FALSE(jobThreadsSince(before).isEmpty());
        prompt = QDeadlineTimer(kPromptEndMs);
    }
    EXPECT_FALSE(prompt.hasExpired()) << "the end waited for a request's time-out";
    EXPECT_FALSE(recommendation.isChecking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobThreadsSince(before).isEmpty(); }, kPromptEndMs))
        << jobThreadsSince(before).join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(noticeAnswered);
    EXPECT_EQ(log.lines(), QStringList());
    qputenv("PELMORA_RECOMMEND_APP_URL", recommendations);
}

TEST_F(PelmoraLauncherTest, TheProgramBecomesTheApplicationWithItsMemoryTunables) {
    const QString socket = home() + QStringLiteral("/tmp/handover.socket");
    for (const QString& own : {QString(), QStringLiteral("glibc.malloc.tcache_count=0")}) {
        SCOPED_TRACE(own.isEmpty() ? "no tunables of the user's" : "the user's own tunables");
        const std::unique_ptr<QProcess> pelmora = startPelmora(false, own);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, kNeverMs));

        // The same process, now the application. (The C library cuts the variable short as it
        // reads it: only the first tunable stays visible there. The whole value the start program
        // passes on is MemoryTunablesTest's.)
        const QString proc = QStringLiteral("/proc/%1/").arg(pelmora->processId());
        EXPECT_EQ(QFileInfo(proc + QStringLiteral("exe")).symLinkTarget(),
                  QFileInfo(QStringLiteral(PELMORA_EXECUTABLE)).absolutePath() +
                      QStringLiteral("/pelmora-app"));
        QFile environ(proc + QStringLiteral("environ"));
        ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
        QByteArray tunables;
        for (const QByteArray& variable : environ.readAll().split('\0')) {
            if (variable.startsWith("GLIBC_TUNABLES=")) {
                tunables = variable;
            }
        }
        EXPECT_TRUE(tunables.startsWith("GLIBC_TUNABLES=glibc.malloc.hugetlb=1"))
            << tunables.toStdString();
        ASSERT_EQ(::kill(pid_t(pelmora->processId()), SIGTERM), 0);
        expectAQuietOrderlyEnd(*pelmora);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(socket); }, kNeverMs));
    }
}

}  // namespace
