/*
 * Tests the download helpers against a fresh sandbox per test: path building under the documents
 * and caches folders, the on-disk index of downloaded items, writes of downloaded data, and
 * pictures read from the package. The index is reached only through static calls:
 * saveDownloadedItem and removeResourceByResId rewrite the file, while getDownloadedImageList and
 * getResourceListByType read it back. The tests check that a failed write leaves the in-memory
 * list alone, that the file is created only on a successful save, and that paths leaving the
 * downloads folder are refused.
 */
#include "download/face/RpkDownloadUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "download/face/RpkDownloadSetting.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "download/store/RpkIndexArchive.h"
#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using RpkDownloadUtilTest = testsupport::PlatformTest;

DownloadItemDO item(const QString& id, const QString& type) {
    DownloadItemDO downloaded;
    downloaded.setResId(id);
    downloaded.setRestype(type);
    downloaded.setFiletype(QStringLiteral("PNG"));
    downloaded.setDlUrl(QStringLiteral("http://127.0.0.1/%1.png").arg(id));
    downloaded.setPath(QStringLiteral("/downloads/%1/%2.png").arg(type, id));
    return downloaded;
}

// Collects the resIds in list order, so the tests can compare both order and duplicates.
QStringList ids(const RpkDownloadUtil::ResourceList& entries) {
    QStringList found;
    for (const auto& entry : entries) {
        found.append(entry->resId());
    }
    return found;
}

TEST_F(RpkDownloadUtilTest, DataFilePathIsUnderDocumentsAndCreatesNothing) {
    const QString documents = platform::Sandbox::documentsPath();
    EXPECT_EQ(RpkDownloadUtil::dataFilePath(QStringLiteral("D2D_Files")),
              documents + QStringLiteral("/D2D_Files"));
    EXPECT_EQ(RpkDownloadUtil::dataFilePath(QStringLiteral("packs/a.zip")),
              documents + QStringLiteral("/packs/a.zip"));
    EXPECT_FALSE(QDir(documents).exists(QStringLiteral("D2D_Files")));
}

// A leading slash is optional and never means the filesystem root: "/downloads/WIG/a.png" and
// "downloads/WIG/a.png" both resolve under the caches folder.
TEST_F(RpkDownloadUtilTest, LeadingSlashStaysInsideTheFolder) {
    const QString caches = platform::Sandbox::cachesPath();
    EXPECT_EQ(RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/WIG/a.png")),
              caches + QStringLiteral("/downloads/WIG/a.png"));
    EXPECT_EQ(RpkDownloadUtil::dataCacheFilePath(QStringLiteral("downloads/WIG/a.png")),
              RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/WIG/a.png")));
    EXPECT_EQ(RpkDownloadUtil::dataFilePath(QStringLiteral("/downloads/WIG")),
              platform::Sandbox::documentsPath() + QStringLiteral("/downloads/WIG"));
}

// With no index file, a lookup is empty and a removal reports false, and neither call creates the
// file.
TEST_F(RpkDownloadUtilTest, WithoutAnIndexFileEveryTypeIsEmptyAndNoFileIsMade) {
    EXPECT_TRUE(RpkDownloadUtil::getResourceListByType(QStringLiteral("WIG")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(RpkDownloadUtil::indexFilePath()));
    EXPECT_FALSE(RpkDownloadUtil::removeResourceByResId(QStringLiteral("nothing")));
    EXPECT_FALSE(QFileInfo::exists(RpkDownloadUtil::indexFilePath()));
}

// Saving a, b, a keeps both "a" entries, so the WIG list holds two items; type matching is
// case-sensitive, since "wig" finds nothing.
TEST_F(RpkDownloadUtilTest, EntriesAreFilteredExactlyAndDuplicatesRemovedOneAtATime) {
    ASSERT_TRUE(
        RpkDownloadUtil::saveDownloadedItem(item(QStringLiteral("a"), QStringLiteral("WIG"))));
    ASSERT_TRUE(
        RpkDownloadUtil::saveDownloadedItem(item(QStringLiteral("b"), QStringLiteral("BLUSH"))));
    ASSERT_TRUE(
        RpkDownloadUtil::saveDownloadedItem(item(QStringLiteral("a"), QStringLiteral("WIG"))));
    EXPECT_TRUE(QFileInfo::exists(RpkDownloadUtil::indexFilePath()));
    // The index file must not be readable by group or others.
    EXPECT_FALSE(QFileInfo(RpkDownloadUtil::indexFilePath()).permissions() &
                 (QFileDevice::ReadOther | QFileDevice::ReadGroup));

    const RpkDownloadUtil::ResourceList wigs =
        RpkDownloadUtil::getResourceListByType(QStringLiteral("WIG"));
    EXPECT_EQ(ids(wigs), (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    EXPECT_TRUE(RpkDownloadUtil::getResourceListByType(QStringLiteral("wig")).isEmpty());

    // The consumer's list stays valid while entries go.
    EXPECT_TRUE(RpkDownloadUtil::removeResourceByResId(QStringLiteral("a")));
    // Removing "a" drops only its first entry (b, a remain), and the list taken before the removal
    // still holds both shared entries.
    EXPECT_EQ(wigs.size(), 2);
    EXPECT_EQ(ids(*RpkDownloadUtil::getDownloadedImageList()),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // The entry left in the index is the same object the earlier list holds, not a copy.
    EXPECT_EQ(RpkDownloadUtil::getDownloadedImageList()->at(1), wigs.at(1));

    // Decodes the raw file, using an empty array when it cannot be opened, to prove the removal
    // reached disk as well as memory.
    const auto onDisk = RpkIndexArchive::decode([] {
        QFile file(RpkDownloadUtil::indexFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(ids(*onDisk), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(RpkDownloadUtilTest, FailedIndexWriteIsReportedAndChangesNothing) {
    ASSERT_TRUE(
        RpkDownloadUtil::saveDownloadedItem(item(QStringLiteral("a"), QStringLiteral("WIG"))));
    const auto index = RpkDownloadUtil::getDownloadedImageList();
    // The index file's place is taken by a folder, so it cannot be replaced.
    ASSERT_TRUE(QFile::remove(RpkDownloadUtil::indexFilePath()));
    ASSERT_TRUE(QDir().mkpath(RpkDownloadUtil::indexFilePath() + QStringLiteral("/x")));
    LogCapture log;
    EXPECT_FALSE(
        RpkDownloadUtil::saveDownloadedItem(item(QStringLiteral("b"), QStringLiteral("WIG"))));
    EXPECT_FALSE(RpkDownloadUtil::removeResourceByResId(QStringLiteral("a")));
    EXPECT_EQ(ids(*index), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(log.contains(QStringLiteral("Error:")));
}

// A path with ".." that leaves the downloads folder is rejected before any index file is written.
TEST_F(RpkDownloadUtilTest, ItemsWithoutAResourcePathAreNotRecorded) {
    DownloadItemDO escaping = item(QStringLiteral("a"), QStringLiteral("WIG"));
    escaping.setPath(QStringLiteral("/downloads/../Documents/db.sqlite"));
    LogCapture log;
    EXPECT_FALSE(RpkDownloadUtil::saveDownloadedItem(escaping));
    EXPECT_TRUE(RpkDownloadUtil::getDownloadedImageList()->isEmpty());
    EXPECT_FALSE(QFileInfo::exists(RpkDownloadUtil::indexFilePath()));
}

TEST_F(RpkDownloadUtilTest, DamagedIndexFileReadsAsEmpty) {
    // The documents folder may not exist yet, since computing paths creates nothing, so it is made
    // before the file is planted.
    ASSERT_TRUE(QDir().mkpath(platform::Sandbox::documentsPath()));
    QFile file(RpkDownloadUtil::indexFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bplist00 this is not an archive");
    file.close();
    LogCapture log;
    // Bytes that do not decode as an index read as an empty list, and the log mentions "damaged".
    EXPECT_TRUE(RpkDownloadUtil::getDownloadedImageList()->isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("damaged")));
}

TEST_F(RpkDownloadUtilTest, DataIsWrittenOnlyBeneathTheDownloadsFolder) {
    LogCapture log;
    const QString caches = platform::Sandbox::cachesPath();
    EXPECT_TRUE(RpkDownloadUtil::saveDataIntoFileAtPath("png", QStringLiteral("a.png"),
                                                        QStringLiteral("/downloads/WIG")));
    EXPECT_TRUE(QFileInfo::exists(caches + QStringLiteral("/downloads/WIG/a.png")));
    // The type folder created for the write is neither readable nor searchable by others.
    EXPECT_FALSE(QFileInfo(caches + QStringLiteral("/downloads/WIG")).permissions() &
                 (QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString outside = home() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    // A planted link in place of a type folder does not lead the write out.
    ASSERT_TRUE(QFile::link(outside, caches + QStringLiteral("/downloads/BLUSH")));
    // In order, each write is refused for a linked type folder, ".." in the file name, ".." in the
    // folder, a folder outside /downloads, a hidden file name, and a file name that holds a
    // subfolder.
    const struct {
        const char* file;
        const char* folder;
    } refused[] = {{"a.png", "/downloads/BLUSH"},  {"../a.png", "/downloads/WIG"},
                   {"a.png", "/downloads/../WIG"}, {"a.png", "/elsewhere"},
                   {".a.png", "/downloads/WIG"},   {"a/b.png", "/downloads/WIG"}};
    for (const auto& target : refused) {
        EXPECT_FALSE(RpkDownloadUtil::saveDataIntoFileAtPath(
            "png", QString::fromLatin1(target.file), QString::fromLatin1(target.folder)))
            << target.folder << " " << target.file;
    }
    // Nothing reached the linked folder or the caches root.
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(caches + QStringLiteral("/a.png")));
}

TEST_F(RpkDownloadUtilTest, SharedSettingReadsTheIndexOfTheCurrentSandbox) {
    ASSERT_TRUE(
        RpkDownloadUtil::saveDownloadedItem(item(QStringLiteral("a"), QStringLiteral("WIG"))));
    const QByteArray first = qgetenv("PELMORA_HOME");
    QTemporaryDir other;
    // Pointing the home variable at an empty temporary folder makes the list read empty, so
    // entries from the first sandbox are not kept in memory.
    qputenv("PELMORA_HOME", other.path().toUtf8());
    EXPECT_TRUE(RpkDownloadUtil::getDownloadedImageList()->isEmpty());
    qputenv("PELMORA_HOME", first);
    // Read back from the file, as a second start would.
    EXPECT_EQ(ids(*RpkDownloadUtil::getDownloadedImageList()), QStringList{QStringLiteral("a")});
    // sharedManager returns one instance on every call.
    EXPECT_EQ(&RpkDownloadSetting::sharedManager(), &RpkDownloadSetting::sharedManager());
}

TEST_F(RpkDownloadUtilTest, PackagePicturesComeFromThePackage) {
    EXPECT_FALSE(
        RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("nw_ic"), QStringLiteral("png"))
            .isNull());
    // A name containing ".." yields a null image instead of reaching outside the package; a
    // missing file also yields null.
    EXPECT_TRUE(
        RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("../nw_ic"), QStringLiteral("png"))
            .isNull());
    EXPECT_TRUE(RpkDownloadUtil::getUIImageByPath(home() + QStringLiteral("/none.png")).isNull());
}

}  // namespace
