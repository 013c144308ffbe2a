/*
 * Checks the public file manager's paths and operations. It covers where the documents and library
 * roots lie, and that create, copy, move and delete answer with a bool and log one "Error: " line
 * per failure. It also checks that deleting a link removes only the link, and that removal inside
 * a folder refuses any path that leaves the folder, passes through a link or names the folder
 * itself. Each test works under the fixture's home() with a LogCapture that collects what the
 * manager logs.
 */
#include "shell/storage/PublicFileManager.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

class PublicFileManagerTest : public testsupport::PlatformTest {
protected:
    // Makes the parent folders first, then writes one byte, so the file exists with content; an
    // ASSERT failing here returns only from this helper, and the test goes on.
    static void touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A fresh manager and log for each test, so the line counts below see only that test's calls.
    PublicFileManager manager;
    LogCapture log;
};

TEST_F(PublicFileManagerTest, RootPathIsLibraryUnderDocumentsAndIsCreated) {
    EXPECT_EQ(PublicFileManager::documentPath(), platform::Sandbox::documentsPath());
    const QString root = PublicFileManager::rootPath();
    EXPECT_EQ(root, platform::Sandbox::documentsPath() + "/library");
    // rootPath() does not only name the folder: it is expected to have made it.
    EXPECT_TRUE(QFileInfo(root).isDir());
}

TEST_F(PublicFileManagerTest, OperationsAnswerAndLogTheirErrors) {
    const QString dir = home() + "/d";
    ASSERT_TRUE(manager.createDirectory(dir + "/a/b"));
    // Making a directory that already exists counts as success and logs nothing, which the count
    // of three log lines below relies on.
    EXPECT_TRUE(manager.createDirectory(dir + "/a/b"));  // already there
    touch(dir + "/a/b/f.txt");

    EXPECT_TRUE(manager.copyFileToFile(dir + "/a/b/f.txt", dir + "/g.txt"));
    EXPECT_FALSE(manager.copyFileToFile(dir + "/a/b/f.txt", dir + "/g.txt"));  // target exists
    EXPECT_TRUE(manager.moveFileToFile(dir + "/g.txt", dir + "/h.txt"));
    EXPECT_FALSE(QFile::exists(dir + "/g.txt"));
    EXPECT_FALSE(manager.moveFileToFile(dir + "/g.txt", dir + "/i.txt"));  // source gone

    EXPECT_TRUE(manager.deleteFile(dir + "/a"));  // a folder with contents
    EXPECT_FALSE(QFileInfo::exists(dir + "/a"));
    EXPECT_FALSE(manager.deleteFile(dir + "/a"));
    // Only the three refused calls log: a copy onto an existing target, a move of a source already
    // moved away, and a delete of a folder already gone.
    EXPECT_EQ(log.lines().size(), 3);
    for (const QString& line : log.lines()) {
        EXPECT_TRUE(line.startsWith("Error: ")) << line.toStdString();
    }
}

TEST_F(PublicFileManagerTest, DeletingALinkLeavesItsTargetAlone) {
    touch(home() + "/outside/keep.txt");
    // The link points at a folder holding a file, so a delete that followed the link would take
    // keep.txt with it.
    ASSERT_TRUE(QFile::link(home() + "/outside", home() + "/link"));
    EXPECT_TRUE(manager.deleteFile(home() + "/link"));
    EXPECT_TRUE(QFile::exists(home() + "/outside/keep.txt"));
}

TEST_F(PublicFileManagerTest, RemovalStaysInsideTheFolder) {
    const QString library = PublicFileManager::rootPath();
    touch(library + "/2011-05-03/P00000001/modify.jpg");
    touch(platform::Sandbox::documentsPath() + "/db.sqlite");
    touch(home() + "/outside/keep.txt");
    // A link inside the library that leads outside it; two of the refused cases go through it.
    ASSERT_TRUE(QFile::link(home() + "/outside", library + "/escape"));

    // Each path here either climbs out, goes through a link, names the folder itself or a link,
    // exists nowhere, or only shares the library's text prefix ("library2/x"), and every one must
    // be refused.
    const struct {
        const char* name;
        QString path;
    } refused[] = {
        {"dot-dot escape", library + "/2011-05-03/../../db.sqlite"},
        {"through a link", library + "/escape/keep.txt"},
        {"the link itself", library + "/escape"},
        {"the folder itself", library + "/."},
        {"a sibling sharing the prefix", library + "2/x"},
        {"missing", library + "/nothing"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(manager.removeItemInsideFolder(c.path, library));
    }
    // After the refusals the file beside the library, the link's outside target and the library
    // itself must all remain.
    EXPECT_TRUE(QFile::exists(platform::Sandbox::documentsPath() + "/db.sqlite"));
    EXPECT_TRUE(QFile::exists(home() + "/outside/keep.txt"));
    EXPECT_TRUE(QFileInfo(library).isDir());
    EXPECT_TRUE(log.contains("refused to remove"));

    // A "/./" inside the path still resolves inside the library, so this removal is allowed; only
    // the named folder goes, and its parent stays.
    EXPECT_TRUE(manager.removeItemInsideFolder(library + "/2011-05-03/./P00000001", library));
    EXPECT_FALSE(QFileInfo::exists(library + "/2011-05-03/P00000001"));
    EXPECT_TRUE(QFileInfo(library + "/2011-05-03").isDir());
}

}  // namespace
