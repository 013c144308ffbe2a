#include "support/AlbumStoreSeed.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumPhotoDO.h"
#include "shell/storage/SqlTransaction.h"

namespace benchsupport {

namespace {

// Dates one minute apart from the start of 2011, in the records' text form.
QString minuteText(int minute) {
    const QDateTime start(QDate(2011, 1, 1), QTime(0, 0), QTimeZone::utc());
    return AlbumPhotoDO::dateText(start.addSecs(60LL * minute));
}

// Keys are predicted as largest + 1, as the store's callers do.
bool insertAlbum(AlbumDBService& db, int a) {
    AlbumFolderDO album;
    album.setAlbumTitle(QStringLiteral("Album %1").arg(a));
    album.setDescrption(QStringLiteral(""));
    album.setPass(QStringLiteral(""));
    album.setACreateDate(minuteText(a));
    album.setAModifyDate(minuteText(a));
    album.setColorType(QStringLiteral("Wood"));
    album.setSortType(a % 4);
    album.setSortNumber(a);
    album.setCID(db.getMaxCategoryID() + 1);
    album.setAconID(db.getMaxConditionID() + 1);
    album.setAlbumID(db.getMaxAlbumID() + 1);
    album.setAPath(QStringLiteral("A%1").arg(album.albumID(), 8, 10, QLatin1Char('0')));
    return db.insertAlbumCategory(album) && db.insertAlbumCondition(album) && db.insertAlbum(album);
}

bool insertPhoto(AlbumDBService& db, int p, int albumCount, int photoCount) {
    static const QStringList tags{"beach",    "family", "city walk", "mountain",
                                  "birthday", "snow",   "garden"};
    AlbumPhotoDO photo;
    const int album = (p - 1) % albumCount + 1;  // keys of the three rows are equal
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
    // Tags, description and stars are only written by an update.
    return db.insertPhoto(photo) && db.updatePhoto(photo);
}

}  // namespace

bool seedAlbumStore(int albumCount, int photoCount) {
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
    for (int p = 1; p <= photoCount; ++p) {
        if (!insertPhoto(db, p, albumCount, photoCount)) {
            return false;
        }
    }
    return transaction.commit();
}

}  // namespace benchsupport
