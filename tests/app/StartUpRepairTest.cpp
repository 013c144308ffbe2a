#include "app/StartUpRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/file.h>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "shell/storage/BaseMgrService.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

class StartUpRepairTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        BaseMgrService reopen;  // the album store of this test's sandbox
    }

    static QString place(const QString& relative) {
        const QString path = QDir(platform::Sandbox::root()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1) << path.toStdString();
        return path;
    }
};

// Where the file system has no unnamed temporary files, an interrupted atomic write leaves its
// data under the target's name plus six letters and digits.
TEST_F(StartUpRepairTest, TemporaryFilesOfInterruptedWritesGoAndEverythingElseStays) {
    const QStringList leftovers{
        place(QStringLiteral("Documents/library/2026-01-02/P00000001/modify.jpg.Ab12Cd")),
        place(QStringLiteral("Documents/library/2026-01-02/P00000004/qt_temp.x9Y8z7")),
        place(QStringLiteral("Documents/db.sqlite.QwErTy")),
        place(QStringLiteral("Library/Preferences/credentials.json.a1b2c3")),
        place(QStringLiteral("Library/Preferences/pelmora.ini.ZZZZZZ")),
        place(QStringLiteral("Outbox/20260102-101010-1b2c.eml.Qw3rT9")),
    };
    const QStringList kept{
        place(QStringLiteral("Documents/library/2026-01-02/P00000001/modify.jpg")),
        place(QStringLiteral("Documents/db.sqlite-journal")),
        place(QStringLiteral("Documents/db.sqlite.damaged-20260102-101010")),
        place(QStringLiteral("Library/Preferences/credentials.json.unreadable")),
        place(QStringLiteral("Documents/notes.txt.abcdef")),
        place(QStringLiteral("Documents/download/frame.jpg.abcdefg")),
    };
    LogCapture log;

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

TEST_F(StartUpRepairTest, NothingIsRepairedWhileAnotherInstanceHoldsTheSandbox) {
    const QString writing = place(QStringLiteral("Library/Preferences/pelmora.ini.Ab12Cd"));
    const QString step = place(QStringLiteral("Documents/nameUndoIconImage0.jpg"));
    // Another open file of the same lock stands for another process.
    QFile other(platform::Sandbox::root() + QStringLiteral("/Library/pelmora.lock"));
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    LogCapture log;

    StartUpRepair::run();

    EXPECT_TRUE(QFileInfo::exists(writing));
    EXPECT_TRUE(QFileInfo::exists(step));
    EXPECT_TRUE(log.contains(QStringLiteral("Another Pelmora uses")));
    other.close();
    StartUpRepair::run();
    EXPECT_FALSE(QFileInfo::exists(writing));
    EXPECT_FALSE(QFileInfo::exists(step));
}

}  // namespace
