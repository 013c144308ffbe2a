// What counts as a downloaded file: anything in either downloads folder, as its path is written or
// with its links resolved, so a link can neither carry a pack's file out of the picture gate's
// reach nor bring an outside file into a pack unnoticed.
#include "shell/storage/SandboxPaths.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "shell/image/ImageFiles.h"
#include "support/PlatformTest.h"

namespace {

class SandboxPathsTest : public testsupport::PlatformTest {
protected:
    // A 16 × 16 BMP at `path`: a picture every reader of the machine takes, but not the gate.
    static void writeBmp(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(path, "BMP"));
    }
    static void link(const QString& target, const QString& at) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at).absolutePath()));
        ASSERT_TRUE(QFile::link(target, at));
    }
};

// A file read through a path in a downloads folder goes through the gate (a BMP is refused), and so
// does one read through a path elsewhere that leads into one; a file outside both, reached by no
// link into them, is read as any file.
TEST_F(SandboxPathsTest, ALinkIntoOrOutOfTheDownloadsFoldersCountsAsDownloaded) {
    const QString outside = SandboxPaths::dataFilePath(QStringLiteral("photos/outside.bmp"));
    const QString inside =
        SandboxPaths::dataCacheFilePath(QStringLiteral("downloads/JIGFREE/a/in.bmp"));
    writeBmp(outside);
    writeBmp(inside);
    link(outside, SandboxPaths::dataCacheFilePath(QStringLiteral("downloads/JIGFREE/b/out.bmp")));
    link(inside, SandboxPaths::dataFilePath(QStringLiteral("photos/into.bmp")));
    link(QFileInfo(outside).absolutePath(),
         SandboxPaths::dataFilePath(QStringLiteral("downloads/JIGTEMP/folder")));
    link(QFileInfo(inside).absolutePath(), SandboxPaths::dataFilePath(QStringLiteral("packs")));
    struct Case {
        const char* what;
        QString path;
        bool downloaded;
    };
    const Case cases[] = {
        {"a file outside", outside, false},
        {"a file in the Caches downloads folder", inside, true},
        {"a link in a downloads folder to a file outside",
         SandboxPaths::dataCacheFilePath(QStringLiteral("downloads/JIGFREE/b/out.bmp")), true},
        {"a link outside to a file in a downloads folder",
         SandboxPaths::dataFilePath(QStringLiteral("photos/into.bmp")), true},
        {"a file under a folder link in a downloads folder that leads outside",
         SandboxPaths::dataFilePath(QStringLiteral("downloads/JIGTEMP/folder/outside.bmp")), true},
        {"a file under a folder link outside that leads into a downloads folder",
         SandboxPaths::dataFilePath(QStringLiteral("packs/in.bmp")), true},
        {"a path that climbs out of a downloads folder",
         SandboxPaths::dataCacheFilePath(
             QStringLiteral("downloads/../../../Documents/photos/outside.bmp")),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SandboxPaths::isDownloadedFile(c.path), c.downloaded) << c.what;
        EXPECT_EQ(loadImageFromDocWithFullPath(c.path).isNull(), c.downloaded) << c.what;
    }
}

}  // namespace
