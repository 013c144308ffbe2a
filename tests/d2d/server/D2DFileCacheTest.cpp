/*
 * Checks how D2DFileCache maps request paths onto files under a document root and how it keeps
 * file contents. Each test gets a fresh cache and a fixture built in a temporary directory. The
 * fixture holds root/inner/file.txt, a link root/next leading to root/inner, and an outside folder
 * with its own file.txt. The tests expect resolveInsideRoot to return the resolved path under the
 * root, or nullopt for a path that escapes the root or is missing. They expect contents to return
 * a file's bytes, counted in keptBytes only from the second read on.
 */
#include "d2d/server/D2DFileCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// A document root with a folder and a link into it, and a folder outside the root.
class D2DFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The temporary path may itself pass through links; the canonical form makes the expected
        // paths equal the resolved ones the cache returns.
        const QString base = QDir(m_dir.path()).canonicalPath();
        root = base + QStringLiteral("/root");
        outside = base + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/inner")));
        ASSERT_TRUE(QDir().mkpath(outside));
        writeFile(root + QStringLiteral("/inner/file.txt"), "inside");
        writeFile(outside + QStringLiteral("/file.txt"), "outside");
        // The link makes "/next/file.txt" reach root/inner/file.txt only by following it.
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/inner"), root + QStringLiteral("/next")));
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An ASSERT in this void helper returns from the helper alone, but the fatal failure is
        // still recorded for the test.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString root;
    QString outside;
    D2DFileCache cache;

private:
    QTemporaryDir m_dir;
};

TEST_F(D2DFileCacheTest, ResolvesInsideTheRootOnly) {
    EXPECT_EQ(cache.resolveInsideRoot(root, "/next/file.txt"),
              root + QStringLiteral("/inner/file.txt"));
    // Asking twice checks that a remembered answer is the same as the first one.
    EXPECT_EQ(cache.resolveInsideRoot(root, "/next/file.txt"),
              root + QStringLiteral("/inner/file.txt"));
    // The file exists, but "/.." climbs above the root, so it must be refused.
    EXPECT_EQ(cache.resolveInsideRoot(root, "/../outside/file.txt"), std::nullopt);
    EXPECT_EQ(cache.resolveInsideRoot(root, "/missing.txt"), std::nullopt);
}

// A link turned to lead outside is no longer followed once the remembered way has lapsed.
TEST_F(D2DFileCacheTest, ALinkTurnedOutwardsIsNoticed) {
    ASSERT_TRUE(cache.resolveInsideRoot(root, "/next/file.txt").has_value());
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/next")));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/next")));
    // qWaitFor polls for up to 10 s, so the cache may go on answering with the old resolution for
    // a while.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !cache.resolveInsideRoot(root, "/next/file.txt").has_value(); }, 10000));
}

// A file missing at first is found as soon as it is there.
TEST_F(D2DFileCacheTest, AFileThatAppearsIsFoundAtOnce) {
    // The miss must not be remembered: the next call, right after the write, must find the file.
    ASSERT_FALSE(cache.resolveInsideRoot(root, "/new.txt").has_value());
    writeFile(root + QStringLiteral("/new.txt"), "new");
    EXPECT_EQ(cache.resolveInsideRoot(root, "/new.txt"), root + QStringLiteral("/new.txt"));
}

// A file is kept from its second read on: a browser's first visit leaves nothing behind.
TEST_F(D2DFileCacheTest, KeepsAFileFromItsSecondReadOn) {
    const QString path = root + QStringLiteral("/inner/file.txt");
    EXPECT_EQ(cache.contents(path), QByteArray("inside"));
    EXPECT_EQ(cache.keptBytes(), 0);
    EXPECT_EQ(cache.contents(path), QByteArray("inside"));
    // 6 is the size of "inside"; the third read must not count it again.
    EXPECT_EQ(cache.keptBytes(), 6);
    EXPECT_EQ(cache.contents(path), QByteArray("inside"));
    EXPECT_EQ(cache.keptBytes(), 6);
    EXPECT_EQ(cache.contents(root + QStringLiteral("/missing.txt")), std::nullopt);
}

TEST_F(D2DFileCacheTest, ChangedFileIsReadAgain) {
    const QString path = root + QStringLiteral("/inner/file.txt");
    EXPECT_EQ(cache.contents(path), QByteArray("inside"));
    EXPECT_EQ(cache.contents(path), QByteArray("inside"));
    ASSERT_EQ(cache.keptBytes(), 6);
    // The new bytes are written to another name and renamed over the path, so a new file takes its
    // place. "again!" is also 6 bytes, so the size alone cannot show the change.
    writeFile(path + QStringLiteral(".new"), "again!");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".new"), path));
    EXPECT_EQ(cache.contents(path), QByteArray("again!"));
}

}  // namespace
