/*
 * Tests where Sandbox puts its folders and how it sets their permissions. The root is expected to
 * be the fixture's home(), read from PELMORA_HOME on every call, or XDG_DATA_HOME plus "/pelmora"
 * when PELMORA_HOME is empty. Documents, Library/Caches, Library/Preferences and tmp hang off that
 * root. ensureFolders creates them and walks existing content, removing group and other access.
 * restrictToOwnerOnce marks a completed walk with an "owner-only" file in the caches folder. A
 * root that is the HOME folder is refused with a log line.
 */
#include "platform/core/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::Sandbox;

class SandboxTest : public testsupport::PlatformTest {
protected:
    // The permission bits of path, links not followed.
    static mode_t modeOf(const QString& path) {
        // lstat reports a symlink's own mode, not its target's. Masking with 07777 keeps the
        // permission, setuid, setgid and sticky bits and drops the file type, so a folder with
        // st_mode 040755 gives 0755.
        struct stat info = {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 07777;
    }
    static void makeFolder(const QString& path, mode_t mode) {
        ASSERT_TRUE(QDir().mkpath(path));
        // chmod after creating, so the mode is exact whatever the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    static void makeFile(const QString& path, mode_t mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Same as for folders: the mode is set explicitly after the file exists.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
};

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
        // Each path is the root, a slash, then the relative part, so a root "/h" gives
        // "/h/Library/Caches".
        EXPECT_EQ(c.path, Sandbox::root() + QLatin1Char('/') + c.relative)
            << c.relative.toStdString();
    }
}

// Nothing is cached: a PELMORA_HOME changed after earlier calls is seen at once. cleanPath is used
// because the root comes back cleaned.
TEST_F(SandboxTest, EveryCallReadsTheEnvironmentAgain) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    qputenv("PELMORA_HOME", other.path().toUtf8());
    EXPECT_EQ(Sandbox::documentsPath(),
              QDir::cleanPath(other.path()) + QStringLiteral("/Documents"));
}

// An empty PELMORA_HOME counts as unset. XDG_DATA_HOME is put back afterwards, or removed if it
// was empty before, so later tests see the old value.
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
    // The second call finds everything in place and must still report success.
    EXPECT_TRUE(Sandbox::ensureFolders());  // again: nothing to do, still fine
}

TEST_F(SandboxTest, AFreshSandboxIsOwnerOnlyWhateverTheUmask) {
    // Under umask 022, new folders would be 0755. Expecting 0700 shows the modes are set
    // explicitly. The old umask is restored right after the call.
    const mode_t previous = ::umask(022);
    ASSERT_TRUE(Sandbox::ensureFolders());
    ::umask(previous);
    for (const QString& path :
         {Sandbox::root(), Sandbox::documentsPath(), Sandbox::root() + QStringLiteral("/Library"),
          Sandbox::cachesPath(), Sandbox::preferencesPath(), Sandbox::tmpPath()}) {
        EXPECT_EQ(modeOf(path), mode_t(0700)) << path.toStdString();
    }
}

TEST_F(SandboxTest, AnExistingInstallationIsTightenedButWhatItLinksToIsNot) {
    // As an installation made before: every folder 0755, every file 0644 or looser.
    const QString root = Sandbox::root();
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString linkedFile = outside.path() + QStringLiteral("/elsewhere.jpg");
    makeFile(linkedFile, 0644);
    // The deepest folder is made first. The calls on its parents then only chmod them, so every
    // level ends up at 0755.
    makeFolder(root + QStringLiteral("/Documents/library/album 1"), 0755);
    makeFolder(root + QStringLiteral("/Documents/library"), 0755);
    makeFolder(root + QStringLiteral("/Documents"), 0755);
    makeFolder(root + QStringLiteral("/Library/Preferences"), 0755);
    makeFolder(root + QStringLiteral("/Library"), 0755);
    // A sticky, world-writable folder is expected to be left as it is, along with its content.
    makeFolder(root + QStringLiteral("/Documents/shared"), 01777);
    makeFile(root + QStringLiteral("/Documents/db.sqlite"), 0644);
    makeFile(root + QStringLiteral("/Documents/library/album 1/photo.jpg"), 0666);
    // 0240 is expected to become 0200: group and other bits are cleared and the owner bits are not
    // raised.
    makeFile(root + QStringLiteral("/Documents/library/album 1/not readable.jpg"), 0240);
    makeFile(root + QStringLiteral("/Library/Preferences/pelmora.ini"), 0640);
    makeFile(root + QStringLiteral("/Documents/shared/theirs"), 0644);
    // The link points outside the sandbox, so the walk must not change its target; the last check
    // proves the target is still 0644.
    ASSERT_TRUE(QFile::link(linkedFile, root + QStringLiteral("/Documents/link.jpg")));
    // The root is opened last, because creating the folders above would not have set its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);

    ASSERT_TRUE(Sandbox::ensureFolders());

    const struct {
        const char* path;
        mode_t mode;
    } cases[] = {
        {"", 0700},
        {"/Documents", 0700},
        {"/Documents/library", 0700},
        {"/Documents/library/album 1", 0700},
        {"/Documents/db.sqlite", 0600},
        {"/Documents/library/album 1/photo.jpg", 0600},
        {"/Documents/library/album 1/not readable.jpg", 0200},  // owner bits are kept
        {"/Library", 0700},
        {"/Library/Preferences", 0700},
        {"/Library/Preferences/pelmora.ini", 0600},
        {"/Library/Caches", 0700},
        {"/tmp", 0700},
        {"/Documents/shared", 01777},  // a shared folder is nobody's sandbox
        {"/Documents/shared/theirs", 0644},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modeOf(root + QString::fromUtf8(c.path)), c.mode) << std::oct << c.path;
    }
    EXPECT_EQ(modeOf(linkedFile), mode_t(0644));
}

// makeFolders creates the folders without the permission walk, so the photo made here still has
// 0644 when the first walk runs.
TEST_F(SandboxTest, TheWalkOnceIsRepeatedOnlyUntilOneClosedEverything) {
    ASSERT_TRUE(Sandbox::makeFolders());
    const QString photo = Sandbox::documentsPath() + QStringLiteral("/photo.jpg");
    const QString note = Sandbox::cachesPath() + QStringLiteral("/owner-only");
    makeFile(photo, 0644);

    // A walk that closes everything is noted ...
    ASSERT_TRUE(Sandbox::restrictToOwnerOnce());
    EXPECT_EQ(modeOf(photo), mode_t(0600));
    EXPECT_EQ(modeOf(note), mode_t(0600));
    // ... and not repeated (an entry opened since stays as it is) ...
    ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0644), 0);
    // With the marker present, the call reports success without walking, so the reopened photo
    // keeps 0644.
    EXPECT_TRUE(Sandbox::restrictToOwnerOnce());
    EXPECT_EQ(modeOf(photo), mode_t(0644));
    // ... until the note is removed.
    ASSERT_TRUE(QFile::remove(note));
    // Removing the marker makes the next call walk again and close the photo.
    EXPECT_TRUE(Sandbox::restrictToOwnerOnce());
    EXPECT_EQ(modeOf(photo), mode_t(0600));
}

TEST_F(SandboxTest, AWalkRefusedIsNotNoted) {
    const QByteArray previousHome = qgetenv("HOME");
    // HOME is set to the sandbox root so the walk is refused. It is restored straight after the
    // call, before the checks.
    qputenv("HOME", home().toUtf8());
    ASSERT_TRUE(QDir().mkpath(Sandbox::cachesPath()));
    LogCapture capture;
    EXPECT_FALSE(Sandbox::restrictToOwnerOnce());
    qputenv("HOME", previousHome);
    EXPECT_TRUE(capture.contains(QStringLiteral("not a folder of its own")));
    // A refused walk writes no marker, so a later call will try again.
    EXPECT_FALSE(QFileInfo::exists(Sandbox::cachesPath() + QStringLiteral("/owner-only")));
}

TEST_F(SandboxTest, AHomeFolderAsRootKeepsItsAccess) {
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home().toUtf8());
    makeFile(home() + QStringLiteral("/letter.txt"), 0644);
    LogCapture capture;
    // Refusing the HOME folder as root must leave the files already in it untouched.
    EXPECT_FALSE(Sandbox::ensureFolders());
    qputenv("HOME", previousHome);
    EXPECT_TRUE(capture.contains(QStringLiteral("not a folder of its own")));
    EXPECT_EQ(modeOf(home() + QStringLiteral("/letter.txt")), mode_t(0644));
}

TEST_F(SandboxTest, EnsureFoldersReportsARootThatIsAFile) {
    const QString file = home() + QStringLiteral("/not-a-folder");
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // PELMORA_HOME points at a regular file, so its folders cannot be created and ensureFolders
    // reports failure with a log line.
    qputenv("PELMORA_HOME", file.toUtf8());
    LogCapture capture;
    EXPECT_FALSE(Sandbox::ensureFolders());
    EXPECT_TRUE(capture.contains(QStringLiteral("cannot create the folder")));
}

}  // namespace
