// The launcher as the program runs it: the real executable started in this test's sandbox on the
// offscreen platform, without a session runtime folder.
#include "app/PelmoraLauncher.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <memory>

#include "support/PlatformTest.h"

namespace {

constexpr int kNeverMs = 60000;

class PelmoraLauncherTest : public testsupport::PlatformTest {
protected:
    std::unique_ptr<QProcess> startPelmora(bool quitAfterFirstFrame,
                                           const QString& tunables = QString()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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

    static void expectAQuietOrderlyEnd(QProcess& pelmora) {
        ASSERT_TRUE(pelmora.waitForFinished(kNeverMs));
        EXPECT_EQ(pelmora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pelmora.exitCode(), 0);
        EXPECT_EQ(pelmora.readAllStandardError(), QByteArray());
        EXPECT_EQ(pelmora.readAllStandardOutput(), QByteArray());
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
