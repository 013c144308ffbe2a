#include "album/store/AlbumDBService.h"

#include <QStringList>
#include <QVariant>

#include <array>

#include "platform/core/Log.h"
#include "shell/storage/SqlTransaction.h"

namespace {

// Indexed by the album's photo sort type.
constexpr std::array<const char*, 4> kSortColumns{"pTitle", "pCreateDate", "pModifyDate", "pStar"};

const QString kAlbumJoin = QStringLiteral(
    "SELECT * FROM pelmora_album as a, trevask_condition as con, trevask_category as cate where "
    "a.aconID = con.aconID and con.cid = cate.cid and con.actype = 0");

// The connection binds a null QString as an empty text; a text field that was never set must
// reach the row as NULL.
QVariant textArgument(const QString& text) {
    return text.isNull() ? QVariant::fromValue(nullptr) : QVariant(text);
}

// The value of a column that is present and not NULL.
std::optional<QVariant> columnValue(const QVariantMap& row, const QString& column) {
    const auto found = row.constFind(column);
    if (found == row.constEnd() || found->isNull()) {
        return std::nullopt;
    }
    return *found;
}

void copyText(const QVariantMap& row, const QString& column, auto setter) {
    if (const std::optional<QVariant> value = columnValue(row, column)) {
        setter(value->toString());
    }
}

void copyInteger(const QVariantMap& row, const QString& column, auto setter) {
    if (const std::optional<QVariant> value = columnValue(row, column)) {
        setter(value->toInt());
    }
}

void copyFlag(const QVariantMap& row, const QString& column, auto setter) {
    if (const std::optional<QVariant> value = columnValue(row, column)) {
        setter(value->toLongLong() != 0);
    }
}

// The columns a photo record and its row share, from pID through attribute_05.
void setPhotoKeyAndTextColumns(const QVariantMap& row, AlbumPhotoDO& photo) {
    copyInteger(row, QStringLiteral("pID"), [&](int v) { photo.setPID(v); });
    copyInteger(row, QStringLiteral("aID"), [&](int v) { photo.setAID(v); });
    copyText(row, QStringLiteral("pTitle"), [&](const QString& v) { photo.setPTitle(v); });
    copyText(row, QStringLiteral("pTag"), [&](const QString& v) { photo.setPTag(v); });
    copyText(row, QStringLiteral("pDescription"),
             [&](const QString& v) { photo.setPDescription(v); });
    copyText(row, QStringLiteral("pCreateDate"),
             [&](const QString& v) { photo.setPCreateDate(v); });
    copyText(row, QStringLiteral("pModifyDate"),
             [&](const QString& v) { photo.setPModifyDate(v); });
    copyText(row, QStringLiteral("pOriginFilepath"),
             [&](const QString& v) { photo.setPOriginFilepath(v); });
    copyText(row, QStringLiteral("pModifyFilepath"),
             [&](const QString& v) { photo.setPModifyFilepath(v); });
    copyText(row, QStringLiteral("pStar"), [&](const QString& v) { photo.setPStar(v); });
    copyText(row, QStringLiteral("attribute_01"),
             [&](const QString& v) { photo.setAttribute_01(v); });
    copyText(row, QStringLiteral("attribute_02"),
             [&](const QString& v) { photo.setAttribute_02(v); });
    copyText(row, QStringLiteral("attribute_03"),
             [&](const QString& v) { photo.setAttribute_03(v); });
    copyText(row, QStringLiteral("attribute_04"),
             [&](const QString& v) { photo.setAttribute_04(v); });
    copyText(row, QStringLiteral("attribute_05"),
             [&](const QString& v) { photo.setAttribute_05(v); });
}

std::shared_ptr<AlbumFolderDO> albumFromRow(const QVariantMap& row) {
    auto album = std::make_shared<AlbumFolderDO>();
    AlbumFolderDO& a = *album;
    a.setAcType(0);
    copyInteger(row, QStringLiteral("aID"), [&](int v) { a.setAlbumID(v); });
    // Titles are read from the category row; the album row's aName is written only.
    copyText(row, QStringLiteral("cname"), [&](const QString& v) { a.setAlbumTitle(v); });
    copyText(row, QStringLiteral("aDescription"), [&](const QString& v) { a.setDescrption(v); });
    copyText(row, QStringLiteral("aPass"), [&](const QString& v) { a.setPass(v); });
    copyText(row, QStringLiteral("aPath"), [&](const QString& v) { a.setAPath(v); });
    copyText(row, QStringLiteral("aCreateDate"), [&](const QString& v) { a.setACreateDate(v); });
    copyText(row, QStringLiteral("aModifyDate"), [&](const QString& v) { a.setAModifyDate(v); });
    copyText(row, QStringLiteral("aColorType"), [&](const QString& v) { a.setColorType(v); });
    copyInteger(row, QStringLiteral("aViewStyle"), [&](int v) { a.setViewType(v); });
    copyInteger(row, QStringLiteral("aSortType"), [&](int v) { a.setSortType(v); });
    copyInteger(row, QStringLiteral("aIcon"), [&](int v) { a.setIconID(v); });
    copyFlag(row, QStringLiteral("aIsLock"), [&](bool v) { a.setIsLock(v); });
    copyText(row, QStringLiteral("attribute_01"), [&](const QString& v) { a.setAttribute_01(v); });
    copyText(row, QStringLiteral("attribute_02"), [&](const QString& v) { a.setAttribute_02(v); });
    copyText(row, QStringLiteral("attribute_03"), [&](const QString& v) { a.setAttribute_03(v); });
    copyText(row, QStringLiteral("attribute_04"), [&](const QString& v) { a.setAttribute_04(v); });
    copyText(row, QStringLiteral("attribute_05"), [&](const QString& v) { a.setAttribute_05(v); });
    copyInteger(row, QStringLiteral("sNumber"), [&](int v) { a.setSortNumber(v); });
    copyInteger(row, QStringLiteral("aconID"), [&](int v) { a.setAconID(v); });
    copyInteger(row, QStringLiteral("cid"), [&](int v) { a.setCID(v); });
    return album;
}

// A LIKE pattern that finds the keyword anywhere, taking "%", "_" and the escape character
// itself literally (the statements say ESCAPE '\').
QString containsPattern(const QString& keyword) {
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : keyword) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

}  // namespace

AlbumDBService& AlbumDBService::sharedAlbumDBService() {
    static AlbumDBService instance;
    return instance;
}

QString AlbumDBService::sortColumn(int sortType) {
    if (sortType < 0 || sortType >= static_cast<int>(kSortColumns.size())) {
        platform::log(QStringLiteral("Unknown photo sort type %1: sorting by title").arg(sortType));
        sortType = 0;
    }
    return QString::fromLatin1(kSortColumns[static_cast<std::size_t>(sortType)]);
}

// Reading photos

AlbumDBService::PhotoList AlbumDBService::photosFromQuery(const QString& sql,
                                                          const QVariantList& arguments) {
    PhotoList photos;
    const std::optional<SqlRows> rows = executeQueryArguments(sql, arguments);
    if (!rows) {
        return photos;
    }
    photos.reserve(rows->size());
    for (const QVariantMap& row : *rows) {
        if (std::shared_ptr<AlbumPhotoDO> photo = setPhotoDbDataToObject(row)) {
            photos.append(std::move(photo));
        }
    }
    return photos;
}

AlbumDBService::PhotoList AlbumDBService::getPhotosOfAlbumCategoryOrderBy(int cid, int sortType) {
    return photosFromQuery(
        QStringLiteral("select * from pelmora_photo where cid = ? and isTemp = 0 order by %1 desc")
            .arg(sortColumn(sortType)),
        {cid});
}

AlbumDBService::PhotoList AlbumDBService::getPhotosOfCategoryAlbumOrderByWithKeyword(
    int cid, int sortType, const QString& keyword) {
    const QString pattern = containsPattern(keyword);
    return photosFromQuery(
        QStringLiteral("select * from pelmora_photo where cid = ? and isTemp = 0 and (pTag like ? "
                       "escape '\\' or pTitle like ? escape '\\' or pDescription like ? escape "
                       "'\\') order by %1")
            .arg(sortColumn(sortType)),
        {cid, pattern, pattern, pattern});
}

AlbumDBService::PhotoList AlbumDBService::getAllTempPhotos() {
    return photosFromQuery(
        QStringLiteral("select * from pelmora_photo where isTemp = 1 order by pModifyDate desc"),
        {});
}

std::optional<AlbumDBService::PhotoList> AlbumDBService::getAllNotBackupPhotos() {
    PhotoList photos = photosFromQuery(
        QStringLiteral("select * from pelmora_photo where isTemp = 0 and (attribute_01 = ? or "
                       "attribute_01 = ? or attribute_01 is null)"),
        {QStringLiteral("0"), QStringLiteral("")});
    if (photos.isEmpty()) {
        return std::nullopt;
    }
    return photos;
}

std::shared_ptr<AlbumPhotoDO> AlbumDBService::getPhotoByID(int pID) {
    const std::optional<SqlRows> rows =
        executeQuery(QStringLiteral("select * from pelmora_photo where pID = ?"), pID);
    if (!rows || rows->isEmpty()) {
        return nullptr;
    }
    auto photo = std::make_shared<AlbumPhotoDO>();
    setPhotoKeyAndTextColumns(rows->first(), *photo);
    return photo;
}

AlbumDBService::PhotoList AlbumDBService::getPhotosOfAlbumOrderBy(int aID, int sortType) {
    return photosFromQuery(
        QStringLiteral("select * from pelmora_photo where aID = ? order by %1 desc")
            .arg(sortColumn(sortType)),
        {aID});
}

std::shared_ptr<AlbumPhotoDO> AlbumDBService::setPhotoDbDataToObject(const QVariantMap& row) {
    if (row.isEmpty()) {
        return nullptr;
    }
    auto photo = std::make_shared<AlbumPhotoDO>();
    setPhotoKeyAndTextColumns(row, *photo);
    copyInteger(row, QStringLiteral("cid"), [&](int v) { photo->setCid(v); });
    copyInteger(row, QStringLiteral("eid"), [&](int v) { photo->setEid(v); });
    copyFlag(row, QStringLiteral("isTemp"), [&](bool v) { photo->setIsTemp(v); });
    const QString noLocation = AlbumPhotoDO::kNoLocationText;
    photo->setPlatitude(
        columnValue(row, QStringLiteral("platitude")).value_or(QVariant(noLocation)).toString());
    photo->setPlongitude(
        columnValue(row, QStringLiteral("plongitude")).value_or(QVariant(noLocation)).toString());
    return photo;
}

// Keys and counts

int AlbumDBService::integerFromQuery(const QString& sql, const QVariantList& arguments,
                                     const QString& key) {
    const std::optional<SqlRows> rows = executeQueryArguments(sql, arguments);
    if (!rows || rows->isEmpty()) {
        return 0;
    }
    return columnValue(rows->first(), key).value_or(QVariant(0)).toInt();
}

int AlbumDBService::getMaxPhotoID() {
    return integerFromQuery(QStringLiteral("select max(pID) from pelmora_photo"), {},
                            QStringLiteral("max(pID)"));
}

int AlbumDBService::getMaxAlbumID() {
    return integerFromQuery(QStringLiteral("select max(aID) from pelmora_album"), {},
                            QStringLiteral("max(aID)"));
}

int AlbumDBService::getMaxCategoryID() {
    return integerFromQuery(QStringLiteral("select max(cid) from trevask_category"), {},
                            QStringLiteral("max(cid)"));
}

int AlbumDBService::getMaxConditionID() {
    return integerFromQuery(QStringLiteral("select max(aconid) from trevask_condition"), {},
                            QStringLiteral("max(aconid)"));
}

int AlbumDBService::getMaxSortNumber(const AlbumFolderDO& album) {
    return integerFromQuery(
        QStringLiteral("select max(sNumber) from pelmora_album where aconID = ?"), {album.aconID()},
        QStringLiteral("max(sNumber)"));
}

int AlbumDBService::getPhotoCountOfAlbumCategory(int cid) {
    return integerFromQuery(
        QStringLiteral("select count(*) from pelmora_photo where cid = ? and isTemp = 0"), {cid},
        QStringLiteral("count(*)"));
}

int AlbumDBService::getMaxPhotoIDOfAlbumCategory(int cid) {
    return integerFromQuery(
        QStringLiteral("select max(pID) from pelmora_photo where cid = ? and isTemp = 0"), {cid},
        QStringLiteral("max(pID)"));
}

// Reading albums

AlbumDBService::AlbumList AlbumDBService::albumsFromQuery(const QString& sql,
                                                          const QVariantList& arguments,
                                                          bool withPhotos) {
    AlbumList albums;
    const std::optional<SqlRows> rows = executeQueryArguments(sql, arguments);
    if (!rows) {
        return albums;
    }
    albums.reserve(rows->size());
    for (const QVariantMap& row : *rows) {
        std::shared_ptr<AlbumFolderDO> album = albumFromRow(row);
        if (withPhotos) {
            album->setPhotos(std::make_shared<PhotoList>(
                getPhotosOfAlbumCategoryOrderBy(album->cID(), album->sortType())));
        }
        albums.append(std::move(album));
    }
    return albums;
}

AlbumDBService::AlbumList AlbumDBService::getAllCategoryAlbumsWithPhotos(bool withPhotos) {
    return albumsFromQuery(kAlbumJoin + QStringLiteral(" order by a.sNumber"), {}, withPhotos);
}

std::shared_ptr<AlbumFolderDO> AlbumDBService::getAlbumOfCategoryByIDWithPhotos(int cid,
                                                                                bool withPhotos) {
    // Only the first album is wanted, so its photos are loaded alone.
    const AlbumList albums = albumsFromQuery(
        kAlbumJoin + QStringLiteral(" and con.cid = ? order by a.sNumber"), {cid}, false);
    if (albums.isEmpty()) {
        return nullptr;
    }
    const std::shared_ptr<AlbumFolderDO>& album = albums.first();
    if (withPhotos) {
        album->setPhotos(std::make_shared<PhotoList>(
            getPhotosOfAlbumCategoryOrderBy(album->cID(), album->sortType())));
    }
    return album;
}

// Writing photos

bool AlbumDBService::insertPhoto(AlbumPhotoDO& photo) {
    const QString noLocation = AlbumPhotoDO::kNoLocationText;
    if (photo.platitude().isNull()) {
        photo.setPlatitude(noLocation);
    }
    if (photo.plongitude().isNull()) {
        photo.setPlongitude(noLocation);
    }
    const QString backup =
        photo.attribute_01().isNull() ? QStringLiteral("0") : photo.attribute_01();
    return executeNonQueryArguments(
        QStringLiteral("insert into pelmora_photo(aID, pCreateDate, pModifyDate, pOriginFilepath, "
                       "pTitle, cid, eid, isTemp, platitude, plongitude, attribute_01) "
                       "values(?,?,?,?,?,?,?,?,?,?,?)"),
        {photo.aID(), textArgument(photo.pCreateDate()), textArgument(photo.pModifyDate()),
         textArgument(photo.pOriginFilepath()), textArgument(photo.pTitle()), photo.cid(),
         photo.eid(), photo.isTemp(), photo.platitude(), photo.plongitude(), backup});
}

bool AlbumDBService::updatePhoto(const AlbumPhotoDO& photo) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set pTitle = ?, pTag = ?, pDescription = ?, pStar =? "
                       "where pID = ?"),
        {textArgument(photo.pTitle()), textArgument(photo.pTag()),
         textArgument(photo.pDescription()), textArgument(photo.pStar()), photo.pID()});
}

bool AlbumDBService::updatePhotoModifyDate(const AlbumPhotoDO& photo) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set pModifyDate = ? where pID = ?"),
        {textArgument(photo.pModifyDate()), photo.pID()});
}

bool AlbumDBService::updatePhotoBackupStatus(const AlbumPhotoDO& photo) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set attribute_01 = ? where pID = ?"),
        {textArgument(photo.attribute_01()), photo.pID()});
}

bool AlbumDBService::updatePhotoLocation(AlbumPhotoDO& photo) {
    if (photo.platitude().isNull()) {
        photo.setPlatitude(QStringLiteral(""));
    }
    if (photo.plongitude().isNull()) {
        photo.setPlongitude(QStringLiteral(""));
    }
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set platitude = ?, plongitude= ? where pID = ?"),
        {photo.platitude(), photo.plongitude(), photo.pID()});
}

bool AlbumDBService::updateTempPhotoIntoCategory(AlbumPhotoDO& photo, const AlbumFolderDO& album) {
    photo.setIsTemp(false);
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set aID = ?, cid = ?, isTemp = ? where pID = ?"),
        {album.albumID(), album.cID(), 0, photo.pID()});
}

bool AlbumDBService::updatePhotoIntoCategory(const AlbumPhotoDO& photo,
                                             const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set aID = ?, cid = ? where pID = ?"),
        {album.albumID(), album.cID(), photo.pID()});
}

bool AlbumDBService::removePhotoFromCategory(const AlbumPhotoDO& photo) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set cid = ? where pID = ?"), {0, photo.pID()});
}

bool AlbumDBService::deletePhoto(const AlbumPhotoDO& photo) {
    return executeNonQueryArguments(QStringLiteral("delete from pelmora_photo where pID = ?"),
                                    {photo.pID()});
}

bool AlbumDBService::deletePhotosOfAlbum(const AlbumFolderDO& album) {
    return executeNonQueryArguments(QStringLiteral("delete from pelmora_photo where aID = ?"),
                                    {album.albumID()});
}

// Writing albums

bool AlbumDBService::insertAlbumCategory(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("insert into trevask_category(cname, ccreatedate) values(?,?)"),
        {textArgument(album.albumTitle()), textArgument(album.aCreateDate())});
}

bool AlbumDBService::insertAlbumCondition(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("insert into trevask_condition(actype, cid) values(?,?)"),
        {album.acType(), album.cID()});
}

bool AlbumDBService::insertAlbum(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("insert into pelmora_album(aName, aDescription, aIcon, aViewStyle, "
                       "aSortType, aCreateDate, aModifyDate, aColorType, aIsLock, aPass, aPath, "
                       "aconID, sNumber) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {textArgument(album.albumTitle()), textArgument(album.descrption()), album.iconID(),
         album.viewType(), album.sortType(), textArgument(album.aCreateDate()),
         textArgument(album.aModifyDate()), textArgument(album.colorType()), album.isLock(),
         textArgument(album.pass()), textArgument(album.aPath()), album.aconID(),
         album.sortNumber()});
}

bool AlbumDBService::updateAlbum(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_album set aName = ?, aDescription = ?, aPass = ?, aIsLock = "
                       "?, aColorType = ?, aModifyDate = ?, aViewStyle = ?, aSortType = ? where "
                       "aID = ?"),
        {textArgument(album.albumTitle()), textArgument(album.descrption()),
         textArgument(album.pass()), album.isLock(), textArgument(album.colorType()),
         textArgument(album.aModifyDate()), album.viewType(), album.sortType(), album.albumID()});
}

bool AlbumDBService::updateAlbumOfCategory(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("update trevask_category set cname = ?, cdescription = ? where cid = ?"),
        {textArgument(album.albumTitle()), textArgument(album.descrption()), album.cID()});
}

bool AlbumDBService::updateAlbumSortNumber(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_album set sNumber = ? where aID = ?"),
        {album.sortNumber(), album.albumID()});
}

bool AlbumDBService::updateAlbumWithIcon(const AlbumFolderDO& album, int pID) {
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_album set aIcon = ? where aID = ?"), {pID, album.albumID()});
}

bool AlbumDBService::deleteAlbum(const AlbumFolderDO& album) {
    return executeNonQueryArguments(QStringLiteral("delete from pelmora_album where aID = ?"),
                                    {album.albumID()});
}

bool AlbumDBService::deleteAlbumCategory(const AlbumFolderDO& album) {
    return executeNonQueryArguments(QStringLiteral("delete from trevask_category where cid = ?"),
                                    {album.cID()});
}

bool AlbumDBService::deleteAlbumCondition(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("delete from trevask_condition where aconid = ?"), {album.aconID()});
}

bool AlbumDBService::transactionDeleteAlbum(const AlbumFolderDO& album) {
    SqlTransaction transaction(connection());
    if (!transaction.isActive() || !deletePhotosOfAlbum(album) || !deleteAlbum(album) ||
        !deleteAlbumSort(album)) {
        return false;  // rolled back
    }
    return transaction.commit();
}

bool AlbumDBService::deleteAlbumSort(const AlbumFolderDO& album) {
    const bool deleted = executeNonQueryArguments(
        QStringLiteral("delete from pelmora_album_sort where aID = ?"), {album.albumID()});
    const std::optional<SqlRows> later = executeQueryArguments(
        QStringLiteral("select * from pelmora_album_sort where sNumber > ?"), {album.sortNumber()});
    for (const QVariantMap& row : later.value_or(SqlRows{})) {
        AlbumFolderDO moved;
        moved.setAlbumID(row.value(QStringLiteral("aID")).toInt());
        moved.setSortNumber(row.value(QStringLiteral("sNumber")).toInt() - 1);
        // The delete's success is the answer; a failed move is logged by the connection.
        static_cast<void>(updateAlbumSortNumber(moved));
    }
    return deleted;
}
