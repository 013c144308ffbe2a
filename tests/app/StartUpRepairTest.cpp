#include "app/StartUpRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

class StartUpRepairTest : public testsupport::PlatformTest {
protected:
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

}  // namespace
