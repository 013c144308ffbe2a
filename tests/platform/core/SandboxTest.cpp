#include "platform/core/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::Sandbox;

class SandboxTest : public testsupport::PlatformTest {};

TEST_F(SandboxTest, PathsHangOffPelmoraHome) {
    EXPECT_EQ(Sandbox::root(), QDir::cleanPath(home()));
    const struct {
        QString path;
        QString relative;
    } cases[] = {
        {Sandbox::documentsPath(), QStringLiteral("Documents")},
        {Sandbox::cachesPath(), QStringLiteral("Library/Caches")},
        {Sandbox::preferencesPath(), QStringLiteral("Library/Preferences")},
        {Sandbox::tmpPath(), QStringLiteral("tmp")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, Sandbox::root() + QLatin1Char('/') + c.relative)
            << c.relative.toStdString();
    }
}

TEST_F(SandboxTest, EveryCallReadsTheEnvironmentAgain) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    qputenv("PELMORA_HOME", other.path().toUtf8());
    EXPECT_EQ(Sandbox::documentsPath(),
              QDir::cleanPath(other.path()) + QStringLiteral("/Documents"));
}

TEST_F(SandboxTest, EmptyPelmoraHomeFallsBackToTheXdgDataFolder) {
    QTemporaryDir xdg;
    ASSERT_TRUE(xdg.isValid());
    const QByteArray previousXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    qputenv("PELMORA_HOME", "");
    EXPECT_EQ(Sandbox::root(), QDir::cleanPath(xdg.path()) + QStringLiteral("/pelmora"));
    if (previousXdg.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", previousXdg);
    }
}

TEST_F(SandboxTest, EnsureFoldersCreatesAllFour) {
    ASSERT_TRUE(Sandbox::ensureFolders());
    for (const QString& path : {Sandbox::documentsPath(), Sandbox::cachesPath(),
                                Sandbox::preferencesPath(), Sandbox::tmpPath()}) {
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    }
    EXPECT_TRUE(Sandbox::ensureFolders());  // again: nothing to do, still fine
}

TEST_F(SandboxTest, EnsureFoldersReportsARootThatIsAFile) {
    const QString file = home() + QStringLiteral("/not-a-folder");
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("PELMORA_HOME", file.toUtf8());
    LogCapture capture;
    EXPECT_FALSE(Sandbox::ensureFolders());
    EXPECT_TRUE(capture.contains(QStringLiteral("cannot create the folder")));
}

}  // namespace
