// The device link's folders and file operations: folders are made on demand under
// Documents/D2D_Files (the root owner-only), moves and copies never replace what is there, and a
// folder copy stops at the first entry that fails.
#include "d2d/store/D2DFileService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

// Every helper works on paths below the platform home, so a test only names relative paths.
class D2DFileServiceTest : public testsupport::PlatformTest {
protected:
    QString path(const QString& relative) const { return home() + QLatin1Char('/') + relative; }
    void write(const QString& relative, const QByteArray& bytes) const {
        // The file's parent folders are made first, so a nested relative path such as
        // "f/sub/two.txt" can be written directly.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        // A missing file reads as "<missing>" rather than as empty bytes, so it never passes for
        // an empty file or for any content a test expects.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    D2DFileService files;
};

TEST_F(D2DFileServiceTest, FoldersAreNamedUnderDocumentsAndMadeWhenAskedFor) {
    const QString documents = platform::Sandbox::documentsPath();
    const QString root = documents + QStringLiteral("/D2D_Files");
    // The root must not exist yet, so the checks below show that asking for a path is what creates
    // the folder.
    ASSERT_FALSE(QFileInfo::exists(root));
    // The cache first, on a fresh installation: it makes the root too.
    EXPECT_EQ(D2DFileService::cachePath(), root + QStringLiteral("/cache"));
    // Asking only for the cache path has made both the root and the cache folder.
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/cache")).isDir());
    EXPECT_EQ(D2DFileService::rootPath(), root);
    // Masking the group and other bits must leave nothing, so only the owner has access to the
    // root.
    EXPECT_EQ(
        QFileInfo(root).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
        QFile::Permissions());
    // WebRoot is also made as soon as its path is asked for.
    EXPECT_EQ(D2DFileService::webrootPath(), root + QStringLiteral("/WebRoot"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/WebRoot")).isDir());
    // The documents path is the sandbox's Documents folder itself, not a folder under D2D_Files.
    EXPECT_EQ(D2DFileService::documentPath(), documents);
}

TEST_F(D2DFileServiceTest, FileSizeIsTheBytesOrZeroWhenUnreadable) {
    write(QStringLiteral("a.bin"), QByteArray(12345, 'x'));
    write(QStringLiteral("empty.bin"), {});
    // The size is unsigned, so each expected value carries a u suffix.
    EXPECT_EQ(D2DFileService::filesize(path(QStringLiteral("a.bin"))), 12345u);
    EXPECT_EQ(D2DFileService::filesize(path(QStringLiteral("empty.bin"))), 0u);
    // A missing file reports 0, the same as an empty one, so the size alone cannot tell the two
    // apart.
    EXPECT_EQ(D2DFileService::filesize(path(QStringLiteral("none.bin"))), 0u);
}

TEST_F(D2DFileServiceTest, DeleteRemovesFilesAndFoldersWithTheirContents) {
    write(QStringLiteral("f/one.txt"), "1");
    write(QStringLiteral("f/sub/two.txt"), "2");
    write(QStringLiteral("single.txt"), "s");
    EXPECT_TRUE(files.fileExisted(path(QStringLiteral("f"))));
    // Deleting a folder also removes the file and the subfolder below it.
    EXPECT_TRUE(files.deleteFile(path(QStringLiteral("f"))));
    EXPECT_FALSE(files.fileExisted(path(QStringLiteral("f"))));
    EXPECT_TRUE(files.deleteFile(path(QStringLiteral("single.txt"))));
    EXPECT_FALSE(files.fileExisted(path(QStringLiteral("single.txt"))));
    LogCapture log;
    // Deleting a path that is already gone fails and logs a line containing "Error: ".
    EXPECT_FALSE(files.deleteFile(path(QStringLiteral("single.txt"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Error: ")));
}

// Move and copy, each with a free destination and with one already there (nothing replaced).
TEST_F(D2DFileServiceTest, MoveAndCopyNeverReplaceWhatIsThere) {
    write(QStringLiteral("src.txt"), "source");
    write(QStringLiteral("taken.txt"), "kept");
    LogCapture log;
    // A copy onto an existing file fails, and so does a move onto it.
    EXPECT_FALSE(
        files.copyFileToFile(path(QStringLiteral("src.txt")), path(QStringLiteral("taken.txt"))));
    EXPECT_FALSE(
        files.moveFileToFile(path(QStringLiteral("src.txt")), path(QStringLiteral("taken.txt"))));
    // Neither failed call changed either file.
    EXPECT_EQ(read(QStringLiteral("taken.txt")), "kept");
    EXPECT_EQ(read(QStringLiteral("src.txt")), "source");
    EXPECT_TRUE(log.contains(QStringLiteral("Error: ")));

    // A copy to a free name leaves the source where it is.
    EXPECT_TRUE(
        files.copyFileToFile(path(QStringLiteral("src.txt")), path(QStringLiteral("copy.txt"))));
    EXPECT_EQ(read(QStringLiteral("copy.txt")), "source");
    EXPECT_EQ(read(QStringLiteral("src.txt")), "source");
    // A move to a free name takes the source away.
    EXPECT_TRUE(
        files.moveFileToFile(path(QStringLiteral("src.txt")), path(QStringLiteral("moved.txt"))));
    EXPECT_EQ(read(QStringLiteral("moved.txt")), "source");
    EXPECT_FALSE(files.fileExisted(path(QStringLiteral("src.txt"))));
    // A missing source moves and copies nothing.
    EXPECT_FALSE(
        files.moveFileToFile(path(QStringLiteral("src.txt")), path(QStringLiteral("other.txt"))));
    EXPECT_FALSE(
        files.copyFileToFile(path(QStringLiteral("src.txt")), path(QStringLiteral("other.txt"))));
    EXPECT_FALSE(files.fileExisted(path(QStringLiteral("other.txt"))));
}

TEST_F(D2DFileServiceTest, CreateDirectoryMakesMissingParents) {
    // All three missing levels are made in one call.
    EXPECT_TRUE(files.createDirectory(path(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/b/c"))).isDir());
    // Asking for a folder that already exists counts as success.
    EXPECT_TRUE(files.createDirectory(path(QStringLiteral("a/b/c"))));  // already there
    write(QStringLiteral("blocker"), "x");
    // A plain file where a parent folder should be makes the call fail.
    EXPECT_FALSE(files.createDirectory(path(QStringLiteral("blocker/d"))));
}

// The copy is recursive: the subfolder b and the file inside it arrive as well.
TEST_F(D2DFileServiceTest, CopyingAFolderCopiesEveryEntryInListingOrder) {
    write(QStringLiteral("from/a.txt"), "a");
    write(QStringLiteral("from/b/inner.txt"), "inner");
    write(QStringLiteral("from/c.txt"), "c");
    // The destination folder has to exist before its contents are copied into it.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("to"))));
    EXPECT_TRUE(files.copyContentsOfDirectoryToFolder(path(QStringLiteral("from")),
                                                      path(QStringLiteral("to"))));
    EXPECT_EQ(read(QStringLiteral("to/a.txt")), "a");
    EXPECT_EQ(read(QStringLiteral("to/b/inner.txt")), "inner");
    EXPECT_EQ(read(QStringLiteral("to/c.txt")), "c");
}

// An entry of the same name in the destination stops the copy there: the entries listed after it
// are not copied, the ones before it are.
TEST_F(D2DFileServiceTest, ACopyStopsAtTheFirstEntryThatIsAlreadyThere) {
    write(QStringLiteral("from/a.txt"), "a");
    write(QStringLiteral("from/b.txt"), "new b");
    write(QStringLiteral("from/c.txt"), "c");
    // The listing is expected as a.txt, b.txt, c.txt. a.txt is copied, b.txt fails because a file
    // of that name is already there, and c.txt is never reached.
    write(QStringLiteral("to/b.txt"), "old b");
    EXPECT_FALSE(files.copyContentsOfDirectoryToFolder(path(QStringLiteral("from")),
                                                       path(QStringLiteral("to"))));
    EXPECT_EQ(read(QStringLiteral("to/a.txt")), "a");
    // The existing b.txt keeps its old content.
    EXPECT_EQ(read(QStringLiteral("to/b.txt")), "old b");
    EXPECT_FALSE(files.fileExisted(path(QStringLiteral("to/c.txt"))));
}

TEST_F(D2DFileServiceTest, AnEmptyOrMissingSourceFolderIsAFailedCopy) {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("empty"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("to"))));
    // An empty source folder counts as a failed copy, even though nothing went wrong while
    // copying.
    EXPECT_FALSE(files.copyContentsOfDirectoryToFolder(path(QStringLiteral("empty")),
                                                       path(QStringLiteral("to"))));
    LogCapture log;
    EXPECT_FALSE(files.copyContentsOfDirectoryToFolder(path(QStringLiteral("missing")),
                                                       path(QStringLiteral("to"))));
    // A missing source logs a line prefixed with "D2DFileService Error: ".
    EXPECT_TRUE(log.contains(QStringLiteral("D2DFileService Error: ")));
    // Neither failed copy placed anything in the destination.
    EXPECT_TRUE(QDir(path(QStringLiteral("to"))).isEmpty());
}

}  // namespace
