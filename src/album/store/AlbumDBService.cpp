/*
 * Reads and writes the album and photo tables for AlbumDBService, with SQL strings run through its
 * execute helpers and values always bound as "?" arguments. A photo record is built either from a
 * row map (copyColumns over the PhotoColumn tables) or, for whole lists, by PhotoRowColumns, which
 * finds the column indexes on the first row and reuses them for the rest. Albums come from
 * kAlbumJoin, which joins each album to its condition and category rows; with photos asked for,
 * each album then costs one more query for its category's photos. Writes send a null text as SQL
 * NULL through textArgument, and deleting an album runs its three deletes in one transaction.
 */
#include "album/store/AlbumDBService.h"

#include <QStringList>
#include <QVariant>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "shell/storage/SqlTransaction.h"

namespace {

// Indexed by the album's photo sort type.
constexpr std::array<const char*, 4> kSortColumns{"pTitle", "pCreateDate", "pModifyDate", "pStar"};

// Callers append either " and ..." filters or " order by ...", so this text must keep ending
// inside the where clause; only condition rows with actype 0 are joined, which albumFromRow
// mirrors by setting acType to 0.
const QString kAlbumJoin = QStringLiteral(
    "SELECT * FROM pelmora_album as a, trevask_condition as con, trevask_category as cate where "
    "a.aconID = con.aconID and con.cid = cate.cid and con.actype = 0");

// The connection binds a null QString as an empty text; a text field that was never set must
// reach the row as NULL.
QVariant textArgument(const QString& text) {
    // Only a default-constructed QString becomes NULL: QStringLiteral("") is not null and is still
    // written as an empty text.
    return text.isNull() ? QVariant::fromValue(nullptr) : QVariant(text);
}

// The value of a column that is present and not NULL.
std::optional<QVariant> columnValue(const QVariantMap& row, const QString& column) {
    // One lookup answers both cases, and absence and NULL are treated alike, so a missing column
    // and a NULL one both leave the record's field at its default.
    const auto found = row.constFind(column);
    if (found == row.constEnd() || found->isNull()) {
        return std::nullopt;
    }
    return *found;
}

// The setter is a generic lambda and runs only for a present, non-NULL value; otherwise the album
// keeps its constructed default for that field.
void copyText(const QVariantMap& row, const QString& column, auto setter) {
    if (const std::optional<QVariant> value = columnValue(row, column)) {
        setter(value->toString());
    }
}

// QVariant::toInt gives 0 for a value that does not convert, so a non-numeric text lands as 0
// rather than being skipped.
void copyInteger(const QVariantMap& row, const QString& column, auto setter) {
    if (const std::optional<QVariant> value = columnValue(row, column)) {
        setter(value->toInt());
    }
}

// Any non-zero value is true, so 1, 2 and -1 all set the flag; a text "0" converts to 0 and gives
// false.
void copyFlag(const QVariantMap& row, const QString& column, auto setter) {
    if (const std::optional<QVariant> value = columnValue(row, column)) {
        setter(value->toLongLong() != 0);
    }
}

// A photo record's field filled from one column's value (present and not NULL): a text field
// takes the value as text, a number field as an int, a flag as "not zero".
struct PhotoColumn {
    using TextSetter = void (AlbumPhotoDO::*)(QString);
    using NumberSetter = void (AlbumPhotoDO::*)(qint32);
    using FlagSetter = void (AlbumPhotoDO::*)(bool);

    // The overload is chosen by the setter's member-pointer type, and each constructor sets
    // exactly one of the three pointers, which set() relies on; constexpr lets the tables below be
    // built at compile time.
    constexpr PhotoColumn(const char* column, TextSetter setter) : name(column), text(setter) {}
    constexpr PhotoColumn(const char* column, NumberSetter setter) : name(column), number(setter) {}
    constexpr PhotoColumn(const char* column, FlagSetter setter) : name(column), flag(setter) {}

    // Tests text, then number, and otherwise calls flag, so a column built with none of the three
    // would call a null member pointer; the constructors rule that out.
    void set(AlbumPhotoDO& photo, const QVariant& value) const {
        if (text) {
            (photo.*text)(value.toString());
        } else if (number) {
            (photo.*number)(value.toInt());
        } else {
            (photo.*flag)(value.toLongLong() != 0);
        }
    }

    // Views the string literal passed in, which has static storage, so the view stays valid for
    // the program's life.
    QLatin1StringView name;
    TextSetter text = nullptr;
    NumberSetter number = nullptr;
    FlagSetter flag = nullptr;
};

// The columns a photo record and its row share, from pID through attribute_05.
const PhotoColumn kPhotoKeyAndTextColumns[] = {
    {"pID", &AlbumPhotoDO::setPID},
    {"aID", &AlbumPhotoDO::setAID},
    {"pTitle", &AlbumPhotoDO::setPTitle},
    {"pTag", &AlbumPhotoDO::setPTag},
    {"pDescription", &AlbumPhotoDO::setPDescription},
    {"pCreateDate", &AlbumPhotoDO::setPCreateDate},
    {"pModifyDate", &AlbumPhotoDO::setPModifyDate},
    {"pOriginFilepath", &AlbumPhotoDO::setPOriginFilepath},
    {"pModifyFilepath", &AlbumPhotoDO::setPModifyFilepath},
    {"pStar", &AlbumPhotoDO::setPStar},
    {"attribute_01", &AlbumPhotoDO::setAttribute_01},
    {"attribute_02", &AlbumPhotoDO::setAttribute_02},
    {"attribute_03", &AlbumPhotoDO::setAttribute_03},
    {"attribute_04", &AlbumPhotoDO::setAttribute_04},
    {"attribute_05", &AlbumPhotoDO::setAttribute_05},
};

// The rest of a whole row; a record's coordinates start as "no location", so a NULL one stays so.
const PhotoColumn kPhotoStoreColumns[] = {
    {"cid", &AlbumPhotoDO::setCid},
    {"eid", &AlbumPhotoDO::setEid},
    {"isTemp", &AlbumPhotoDO::setIsTemp},
    {"platitude", &AlbumPhotoDO::setPlatitude},
    {"plongitude", &AlbumPhotoDO::setPlongitude},
};

// Takes the table by array reference so its length N is known and a range-for walks it; each name
// is turned into a QString for the map lookup on every row.
template <std::size_t N>
void copyColumns(const QVariantMap& row, const PhotoColumn (&columns)[N], AlbumPhotoDO& photo) {
    for (const PhotoColumn& column : columns) {
        if (const std::optional<QVariant> value = columnValue(row, QString(column.name))) {
            column.set(photo, *value);
        }
    }
}

// getPhotoByID uses this alone, so cid, eid, isTemp and the coordinates are not read from the row
// there.
void setPhotoKeyAndTextColumns(const QVariantMap& row, AlbumPhotoDO& photo) {
    copyColumns(row, kPhotoKeyAndTextColumns, photo);
}

// Both coordinates are set before any column is copied, so a NULL or missing platitude/plongitude
// keeps the no-location text; QString is implicitly shared, so every record points at the same
// text data.
std::shared_ptr<AlbumPhotoDO> newPhotoWithoutLocation() {
    // One shared text for every record rather than a new one each.
    static const QString noLocation = AlbumPhotoDO::kNoLocationText;
    auto photo = std::make_shared<AlbumPhotoDO>();
    photo->setPlatitude(noLocation);
    photo->setPlongitude(noLocation);
    return photo;
}

// Whole rows read in place: the columns are found once per statement, then every row's record
// is filled by position, as setPhotoDbDataToObject fills it from a row's map. Texts are read
// straight from the row (no QVariant), and a text equal to the column's previous one is shared.
class PhotoRowColumns {
public:
    // Key and text columns are added first, then the store columns, the same order
    // setPhotoDbDataToObject copies them in; a column the statement does not return is dropped
    // here and never tried on later rows.
    explicit PhotoRowColumns(const SqlRowReader& reader) {
        for (const PhotoColumn& column : kPhotoKeyAndTextColumns) {
            add(reader, column);
        }
        for (const PhotoColumn& column : kPhotoStoreColumns) {
            add(reader, column);
        }
    }

    // Text columns go through reader.text and are moved into the setter; other columns are read as
    // a QVariant and set only when not NULL, through PhotoColumn::set.
    std::shared_ptr<AlbumPhotoDO> photo(const SqlRowReader& reader) const {
        auto photo = newPhotoWithoutLocation();
        for (const auto& [index, column] : m_columns) {
            if (column->text) {
                if (std::optional<QString> text = reader.text(index)) {
                    ((*photo).*(column->text))(std::move(*text));
                }
            } else if (const QVariant value = reader.value(index); !value.isNull()) {
                column->set(*photo, value);
            }
        }
        return photo;
    }

private:
    // columnIndex gives a negative index when the statement has no such column; the stored pointer
    // refers into the static tables, so it outlives this object.
    void add(const SqlRowReader& reader, const PhotoColumn& column) {
        const int index = reader.columnIndex(column.name);
        if (index >= 0) {
            m_columns.emplace_back(index, &column);
        }
    }

    // Pairs of the reader's column index and the table entry that fills it, in the order the
    // constructor added them.
    std::vector<std::pair<int, const PhotoColumn*>> m_columns;
};

// Every field comes from the joined row when present and not NULL; the rest keep AlbumFolderDO's
// defaults.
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
    // Any non-zero aIsLock marks the album locked.
    copyFlag(row, QStringLiteral("aIsLock"), [&](bool v) { a.setIsLock(v); });
    copyText(row, QStringLiteral("attribute_01"), [&](const QString& v) { a.setAttribute_01(v); });
    copyText(row, QStringLiteral("attribute_02"), [&](const QString& v) { a.setAttribute_02(v); });
    copyText(row, QStringLiteral("attribute_03"), [&](const QString& v) { a.setAttribute_03(v); });
    copyText(row, QStringLiteral("attribute_04"), [&](const QString& v) { a.setAttribute_04(v); });
    copyText(row, QStringLiteral("attribute_05"), [&](const QString& v) { a.setAttribute_05(v); });
    // sNumber is the album's place on the home screen; the album queries order by it.
    copyInteger(row, QStringLiteral("sNumber"), [&](int v) { a.setSortNumber(v); });
    // aconID and cid tie the album to its condition and category rows; albumsFromQuery loads
    // photos by this cid, not by aID.
    copyInteger(row, QStringLiteral("aconID"), [&](int v) { a.setAconID(v); });
    copyInteger(row, QStringLiteral("cid"), [&](int v) { a.setCID(v); });
    return album;
}

// A LIKE pattern that finds the keyword anywhere, taking "%", "_" and the escape character
// itself literally (the statements say ESCAPE '\').
QString containsPattern(const QString& keyword) {
    // Example: keyword 50%_off gives %50\%\_off%, so the % and _ match only themselves; an empty
    // keyword gives %%, which matches every non-NULL text. The reserve covers the two wildcards,
    // and escapes only make the string grow past it.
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

// A function-local static: built on the first call, with initialisation that C++ makes
// thread-safe, and the same instance is returned for the rest of the run.
AlbumDBService& AlbumDBService::sharedAlbumDBService() {
    static AlbumDBService instance;
    return instance;
}

// Example: sortType 2 gives pModifyDate; -1 or 7 is logged and falls back to pTitle. The name
// comes from the fixed table, so it can be pasted into SQL where a "?" cannot stand.
QString AlbumDBService::sortColumn(int sortType) {
    if (sortType < 0 || sortType >= static_cast<int>(kSortColumns.size())) {
        platform::log(QStringLiteral("Unknown photo sort type %1: sorting by title").arg(sortType));
        sortType = 0;
    }
    return QString::fromLatin1(kSortColumns[static_cast<std::size_t>(sortType)]);
}

// pID breaks ties so equal sort values keep a fixed order; e.g. sortType 3 with HighestFirst gives
// "pStar desc, pID desc", and with LowestFirst "pStar, pID".
QString AlbumDBService::photoOrderClause(int sortType, PhotoOrder order) {
    const QString column = sortColumn(sortType);
    return order == PhotoOrder::HighestFirst ? column + QStringLiteral(" desc, pID desc")
                                             : column + QStringLiteral(", pID");
}

// Reading photos

AlbumDBService::PhotoList AlbumDBService::photosFromQuery(const QString& sql,
                                                          const QVariantList& arguments) {
    // The column map can only be built from a reader, which exists only inside the callback, so it
    // is made on the first row; with no rows it is never built and the list stays empty.
    PhotoList photos;
    std::optional<PhotoRowColumns> columns;
    const bool read = executeQueryEachRow(sql, arguments, [&](const SqlRowReader& row) {
        if (!columns) {
            columns.emplace(row);
        }
        photos.append(columns->photo(row));
    });
    if (!read) {  // a partial list would look complete to the caller
        return {};
    }
    return photos;
}

// Photos of a category, leaving out temporary ones, highest sort value first.
AlbumDBService::PhotoList AlbumDBService::getPhotosOfAlbumCategoryOrderBy(int cid, int sortType) {
    return photosFromQuery(
        QStringLiteral("select * from pelmora_photo where cid = ? and isTemp = 0 order by %1")
            .arg(photoOrderClause(sortType, PhotoOrder::HighestFirst)),
        {cid});
}

// The same escaped pattern is bound three times, so a photo matches when its tag, title or
// description contains the keyword; results come lowest sort value first, unlike the plain
// category list.
AlbumDBService::PhotoList AlbumDBService::getPhotosOfCategoryAlbumOrderByWithKeyword(
    int cid, int sortType, const QString& keyword) {
    const QString pattern = containsPattern(keyword);
    return photosFromQuery(
        QStringLiteral("select * from pelmora_photo where cid = ? and isTemp = 0 and (pTag like ? "
                       "escape '\\' or pTitle like ? escape '\\' or pDescription like ? escape "
                       "'\\') order by %1")
            .arg(photoOrderClause(sortType, PhotoOrder::LowestFirst)),
        {cid, pattern, pattern, pattern});
}

// Only temporary photos, across all albums, newest pModifyDate first.
AlbumDBService::PhotoList AlbumDBService::getAllTempPhotos() {
    return photosFromQuery(
        QStringLiteral("select * from pelmora_photo where isTemp = 1 order by pModifyDate desc"),
        {});
}

// insertPhoto writes "0" when attribute_01 is null, so new photos land here; an empty list,
// whether from no matches or a failed read, comes back as nullopt.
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

// Only the first row is used; the record is made with make_shared rather than
// newPhotoWithoutLocation and filled from the key and text columns, so cid, eid, isTemp and the
// coordinates keep AlbumPhotoDO's own defaults.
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

// Selects by aID with no isTemp condition, so temporary photos filed under the album are included.
AlbumDBService::PhotoList AlbumDBService::getPhotosOfAlbumOrderBy(int aID, int sortType) {
    return photosFromQuery(QStringLiteral("select * from pelmora_photo where aID = ? order by %1")
                               .arg(photoOrderClause(sortType, PhotoOrder::HighestFirst)),
                           {aID});
}

// An empty map gives nullptr; otherwise the fields match what PhotoRowColumns fills for a row of
// the same statement.
std::shared_ptr<AlbumPhotoDO> AlbumDBService::setPhotoDbDataToObject(const QVariantMap& row) {
    if (row.isEmpty()) {
        return nullptr;
    }
    auto photo = newPhotoWithoutLocation();
    copyColumns(row, kPhotoKeyAndTextColumns, *photo);
    copyColumns(row, kPhotoStoreColumns, *photo);
    return photo;
}

// Keys and counts

int AlbumDBService::integerFromQuery(const QString& sql, const QVariantList& arguments,
                                     const QString& key) {
    // A failed query, no rows, or a NULL value all give 0; e.g. max(pID) over an empty table is
    // NULL, so getMaxPhotoID returns 0. The key must match the name the driver gives the selected
    // expression.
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

// The maximum is taken only among albums sharing this album's aconID.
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
    // A failed query yields an empty list, indistinguishable here from no albums.
    AlbumList albums;
    const std::optional<SqlRows> rows = executeQueryArguments(sql, arguments);
    if (!rows) {
        return albums;
    }
    albums.reserve(rows->size());
    for (const QVariantMap& row : *rows) {
        std::shared_ptr<AlbumFolderDO> album = albumFromRow(row);
        // Each album's photos are read by its category id and its own sort type, one query per
        // album.
        if (withPhotos) {
            album->setPhotos(std::make_shared<PhotoList>(
                getPhotosOfAlbumCategoryOrderBy(album->cID(), album->sortType())));
        }
        albums.append(std::move(album));
    }
    return albums;
}

// Albums in home-screen order by sNumber.
AlbumDBService::AlbumList AlbumDBService::getAllCategoryAlbumsWithPhotos(bool withPhotos) {
    return albumsFromQuery(kAlbumJoin + QStringLiteral(" order by a.sNumber"), {}, withPhotos);
}

std::shared_ptr<AlbumFolderDO> AlbumDBService::getAlbumOfCategoryByIDWithPhotos(int cid,
                                                                                bool withPhotos) {
    // Only the first album is wanted, so its photos are loaded alone.
    const AlbumList albums = albumsFromQuery(
        kAlbumJoin + QStringLiteral(" and con.cid = ? order by a.sNumber"), {cid}, false);
    // No matching category gives nullptr; with several matches only the lowest sNumber is
    // returned.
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
    // Fills missing coordinates on the caller's record as well as in the row, so the record
    // matches what was stored; they are bound directly since neither is null by then.
    const QString noLocation = AlbumPhotoDO::kNoLocationText;
    if (photo.platitude().isNull()) {
        photo.setPlatitude(noLocation);
    }
    if (photo.plongitude().isNull()) {
        photo.setPlongitude(noLocation);
    }
    // A null backup mark is stored as "0", the value getAllNotBackupPhotos looks for.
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

// Here null coordinates become empty texts, not the no-location text insertPhoto uses, and the
// record is changed before the write.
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

// The record is marked not temporary before the statement runs, whatever its result.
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

// Only cid is cleared to 0; aID stays, so getPhotosOfAlbumOrderBy still finds the photo while the
// category queries do not.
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

// Binds album.cID(), so the record must already carry the category's id when this runs.
bool AlbumDBService::insertAlbumCondition(const AlbumFolderDO& album) {
    return executeNonQueryArguments(
        QStringLiteral("insert into trevask_condition(actype, cid) values(?,?)"),
        {album.acType(), album.cID()});
}

// Binds aconID, so the condition row's id must already be on the record.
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

// Writes aName, but reads take the title from the category's cname, so a renamed album shows its
// new title only after updateAlbumOfCategory too.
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

// aIcon is set to the given photo id.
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

// The deletes run in order photos, album, sort row and stop at the first failure; commit happens
// only when all three succeed. The album's category and condition rows are not touched here.
bool AlbumDBService::transactionDeleteAlbum(const AlbumFolderDO& album) {
    SqlTransaction transaction(connection());
    if (!transaction.isActive() || !deletePhotosOfAlbum(album) || !deleteAlbum(album) ||
        !deleteAlbumSort(album)) {
        return false;  // rolled back
    }
    return transaction.commit();
}

// Example: deleting the row with sNumber 2 while rows 3 and 4 follow gives those aIDs sNumber 2
// and 3 through updateAlbumSortNumber. A failed select leaves the loop with no rows, and only the
// delete's result is returned.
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
