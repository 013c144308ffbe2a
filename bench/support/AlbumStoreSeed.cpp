#include "support/AlbumStoreSeed.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <vector>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/SqlTransaction.h"

namespace benchsupport {

namespace {

// Dates one minute apart from the start of 2011, in the records' text form.
QString minuteText(int minute) {
    const QDateTime start(QDate(2011, 1, 1), QTime(0, 0), QTimeZone::utc());
    return AlbumPhotoDO::dateText(start.addSecs(60LL * minute));
}

// The album colours the theme draws: "al_sl_ys1_bg" to "al_sl_ys12_bg".
constexpr int kThemeColourCount = 12;

// Keys are predicted as largest + 1, as the store's callers do.
bool insertAlbum(AlbumDBService& db, int a) {
    AlbumFolderDO album;
    album.setAlbumTitle(QStringLiteral("Album %1").arg(a));
    album.setDescrption(QStringLiteral(""));
    album.setPass(QStringLiteral(""));
    album.setACreateDate(minuteText(a));
    album.setAModifyDate(minuteText(a));
    // The theme's twelve album colours in turn, as the album form offers them.
    album.setColorType(QStringLiteral("al_sl_ys%1_bg").arg((a - 1) % kThemeColourCount + 1));
    album.setSortType(a % 4);
    album.setSortNumber(a);
    album.setCID(db.getMaxCategoryID() + 1);
    album.setAconID(db.getMaxConditionID() + 1);
    album.setAlbumID(db.getMaxAlbumID() + 1);
    album.setAPath(QStringLiteral("A%1").arg(album.albumID(), 8, 10, QLatin1Char('0')));
    return db.insertAlbumCategory(album) && db.insertAlbumCondition(album) && db.insertAlbum(album);
}

// Photos go round the albums in turn.
int albumOfPhoto(int p, int albumCount) {
    return (p - 1) % albumCount + 1;
}

AlbumPhotoDO makePhoto(int p, int albumCount, int photoCount) {
    static const QStringList tags{"beach",    "family", "city walk", "mountain",
                                  "birthday", "snow",   "garden"};
    AlbumPhotoDO photo;
    const int album = albumOfPhoto(p, albumCount);  // keys of the three rows are equal
    const QString name = QStringLiteral("P%1").arg(p, 8, 10, QLatin1Char('0'));
    photo.setPID(p);
    photo.setAID(album);
    photo.setCid(album);
    photo.setPTitle(name);
    photo.setPCreateDate(minuteText(p));
    photo.setPModifyDate(minuteText((p * 7919) % photoCount));
    photo.setPOriginFilepath(name + QStringLiteral("/origin.jpg"));
    photo.setPlatitude(QStringLiteral("48.858370"));
    photo.setPlongitude(QStringLiteral("2.294481"));
    photo.setAttribute_01(QStringLiteral("0"));
    photo.setPTag(tags[p % tags.size()]);
    photo.setPDescription(QStringLiteral("Afternoon %1 with friends").arg(p));
    photo.setPStar(QString::number(p % 6));
    return photo;
}

bool insertPhoto(AlbumDBService& db, AlbumPhotoDO& photo) {
    // Tags, description and stars are only written by an update.
    return db.insertPhoto(photo) && db.updatePhoto(photo);
}

// A picture of its own for each album, so the covers differ: a sky in the album's hue over a
// darker ground, with a sun.
QImage albumPicture(int album) {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    const int hue = (album * 47) % 360;
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 140, 230));
    sky.setColorAt(0.6, QColor::fromHsv((hue + 30) % 360, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 180) % 360, 160, 90));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 170));
    painter.drawEllipse(QPointF(160 + 12 * album, 150), 60, 60);
    painter.end();
    return image;
}

using RenditionPaths = std::array<QString, 3>;

// Working file first, then preview and icon: the order filing writes them in, which a launch
// relies on to tell a rewrite that was cut short.
RenditionPaths renditionPaths(const AlbumPhotoDO& photo) {
    return {photo.getModifyImagePath(), photo.getPreviewImagePath(), photo.getIconImagePath()};
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(data) == data.size();
}

// The first photo of each album is filed by the photo model itself; the album's other photos get
// copies of its three files (writing 15,000 renditions from scratch would only slow the seed).
bool writeRenditions(const std::vector<AlbumPhotoDO>& photos, int albumCount) {
    std::vector<std::array<QByteArray, 3>> filed(albumCount + 1);
    for (const AlbumPhotoDO& photo : photos) {
        if (!QDir().mkpath(photo.getPhotoFolder())) {
            return false;
        }
        const RenditionPaths paths = renditionPaths(photo);
        std::array<QByteArray, 3>& bytes = filed[photo.aID()];
        if (bytes[0].isEmpty()) {
            const std::shared_ptr<COImage> image = COImage::create();
            image->setPhoto(std::make_shared<AlbumPhotoDO>(photo));
            image->setModifyImage(albumPicture(photo.aID()));
            if (!image->saveImageToDoc()) {
                return false;
            }
            for (std::size_t i = 0; i < paths.size(); ++i) {
                QFile file(paths[i]);
                if (!file.open(QIODevice::ReadOnly)) {
                    return false;
                }
                bytes[i] = file.readAll();
            }
            continue;
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (!writeFile(paths[i], bytes[i])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool seedAlbumStore(int albumCount, int photoCount, SeedFiles files) {
    BaseMgrService open;  // points the shared connection at the sandbox's database, seeding it
    AlbumDBService& db = AlbumDBService::sharedAlbumDBService();
    if (db.getMaxPhotoID() > 0) {
        return true;
    }
    SqlTransaction transaction(db.connection());
    if (!transaction.isActive()) {
        return false;
    }
    for (int a = 1; a <= albumCount; ++a) {
        if (!insertAlbum(db, a)) {
            return false;
        }
    }
    std::vector<AlbumPhotoDO> photos;
    photos.reserve(photoCount);
    for (int p = 1; p <= photoCount; ++p) {
        photos.push_back(makePhoto(p, albumCount, photoCount));
        if (!insertPhoto(db, photos.back())) {
            return false;
        }
    }
    if (!transaction.commit()) {
        return false;
    }
    return files == SeedFiles::None || writeRenditions(photos, albumCount);
}

}  // namespace benchsupport
