/*
 * Prepares the album store for tests and creates data through the same services the application
 * uses. resetAlbumStore comes first: it opens a seeded database and gives the shared cache new
 * runtime, setting and factory records. The other helpers then make albums, import generated
 * photos, write JPEG files, read back titles and switch the lock on in those records. Failures are
 * reported through gtest: EXPECT where the caller still gets a result, ASSERT where it does not.
 */
#include "support/AlbumFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"

namespace testsupport {

void resetAlbumStore() {
    BaseMgrService reopen;  // seeds and opens this test's database
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    // New records stop cached state from an earlier test carrying over into this one.
    cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
    cache.setSettingDO(std::make_shared<PubSettingDO>());
    cache.setFactoryDO(std::make_shared<PubFactoryDO>());
}

std::shared_ptr<AlbumFolderDO> createAlbum(const QString& title) {
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(title);
    album->setColorType(QStringLiteral("al_sl_ys1_bg"));
    // EXPECT rather than ASSERT, so the album is still returned when creation fails.
    EXPECT_TRUE(AlbumService().createAlbumOfCategory(album)) << title.toStdString();
    return album;
}

QImage samplePicture(const QColor& color, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    // Only the top-left quarter takes the colour: at the default 64×48 that is a 32×24 corner.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, color);
    return image;
}

std::shared_ptr<COImage> samplePhoto(const QColor& color) {
    auto photo = COImage::create();
    photo->setOriginImage(samplePicture(color));
    return photo;
}

QList<std::shared_ptr<AlbumPhotoDO>> fileSamplePhotos(const std::shared_ptr<AlbumFolderDO>& album,
                                                      int count) {
    for (int i = 0; i < count; ++i) {
        // Hues step by 40 degrees and wrap at 360, so photo 9 repeats photo 0's colour; nine
        // photos are the most that stay distinct.
        EXPECT_TRUE(AlbumService().importPhotoIntoAlbum(
            samplePhoto(QColor::fromHsv((i * 40) % 360, 200, 220)), album));
    }
    // Returns every stored photo of the album in its sort order, not only the ones imported here.
    return AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(
        album->cID(), album->sortType());
}

bool writeJpegFile(const QString& path, const QImage& picture) {
    // The save is not attempted when the folder cannot be made. The JPEG quality is 90.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && picture.save(path, "JPEG", 90);
}

QStringList storedAlbumTitles() {
    QStringList titles;
    for (const auto& album :
         AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false)) {
        titles << album->albumTitle();
    }
    return titles;
}

void switchAlbumLockOn(const QString& password) {
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    // A new runtime record is set before the lock goes on, so no earlier unlock in this test
    // carries over.
    cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
    // A failed ASSERT only leaves this function; callers continue unless they check
    // HasFatalFailure.
    ASSERT_TRUE(cache.settingDO()->setProtectPass(password));
    ASSERT_TRUE(cache.settingDO()->setHasPassProtect(true));
}

}  // namespace testsupport
