/*
 * Tests that ElementResourceList::addDownloadedResources returns the full paths of the pictures
 * from index entries of the requested type whose files are present on disk, and that it removes
 * from the download index every entry of that type whose files are missing. Each test first uses
 * record to save index entries through RpkDownloadUtil and writeFile to create files under the
 * documents root or the caches root. It then calls addDownloadedResources once and compares both
 * the returned paths and the ids left in the index, which indexIds reads back.
 */
#include "factory/overlay/ElementResourceList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "download/face/RpkDownloadUtil.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "support/PlatformTest.h"

namespace {

using ElementResourceListTest = testsupport::PlatformTest;

// Chooses which root writeFile resolves a relative path against: Documents uses dataFilePath and
// Caches uses dataCacheFilePath. Nowhere writes nothing, so the index entry points at a file that
// does not exist.
enum class Place { Nowhere, Documents, Caches };

void writeFile(Place place, const QString& relative) {
    if (place == Place::Nowhere) {
        return;
    }
    const QString path = place == Place::Documents ? RpkDownloadUtil::dataFilePath(relative)
                                                   : RpkDownloadUtil::dataCacheFilePath(relative);
    // The nested download directories are created before the file is opened, because QFile::open
    // does not create parent directories; a failing ASSERT here ends only this helper, not the
    // calling test.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are never decoded; the test only checks that the file exists and where it is.
    file.write("png");
}

// Saves one index entry of type BLUSH; the download URL is built from the id so that each entry
// differs.
void record(const QString& id, const QString& fileType, const QString& path) {
    DownloadItemDO item;
    item.setResId(id);
    item.setRestype(QStringLiteral("BLUSH"));
    item.setFiletype(fileType);
    item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
    item.setPath(path);
    ASSERT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
}

// Lists the ids the index still holds for BLUSH, in the order getResourceListByType returns them.
QStringList indexIds() {
    QStringList ids;
    for (const auto& entry : RpkDownloadUtil::getResourceListByType(QStringLiteral("BLUSH"))) {
        ids.append(entry->resId());
    }
    return ids;
}

// The expected result keeps a ZIP pack only when both 1.png and 2.png are in the same root, so
// "half" and "split" are dropped, and it keeps a PNG only when its file exists, so "gone" is
// dropped; the survivors appear in the order they were recorded.
TEST_F(ElementResourceListTest, ListsPresentDownloadsAndDropsMissingOnesFromTheIndex) {
    // Packs: both pictures in Caches; 1.png only; 1.png in Documents with 2.png in Caches; both
    // in Documents. Single pictures: present in Caches; gone.
    record(QStringLiteral("cached"), QStringLiteral("ZIP"), QStringLiteral("/downloads/BLUSH/c"));
    writeFile(Place::Caches, QStringLiteral("/downloads/BLUSH/c/1.png"));
    writeFile(Place::Caches, QStringLiteral("/downloads/BLUSH/c/2.png"));
    record(QStringLiteral("half"), QStringLiteral("ZIP"), QStringLiteral("/downloads/BLUSH/h"));
    writeFile(Place::Caches, QStringLiteral("/downloads/BLUSH/h/1.png"));
    record(QStringLiteral("split"), QStringLiteral("ZIP"), QStringLiteral("/downloads/BLUSH/s"));
    writeFile(Place::Documents, QStringLiteral("/downloads/BLUSH/s/1.png"));
    writeFile(Place::Caches, QStringLiteral("/downloads/BLUSH/s/2.png"));
    record(QStringLiteral("documents"), QStringLiteral("ZIP"),
           QStringLiteral("/downloads/BLUSH/d"));
    writeFile(Place::Documents, QStringLiteral("/downloads/BLUSH/d/1.png"));
    writeFile(Place::Documents, QStringLiteral("/downloads/BLUSH/d/2.png"));
    record(QStringLiteral("single"), QStringLiteral("PNG"),
           QStringLiteral("/downloads/BLUSH/one.png"));
    writeFile(Place::Caches, QStringLiteral("/downloads/BLUSH/one.png"));
    record(QStringLiteral("gone"), QStringLiteral("PNG"),
           QStringLiteral("/downloads/BLUSH/gone.png"));

    // One call both returns the picture paths and prunes the index as a side effect, which
    // indexIds checks below.
    const QStringList pictures =
        ElementResourceList::addDownloadedResources(QStringLiteral("BLUSH"));
    EXPECT_EQ(
        pictures,
        QStringList(
            {RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/BLUSH/c/1.png")),
             RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/BLUSH/c/2.png")),
             RpkDownloadUtil::dataFilePath(QStringLiteral("/downloads/BLUSH/d/1.png")),
             RpkDownloadUtil::dataFilePath(QStringLiteral("/downloads/BLUSH/d/2.png")),
             RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/BLUSH/one.png"))}));
    EXPECT_EQ(indexIds(), QStringList({QStringLiteral("cached"), QStringLiteral("documents"),
                                       QStringLiteral("single")}));
}

// The BLUSH entry points at a file that was never written, yet it survives a WIG query: pruning
// touches only the type that was asked for.
TEST_F(ElementResourceListTest, OtherTypesAreLeftAlone) {
    record(QStringLiteral("cached"), QStringLiteral("PNG"),
           QStringLiteral("/downloads/BLUSH/x.png"));
    EXPECT_TRUE(ElementResourceList::addDownloadedResources(QStringLiteral("WIG")).isEmpty());
    EXPECT_EQ(indexIds(), QStringList({QStringLiteral("cached")}));
}

}  // namespace
