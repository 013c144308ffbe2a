// Album store fixtures for screen tests: a freshly seeded database with the shared records reset,
// albums and photos made through the album service, pictures and JPEG files to pick, and the
// album lock switched on.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class AlbumFolderDO;
class AlbumPhotoDO;
class COImage;

namespace testsupport {

// Seeds this test's database and gives the shared data cache fresh settings, lock flags and
// editing record (lock off).
void resetAlbumStore();

// A new album through the album service (a test failure when it cannot be made).
std::shared_ptr<AlbumFolderDO> createAlbum(const QString& title);
// A small picture with a coloured corner, so pictures can be told apart.
QImage samplePicture(const QColor& color, QSize size = QSize(64, 48));
// A photo model holding that picture as its origin.
std::shared_ptr<COImage> samplePhoto(const QColor& color);
// Files `count` new photos into the album; the stored records, newest first as the album lists
// them.
QList<std::shared_ptr<AlbumPhotoDO>> fileSamplePhotos(const std::shared_ptr<AlbumFolderDO>& album,
                                                      int count);
// Writes the picture as a JPEG file, making its folder; false when it cannot.
bool writeJpegFile(const QString& path, const QImage& picture);

// The stored albums' titles in display order.
QStringList storedAlbumTitles();
// The lock on with that password, not entered since the application went inactive.
void switchAlbumLockOn(const QString& password);

}  // namespace testsupport
