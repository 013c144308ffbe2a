/*
 * Tests the pack unpacker, which writes a ZIP's folders and files into a target folder, and checks
 * which archives it must refuse. The first two tests unpack valid archives from memory and from a
 * file and check the contents, byte and file counts, overwriting and owner-only permissions. Each
 * hostile archive is built in memory by the fixture helpers and run through one parameterised
 * test. That test lists the whole sandbox before and after the call, so a file written outside the
 * target, or a symbolic link left inside it, shows up as a difference. A last test calls the
 * entry-name filter directly.
 */
#include "download/install/RpkZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ResourceFixtures.h"

using rpkfixtures::ZipEntry;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file never equals non-empty
// expected content.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files and folders under `root` (relative), links included.
QStringList contents(const QString& root) {
    QStringList found;
    // System and Hidden make links, including dangling ones, and dot-files appear in the listing;
    // NoDotAndDotDot keeps the . and .. entries out.
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(QDir(root).relativeFilePath(it.next()));
    }
    // Sorting lets two listings be compared with plain equality, whatever order the iterator
    // walked in.
    found.sort();
    return found;
}

class RpkZipExtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.isValid());
        // The target sits four levels deep, so a climbing name still lands inside the sandbox
        // where the listing sees it: from pack, "../../escape.png" resolves to a/b/c/escape.png
        // and "a/../../../../escape.png" to the sandbox root.
        ASSERT_TRUE(QDir(sandbox.path()).mkpath(QStringLiteral("a/b/c/d/pack")));
        target = sandbox.filePath(QStringLiteral("a/b/c/d/pack"));
    }
    QTemporaryDir sandbox;
    QString target;
};

TEST_F(RpkZipExtractorTest, UnpacksFoldersAndFilesOwnerOnlyAndOverwrites) {
    const QByteArray picture = rpkfixtures::picturePng(QStringLiteral("1"), Qt::red);
    // Leaves an empty full.png behind so the unpack has to overwrite an existing file.
    ASSERT_TRUE(QFile(target + QStringLiteral("/full.png")).open(QIODevice::WriteOnly));
    // Both methods unpack into the same target, so the second pass also overwrites everything the
    // first one wrote.
    for (const auto method : {rpkfixtures::ZipMethod::Stored, rpkfixtures::ZipMethod::Deflated}) {
        const QByteArray zip =
            rpkfixtures::zipArchive({{QStringLiteral("icons/"), {}},
                                     {QStringLiteral("icons/small.png"), picture},
                                     {QStringLiteral("full.png"), picture + picture},
                                     {QStringLiteral("deep/er/empty.txt"), {}}},
                                    method);
        const RpkZipExtractor::Result result = RpkZipExtractor::unpackData(zip, target);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // Only file entries count: small.png, full.png and empty.txt make three, and the bare
        // "icons/" folder entry does not. Bytes are 1 + 2 + 0 pictures, hence 3 * picture.size().
        EXPECT_EQ(result.files, 3);
        EXPECT_EQ(result.bytes, 3 * picture.size());
        EXPECT_EQ(readFile(target + QStringLiteral("/icons/small.png")), picture);
        EXPECT_EQ(readFile(target + QStringLiteral("/full.png")), picture + picture);
        // No entry names "deep/" or "deep/er/", so the parent folders must be created implicitly.
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/deep/er/empty.txt")));
        // Any group or other bit set would mean someone besides the owner can read, write or enter
        // the entry.
        constexpr QFileDevice::Permissions kOthers =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/icons/small.png")).permissions() &
                     kOthers);
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/icons")).permissions() & kOthers);
    }
}

TEST_F(RpkZipExtractorTest, FromAFileAsFromMemory) {
    const QByteArray zip =
        rpkfixtures::zipArchive({{QStringLiteral("a.png"), QByteArray(1000, 'a')}});
    const QString path = sandbox.filePath(QStringLiteral("pack.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip);
    file.close();
    EXPECT_TRUE(RpkZipExtractor::unpackFile(path, target).ok);
    EXPECT_EQ(readFile(target + QStringLiteral("/a.png")), QByteArray(1000, 'a'));
    EXPECT_FALSE(RpkZipExtractor::unpackFile(path + QStringLiteral(".missing"), target).ok);
}

// The archive is built lazily by make when the test runs. The limits default-initialise, and only
// the cases that test a limit override them.
struct HostilePack {
    const char* name;
    std::function<QByteArray()> make;
    RpkZipExtractor::Limits limits{};
};

class RpkZipExtractorHostileTest : public RpkZipExtractorTest,
                                   public ::testing::WithParamInterface<HostilePack> {};

TEST_P(RpkZipExtractorHostileTest, IsRefusedBeforeAnythingLeavesTheFolder) {
    const QStringList before = contents(sandbox.path());
    const RpkZipExtractor::Result result =
        RpkZipExtractor::unpackData(GetParam().make(), target, GetParam().limits);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // Whatever came out stayed inside the target; outside it nothing changed.
    QStringList after = contents(sandbox.path());
    // Drops everything below the target but keeps the target folder itself, which already existed
    // before, so only changes outside the target remain to compare.
    after.removeIf([](const QString& p) { return p.startsWith(QLatin1String("a/b/c/d/pack/")); });
    EXPECT_EQ(after, before);
    // Entries may remain inside the target, but none of them may be a link.
    for (const QString& entry : contents(target)) {
        EXPECT_FALSE(QFileInfo(target + QLatin1Char('/') + entry).isSymLink())
            << entry.toStdString();
    }
}

// Shared payload for the cases where content size does not matter.
const QByteArray kSome(4096, 's');

INSTANTIATE_TEST_SUITE_P(
    Packs, RpkZipExtractorHostileTest,
    ::testing::Values(
        HostilePack{"ClimbsOut",
                    [] {
                        // The first entry is valid, yet the archive as a whole must still be
                        // refused once the climbing second name is reached.
                        return rpkfixtures::zipArchive(
                            {{QStringLiteral("ok.png"), kSome},
                             {QStringLiteral("../../escape.png"), kSome}});
                    }},
        HostilePack{"ClimbsOutInTheMiddle",
                    [] {
                        return rpkfixtures::zipArchive(
                            {{QStringLiteral("a/../../../../escape.png"), kSome}});
                    }},
        HostilePack{
            "AbsoluteName",
            [] {
                return rpkfixtures::zipArchive({{QStringLiteral("/tmp/escape.png"), kSome}});
            }},
        HostilePack{
            "Backslashes",
            [] {
                // Backslashes count as separators here, so this is a climb on any system that
                // treats them as such.
                return rpkfixtures::zipArchive({{QStringLiteral("..\\..\\escape.png"), kSome}});
            }},
        HostilePack{"SymbolicLink",
                    [] {
                        // The third field marks "link" as a symbolic link pointing at /etc, and
                        // the next entry would be written through it.
                        return rpkfixtures::zipArchive(
                            {{QStringLiteral("link"), QByteArray("/etc"), true},
                             {QStringLiteral("link/passwd"), kSome}});
                    }},
        HostilePack{"TooManyEntries",
                    [] {
                        QList<ZipEntry> entries;
                        // Thirty entries exceed the maxEntries of 20, while their 30 bytes are far
                        // below the 1 MiB byte limit, so only the count can refuse them.
                        for (int i = 0; i < 30; ++i) {
                            entries.append({QStringLiteral("f%1").arg(i), QByteArray("x")});
                        }
                        return rpkfixtures::zipArchive(entries);
                    },
                    {.maxTotalBytes = 1 << 20, .maxEntries = 20}},
        HostilePack{"DeclaredTooLarge",
                    [] {
                        // Each entry fits on its own, but 2 × 614400 = 1228800 bytes exceeds 1 <<
                        // 20 = 1048576.
                        return rpkfixtures::zipArchive(
                            {{QStringLiteral("a"), QByteArray(600 * 1024, 0)},
                             {QStringLiteral("b"), QByteArray(600 * 1024, 0)}});
                    },
                    {.maxTotalBytes = 1 << 20, .maxEntries = 10}},
        // A bomb that hides its size: small declared sizes, megabytes of zeros behind them.
        HostilePack{"LiesAboutItsSize",
                    [] {
                        // The declared size is rewritten to 100 while 8 MiB actually inflate, so
                        // the byte limit can only be enforced while decompressing.
                        return rpkfixtures::withDeclaredSize(
                            rpkfixtures::zipArchive(
                                {{QStringLiteral("bomb"), QByteArray(8 * 1024 * 1024, 0)}}),
                            100);
                    }},
        HostilePack{"Truncated",
                    [] {
                        const QByteArray zip = rpkfixtures::zipArchive(
                            {{QStringLiteral("a.png"), rpkfixtures::detailedPng(1, 20000)}});
                        // Cutting 30 bytes removes the whole end-of-central-directory record,
                        // which is at least 22 bytes long, and part of the central directory
                        // before it.
                        return zip.left(zip.size() - 30);
                    }},
        HostilePack{"DamagedData",
                    [] {
                        QByteArray zip = rpkfixtures::zipArchive(
                            {{QStringLiteral("a.png"), rpkfixtures::detailedPng(2, 20000)}});
                        // Flips bits at byte 200, inside the 20000-byte entry and past its local
                        // header, so the archive still parses but its data no longer decodes or
                        // matches.
                        zip[200] = char(zip[200] ^ 0x5a);
                        return zip;
                    }},
        HostilePack{"NotAZip", [] { return QByteArray("PK\x03\x04 not really"); }},
        HostilePack{"Empty", [] { return QByteArray(); }}),
    [](const ::testing::TestParamInfo<HostilePack>& info) { return std::string(info.param.name); });

// Only whole "." or ".." components are refused, so "x..y.png" and ".hidden" pass. Empty
// components ("a//b", leading "/"), backslashes, control characters such as a tab, and empty names
// all fail.
TEST(RpkZipExtractorNameTest, OnlyPlainRelativeNamesPass) {
    for (const char* good : {"a.png", "a/b.png", "folder/", "a/b/c/", "x..y.png", ".hidden"}) {
        EXPECT_TRUE(RpkZipExtractor::isSafeEntryName(QString::fromLatin1(good))) << good;
    }
    for (const char* bad : {"", "/", "/a", "../a", "a/../b", "a/..", "..", "a\\b", "a//b", "./a",
                            "a/./b", "a\tb", "//server/share"}) {
        EXPECT_FALSE(RpkZipExtractor::isSafeEntryName(QString::fromLatin1(bad))) << bad;
    }
}

}  // namespace
