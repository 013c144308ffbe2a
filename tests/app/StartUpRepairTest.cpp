/*
 * Checks the start-up repair against files planted in each test's sandbox. It must remove what
 * interrupted atomic writes and killed pack installs left behind, leave near-miss names and links
 * alone, and do nothing while another holder keeps the sandbox lock. Each test plants paths
 * through place, starts a LogCapture, and calls StartUpRepair::removeInterruptedWrites or
 * StartUpRepair::run. It then checks which paths still exist, the returned count, and the logged
 * removal lines.
 */
#include "app/StartUpRepair.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <sys/file.h>

#include <gtest/gtest.h>

#include "download/install/RpkResourceInstaller.h"
#include "download/store/DownloadItemDO.h"
#include "platform/core/Sandbox.h"
#include "shell/storage/BaseMgrService.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

// Builds on PlatformTest, whose sandbox root every relative path in these tests is resolved
// against.
class StartUpRepairTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Only the constructor's side effect is wanted here; the object goes out of scope at once.
        BaseMgrService reopen;  // the album store of this test's sandbox
    }

    // Creates any missing parent folders, writes one byte and returns the absolute path. A failed
    // write is reported but the test goes on, so later existence checks name the same path.
    static QString place(const QString& relative) {
        const QString path = QDir(platform::Sandbox::root()).filePath(relative);
        // A fresh sandbox has none of the nested day or type folders, so the parent must be made
        // before the file can be opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1) << path.toStdString();
        return path;
    }
};

// Where the file system has no unnamed temporary files, an interrupted atomic write leaves its
// data under the target's name plus six letters and digits.
TEST_F(StartUpRepairTest, TemporaryFilesOfInterruptedWritesGoAndEverythingElseStays) {
    // Each name is a known target name followed by a dot and six letters or digits, or starts with
    // qt_temp.; the repair must delete every one of them and log each by full path.
    const QStringList leftovers{
        place(QStringLiteral("Documents/library/2026-01-02/P00000001/modify.jpg.Ab12Cd")),
        place(QStringLiteral("Documents/library/2026-01-02/P00000004/qt_temp.x9Y8z7")),
        place(QStringLiteral("Documents/db.sqlite.QwErTy")),
        place(QStringLiteral("Library/Preferences/credentials.json.a1b2c3")),
        place(QStringLiteral("Library/Preferences/pelmora.ini.ZZZZZZ")),
        place(QStringLiteral("Outbox/20260102-101010-1b2c.eml.Qw3rT9")),
    };
    // Near misses that must survive: a plain name, an SQLite journal, a longer suffix containing a
    // dash, a word suffix, six letters after .txt (an extension that does not qualify), and seven
    // letters after .jpg.
    const QStringList kept{
        place(QStringLiteral("Documents/library/2026-01-02/P00000001/modify.jpg")),
        place(QStringLiteral("Documents/db.sqlite-journal")),
        place(QStringLiteral("Documents/db.sqlite.damaged-20260102-101010")),
        place(QStringLiteral("Library/Preferences/credentials.json.unreadable")),
        place(QStringLiteral("Documents/notes.txt.abcdef")),
        place(QStringLiteral("Documents/download/frame.jpg.abcdefg")),
    };
    // Started after planting, so the checks below look only at what the repair logs.
    LogCapture log;

    // The return value counts removed entries; here it must equal the six planted leftovers.
    EXPECT_EQ(StartUpRepair::removeInterruptedWrites(), leftovers.size());

    for (const QString& path : leftovers) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Repair: removed %1, the temporary file of an "
                                                "interrupted write")
                                     .arg(path)))
            << path.toStdString();
    }
    for (const QString& path : kept) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
}

// A pack install that never ended (its process was killed) leaves its hidden folder in the type's
// folder, with whatever was unpacked into it; the next launch removes it, and only it: not a folder
// of the same name elsewhere, not a link of that name (nor what it leads to), not an installed
// pack, and not the folder of an install this process runs now.
TEST_F(StartUpRepairTest, FoldersOfInterruptedPackInstallsGoAndARunningInstallKeepsItsOwn) {
    const QString downloads = platform::Sandbox::cachesPath() + QStringLiteral("/downloads");
    const QString caches = QDir(platform::Sandbox::root()).relativeFilePath(downloads);
    // The hidden folder of a killed install: a dot, the resource id, .unpack- and six letters or
    // digits, inside the type's folder.
    const QString leftover = downloads + QStringLiteral("/FRAME/.F001.unpack-Ab12Cd");
    place(caches + QStringLiteral("/FRAME/.F001.unpack-Ab12Cd/icon.png"));
    place(caches + QStringLiteral("/FRAME/.F001.unpack-Ab12Cd/deep/er/data.json"));
    const QString outside = place(QStringLiteral("Documents/keep/photo.jpg"));
    // A link inside the leftover that points at a folder under Documents. Removing the leftover
    // must not follow it, so the photo behind it is still checked to exist below.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), leftover + QStringLiteral("/out")));
    // A second type's folder shows that every type folder under downloads is scanned, not only
    // FRAME.
    const QString secondType = downloads + QStringLiteral("/JIGFREE/.J7.unpack-zZ09aB");
    place(caches + QStringLiteral("/JIGFREE/.J7.unpack-zZ09aB/background.jpg"));
    // Kept: an installed pack without the hidden unpack name, a suffix of only five characters,
    // and the right name placed under Documents instead of a type folder.
    const QStringList kept{
        place(caches + QStringLiteral("/FRAME/F002/icon.png")),
        place(caches + QStringLiteral("/FRAME/.F003.unpack-Ab12C/icon.png")),
        place(QStringLiteral("Documents/.F004.unpack-Ab12Cd/icon.png")),
    };
    // A link that carries a leftover's name must itself stay a link; it is not treated as a folder
    // to delete.
    const QString linked = downloads + QStringLiteral("/FRAME/.F005.unpack-Ab12Cd");
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), linked));

    // A real PNG, so the installer has valid data to unpack and can finish with ok.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    auto item = std::make_shared<DownloadItemDO>();
    item->setResId(QStringLiteral("running"));
    item->setRestype(QStringLiteral("FRAME"));
    item->setFiletype(QStringLiteral("PNG"));
    // An install for resource id running of type FRAME; its hidden folder must count as live, not
    // as a leftover.
    RpkResourceInstaller installer(item, png);
    bool finished = false;
    RpkResourceInstaller::Result result;
    QObject::connect(&installer, &RpkResourceInstaller::finished,
                     [&](const RpkResourceInstaller::Result& outcome) {
                         finished = true;
                         result = outcome;
                     });
    // The assertion below relies on start() having made its .running.unpack- folder before it
    // returns, while the install finishes later through the event loop.
    installer.start();
    const QStringList running =
        QDir(downloads + QStringLiteral("/FRAME"))
            .entryList({QStringLiteral(".running.unpack-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(running.size(), 1);
    LogCapture log;

    // Two removals: the FRAME leftover and the JIGFREE leftover. The running install's folder, the
    // links and the kept paths are not counted.
    EXPECT_EQ(StartUpRepair::removeInterruptedWrites(), 2);

    for (const QString& gone : {leftover, secondType}) {
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
        EXPECT_TRUE(log.contains(
            QStringLiteral("Repair: removed %1, the folder of an interrupted pack install")
                .arg(gone)))
            << gone.toStdString();
    }
    for (const QString& path : kept) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(downloads + QStringLiteral("/FRAME/") + running.first()));
    // Pumps events for up to 60 seconds so the installer's finished signal can arrive after the
    // repair has run.
    const QDeadlineTimer deadline(60000);
    while (!finished && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(finished);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    // The finished install writes its pack as resId plus the lowercased file type into the type's
    // folder, which shows the repair did not disturb it.
    EXPECT_TRUE(QFileInfo::exists(downloads + QStringLiteral("/FRAME/running.png")));
}

// An exclusive flock held through a second open file of the lock file makes run() skip every
// repair. Once that file is closed, the same call removes both the temporary write and the stray
// undo step.
TEST_F(StartUpRepairTest, NothingIsRepairedWhileAnotherInstanceHoldsTheSandbox) {
    const QString writing = place(QStringLiteral("Library/Preferences/pelmora.ini.Ab12Cd"));
    // An undo step file whose name starts with nameUndo; run() removes such files only when it
    // holds the lock.
    const QString step = place(QStringLiteral("Documents/nameUndoIconImage0.jpg"));
    // Another open file of the same lock stands for another process.
    QFile other(platform::Sandbox::root() + QStringLiteral("/Library/pelmora.lock"));
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    // LOCK_NB makes the test fail at once instead of blocking if something already holds the lock.
    ASSERT_EQ(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    LogCapture log;

    StartUpRepair::run();

    EXPECT_TRUE(QFileInfo::exists(writing));
    EXPECT_TRUE(QFileInfo::exists(step));
    EXPECT_TRUE(log.contains(QStringLiteral("Another Pelmora uses")));
    // Closing the only descriptor of that open file releases its flock, so the next run() can take
    // the lock.
    other.close();
    StartUpRepair::run();
    EXPECT_FALSE(QFileInfo::exists(writing));
    EXPECT_FALSE(QFileInfo::exists(step));
}

}  // namespace
