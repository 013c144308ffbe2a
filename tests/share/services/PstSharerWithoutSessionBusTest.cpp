// A sign-in on a desktop where no session bus runs: the secret store is not asked (no bus is
// launched for it) and the attempt writes one line to the log, while the user is told that the
// sign-in was not kept. The attempt runs in a process of its own whose environment has no bus, an
// X display to launch one on and a stand-in dbus-launch that notes being run.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include "share/FakeTumblrService.h"
#include "share/FormOnScreen.h"
#include "share/KeyringSession.h"
#include "share/SharerTestBase.h"
#include "share/services/tumblr/PstTumblr.h"

namespace {

constexpr char kWithoutBus[] = "PELMORA_TEST_WITHOUT_SESSION_BUS";
constexpr char kBegins[] = "--- the sign-in begins";
constexpr char kEnds[] = "--- the sign-in ends";

// The lines written between the two marks.
QStringList linesBetweenMarks(const QString& errors) {
    const QStringList lines = errors.split(u'\n');
    const qsizetype begin = lines.indexOf(QLatin1String(kBegins));
    const qsizetype end = lines.indexOf(QLatin1String(kEnds));
    if (begin < 0 || end < begin) {
        return {QStringLiteral("(no marks)")};
    }
    return lines.mid(begin + 1, end - begin - 1);
}

class PstSharerWithoutSessionBusTest : public SharerTestBase {};

TEST_F(PstSharerWithoutSessionBusTest, ASignInLogsOneLineAndLaunchesNoBus) {
    if (!qEnvironmentVariableIsSet(kWithoutBus)) {
        QTemporaryDir runtime;  // owner-only, and no bus socket in it
        QTemporaryDir bin;
        ASSERT_TRUE(runtime.isValid() && bin.isValid());
        const QString launched = bin.filePath(QStringLiteral("launched"));
        QFile launcher(bin.filePath(QStringLiteral("dbus-launch")));
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\necho \"$@\" >> '" + launched.toUtf8() +
                       "'\necho 'dbus-launch: autolaunch failed' >&2\nexit 1\n");
        launcher.close();
        ASSERT_TRUE(
            launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWithoutBus), QStringLiteral("1"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
        environment.insert(QStringLiteral("PATH"),
                           bin.path() + u':' + environment.value(QStringLiteral("PATH")));

        const sharetest::ChildRun run = sharetest::runCurrentTestInChild(environment);
        EXPECT_TRUE(run.passed) << (run.output + run.errors).toStdString();
        const QStringList lines = linesBetweenMarks(run.errors);
        ASSERT_EQ(lines.size(), 1) << run.errors.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String("no session bus"))) << lines[0].toStdString();
        EXPECT_FALSE(QFile::exists(launched)) << "a session bus was launched";
        return;
    }
    FakeTumblrService service;
    PstTumblr sharer;
    sharer.setHost(QUrl(service.baseUrl()));
    sharer.setShareDelegate(&events);
    window();
    std::fprintf(stderr, "%s\n", kBegins);
    sharer.authorize();
    ASSERT_NE(sharer.pendingForm(), nullptr);
    sharetest::fillLoginFormAndTap(window(), QString::fromUtf8(FakeTumblrService::kEmail),
                                   QString::fromUtf8(FakeTumblrService::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    QTest::qWait(50);
    std::fprintf(stderr, "%s\n", kEnds);
    EXPECT_EQ(events.events,
              QStringList({QStringLiteral("sign-in failed:No secret store answers on "
                                          "this desktop, so the sign-in was not "
                                          "kept.")}));
    EXPECT_FALSE(sharer.isAuthorized());
    sharer.logout();
}

}  // namespace
