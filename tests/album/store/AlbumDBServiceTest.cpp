/*
 * Exercises the album database service against a freshly seeded SQLite database in each test.
 * SetUp builds a BaseMgrService to point the shared connection at this test's database, and
 * TearDown closes that connection. The helpers file an album as three rows (category, condition
 * and album) and photos with keys predicted from the current maxima. Tests read data back through
 * the service's getters, and through stored() as raw column values with their SQLite storage
 * class. They cover key allocation, defaults written on insert, NULL handling, sort orders and
 * tie-breaks, literal keyword search, backup and temporary flags, the three-row album join,
 * transactional deletion, and what each call returns once its table is gone.
 */
#include "album/store/AlbumDBService.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

class AlbumDBServiceTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The singleton outlives each test's sandbox; a new service points the shared connection
        // at this test's freshly seeded database.
        BaseMgrService reopen;
    }

    void TearDown() override {
        // Closing the singleton connection here means the next test's reopen in SetUp starts from
        // that test's own database.
        SqliteWrapper::getInstense().close();
        PlatformTest::TearDown();
    }

    AlbumDBService& db() { return AlbumDBService::sharedAlbumDBService(); }

    // Files a new album the way the album service does: keys predicted as largest + 1.
    std::shared_ptr<AlbumFolderDO> makeAlbum(const QString& title, int sortType = 0,
                                             int sortNumber = 1) {
        auto album = std::make_shared<AlbumFolderDO>();
        album->setAlbumTitle(title);
        album->setDescrption(title + QStringLiteral(" description"));
        album->setACreateDate(QStringLiteral("2011-05-03 10:22:11 +0000"));
        album->setAModifyDate(QStringLiteral("2011-05-04 10:22:11 +0000"));
        album->setColorType(QStringLiteral("Wood"));
        album->setPass(QStringLiteral(""));
        album->setSortType(sortType);
        album->setSortNumber(sortNumber);
        album->setCID(db().getMaxCategoryID() + 1);
        album->setAconID(db().getMaxConditionID() + 1);
        album->setAlbumID(db().getMaxAlbumID() + 1);
        album->setAPath(QStringLiteral("A%1").arg(album->albumID(), 8, 10, QLatin1Char('0')));
        EXPECT_TRUE(db().insertAlbumCategory(*album));
        EXPECT_TRUE(db().insertAlbumCondition(*album));
        EXPECT_TRUE(db().insertAlbum(*album));
        return album;
    }

    // The free-text fields of one photo. star is stored as text, and an empty QString leaves its
    // field unset.
    struct PhotoText {
        QString title;
        QString created;
        QString modified;
        QString star;
        QString tag;
        QString description;
    };

    // After inserting, runs updatePhoto on the same record, so the values pass through both write
    // paths of the service.
    std::shared_ptr<AlbumPhotoDO> filePhoto(const AlbumFolderDO& album, const PhotoText& text) {
        auto photo = std::make_shared<AlbumPhotoDO>();
        photo->setPID(db().getMaxPhotoID() + 1);
        photo->setAID(album.albumID());
        photo->setCid(album.cID());
        photo->setPTitle(text.title);
        photo->setPCreateDate(text.created);
        photo->setPModifyDate(text.modified);
        photo->setPTag(text.tag);
        photo->setPDescription(text.description);
        photo->setPStar(text.star);
        EXPECT_TRUE(db().insertPhoto(*photo));
        EXPECT_TRUE(db().updatePhoto(*photo));
        return photo;
    }

    // Both dates are the same fixed text, star is "0", and tag and description stay null.
    std::shared_ptr<AlbumPhotoDO> fileTitled(const AlbumFolderDO& album, const QString& title) {
        return filePhoto(album, {title, QStringLiteral("2011-05-03 10:22:11 +0000"),
                                 QStringLiteral("2011-05-03 10:22:11 +0000"), QStringLiteral("0"),
                                 QString(), QString()});
    }

    // A temporary photo; given a category it carries its key, so only the temporary flag keeps
    // it out of that category's photos.
    std::shared_ptr<AlbumPhotoDO> fileTemp(const QString& title, const QString& modified,
                                           const AlbumFolderDO* category = nullptr) {
        auto photo = std::make_shared<AlbumPhotoDO>();
        photo->setPID(db().getMaxPhotoID() + 1);
        if (category != nullptr) {
            photo->setCid(category->cID());
        }
        photo->setPTitle(title);
        photo->setPModifyDate(modified);
        photo->setIsTemp(true);
        EXPECT_TRUE(db().insertPhoto(*photo));
        return photo;
    }

    // The value and storage class of one column of one photo row.
    QString stored(int pID, const QString& column) {
        // typeof gives the storage class and ifnull turns NULL into an empty text. A NULL column
        // therefore reads "null:", and the text 0 reads "text:0". The column name is spliced into
        // the statement, so only column names from this file are passed.
        const auto rows = db().executeQuery(
            QStringLiteral("select typeof(%1) || ':' || ifnull(%1, '') as v from pelmora_photo "
                           "where pID = ?")
                .arg(column),
            pID);
        // A missing row, or a failed query, reads as "<no row>" so a comparison fails with a
        // visible value.
        return rows && rows->size() == 1 ? rows->first().value(QStringLiteral("v")).toString()
                                         : QStringLiteral("<no row>");
    }
};

// Reduces a photo list to its titles in order, so orders can be compared as string lists.
QStringList titles(const AlbumDBService::PhotoList& photos) {
    QStringList result;
    for (const auto& photo : photos) {
        result << photo->pTitle();
    }
    return result;
}

TEST_F(AlbumDBServiceTest, KeysAndCountsAreZeroOnEmptyTablesAndNewRowsGetLargestPlusOne) {
    EXPECT_EQ(db().getMaxPhotoID(), 0);
    EXPECT_EQ(db().getMaxAlbumID(), 0);
    EXPECT_EQ(db().getMaxCategoryID(), 0);
    EXPECT_EQ(db().getMaxConditionID(), 0);
    // A default AlbumFolderDO has no condition key set, and the answer is 0.
    EXPECT_EQ(db().getMaxSortNumber(AlbumFolderDO()), 0);
    EXPECT_EQ(db().getPhotoCountOfAlbumCategory(1), 0);
    EXPECT_EQ(db().getMaxPhotoIDOfAlbumCategory(1), 0);

    const auto first = makeAlbum(QStringLiteral("First"));
    const auto second = makeAlbum(QStringLiteral("Second"));
    EXPECT_EQ(first->cID(), 1);
    EXPECT_EQ(second->cID(), 2);
    EXPECT_EQ(db().getMaxAlbumID(), 2);
    EXPECT_EQ(db().getMaxConditionID(), 2);
    EXPECT_EQ(db().getMaxSortNumber(*second), 1);
    // A new album's condition key is not set yet when its sort number is asked for.
    EXPECT_EQ(db().getMaxSortNumber(AlbumFolderDO()), 0);

    const auto photo = fileTitled(*first, QStringLiteral("a"));
    EXPECT_EQ(photo->pID(), 1);
    fileTitled(*first, QStringLiteral("b"));
    // The temporary photo carries the first album's category key. It gets key 3, yet the count and
    // the largest key of that category below still leave it out.
    fileTemp(QStringLiteral("temp"), QStringLiteral("2011-05-03 10:22:11 +0000"), first.get());
    EXPECT_EQ(db().getMaxPhotoID(), 3);
    EXPECT_EQ(db().getPhotoCountOfAlbumCategory(first->cID()), 2) << "the temporary photo is apart";
    EXPECT_EQ(db().getMaxPhotoIDOfAlbumCategory(first->cID()), 2);
    EXPECT_EQ(db().getPhotoCountOfAlbumCategory(second->cID()), 0);

    // The keys the service predicts are the keys the database gives, also after a deletion.
    ASSERT_TRUE(db().deleteAlbum(*second));
    ASSERT_TRUE(db().deleteAlbumCategory(*second));
    ASSERT_TRUE(db().deleteAlbumCondition(*second));
    const auto again = makeAlbum(QStringLiteral("Again"));
    EXPECT_EQ(again->cID(), 2);
    EXPECT_EQ(again->aconID(), 2);
    EXPECT_EQ(again->albumID(), 2);
    // Passing false skips loading the album's photos; the album is found by category key 2.
    const auto found = db().getAlbumOfCategoryByIDWithPhotos(2, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->albumTitle(), QStringLiteral("Again"));
}

TEST_F(AlbumDBServiceTest, InsertedPhotoReadsBackWithItsRules) {
    const auto album = makeAlbum(QStringLiteral("Trips"));
    AlbumPhotoDO photo;
    photo.setPID(1);
    photo.setAID(album->albumID());
    photo.setCid(album->cID());
    photo.setPTitle(QStringLiteral("P00000001"));
    photo.setPCreateDate(QStringLiteral("2011-05-03 10:22:11 +0000"));
    photo.setPModifyDate(QStringLiteral("2011-05-04 10:22:11 +0000"));
    photo.setPOriginFilepath(QStringLiteral("P00000001/origin.jpg"));
    // The record has no coordinates, tag or backup flag set before the insert.
    ASSERT_TRUE(db().insertPhoto(photo));
    // The missing coordinates are set on the record; the missing backup flag only in the row.
    EXPECT_EQ(photo.platitude(), QStringLiteral("9999999.0"));
    EXPECT_EQ(photo.plongitude(), QStringLiteral("9999999.0"));
    EXPECT_TRUE(photo.attribute_01().isNull());
    // The backup flag is written as text "0", while the record's field stays null.
    EXPECT_EQ(stored(1, QStringLiteral("attribute_01")), QStringLiteral("text:0"));
    EXPECT_EQ(stored(1, QStringLiteral("pTag")), QStringLiteral("null:"));
    // isTemp is stored as an integer 0 for a photo that is not temporary.
    EXPECT_EQ(stored(1, QStringLiteral("isTemp")), QStringLiteral("integer:0"));
    EXPECT_EQ(stored(1, QStringLiteral("platitude")), QStringLiteral("text:9999999.0"));

    const auto photos = db().getPhotosOfAlbumCategoryOrderBy(album->cID(), 0);
    ASSERT_EQ(photos.size(), 1);
    const AlbumPhotoDO& read = *photos.first();
    EXPECT_EQ(read.pID(), 1);
    EXPECT_EQ(read.aID(), album->albumID());
    EXPECT_EQ(read.cid(), album->cID());
    // eid was never set and reads back as 0.
    EXPECT_EQ(read.eid(), 0);
    EXPECT_FALSE(read.isTemp());
    EXPECT_EQ(read.pTitle(), QStringLiteral("P00000001"));
    EXPECT_EQ(read.pCreateDate(), QStringLiteral("2011-05-03 10:22:11 +0000"));
    EXPECT_EQ(read.pModifyDate(), QStringLiteral("2011-05-04 10:22:11 +0000"));
    EXPECT_EQ(read.pOriginFilepath(), QStringLiteral("P00000001/origin.jpg"));
    EXPECT_EQ(read.attribute_01(), QStringLiteral("0"));
    EXPECT_TRUE(read.pTag().isNull()) << "a NULL column leaves the field empty";
    EXPECT_TRUE(read.pModifyFilepath().isNull());
}

TEST_F(AlbumDBServiceTest, NullCoordinatesReadAsNoLocationExceptThroughGetPhotoByID) {
    const auto album = makeAlbum(QStringLiteral("Trips"));
    const auto photo = fileTitled(*album, QStringLiteral("x"));
    // Writes NULL straight into both coordinate columns, which the service itself does not do.
    ASSERT_TRUE(db().executeNonQuery(
        QStringLiteral("update pelmora_photo set platitude = null, plongitude = null")));

    const auto listed = db().getPhotosOfAlbumCategoryOrderBy(album->cID(), 0);
    ASSERT_EQ(listed.size(), 1);
    // The category listing turns NULL coordinates into the same no-location text the insert
    // writes, so hasLocation() is false.
    EXPECT_EQ(listed.first()->platitude(), QStringLiteral("9999999.0"));
    EXPECT_EQ(listed.first()->plongitude(), QStringLiteral("9999999.0"));
    EXPECT_FALSE(listed.first()->hasLocation());

    const auto byID = db().getPhotoByID(photo->pID());
    ASSERT_TRUE(byID);
    EXPECT_EQ(byID->pTitle(), QStringLiteral("x"));
    EXPECT_EQ(byID->aID(), album->albumID());
    // getPhotoByID keeps the NULLs as null strings.
    EXPECT_TRUE(byID->platitude().isNull());
    EXPECT_TRUE(byID->plongitude().isNull());
    EXPECT_EQ(byID->cid(), 0) << "getPhotoByID fills pID through attribute_05 only";
    // A key one past the only photo's key finds nothing.
    EXPECT_FALSE(db().getPhotoByID(photo->pID() + 1));

    // Converting an empty row gives no object.
    EXPECT_FALSE(AlbumDBService::setPhotoDbDataToObject({}));
}

TEST_F(AlbumDBServiceTest, AlbumPhotosComeInEachSortOrderHighestFirstAndSearchLowestFirst) {
    const auto album = makeAlbum(QStringLiteral("Sorted"));
    const auto other = makeAlbum(QStringLiteral("Other"));
    // Each column orders the three photos differently.
    filePhoto(*album, {QStringLiteral("b"), QStringLiteral("2011-01-03 00:00:00 +0000"),
                       QStringLiteral("2011-02-01 00:00:00 +0000"), QStringLiteral("2"),
                       QStringLiteral("x"), QString()});
    filePhoto(*album, {QStringLiteral("c"), QStringLiteral("2011-01-01 00:00:00 +0000"),
                       QStringLiteral("2011-02-02 00:00:00 +0000"), QStringLiteral("1"),
                       QStringLiteral("x"), QString()});
    filePhoto(*album, {QStringLiteral("a"), QStringLiteral("2011-01-02 00:00:00 +0000"),
                       QStringLiteral("2011-02-03 00:00:00 +0000"), QStringLiteral("3"),
                       QStringLiteral("x"), QString()});
    // The photo in the other album and the temporary photo must stay out of every list below.
    fileTitled(*other, QStringLiteral("z"));
    fileTemp(QStringLiteral("y"), QStringLiteral("2011-05-03 10:22:11 +0000"), album.get());

    const struct {
        int sortType;
        QStringList descending;
        bool logsUnknownType;
    } cases[] = {
        {0, {"c", "b", "a"}, false},
        {1, {"b", "a", "c"}, false},
        {2, {"a", "c", "b"}, false},
        {3, {"a", "b", "c"}, false},
        // A damaged sort type falls back to the title instead of reaching the statement.
        {4, {"c", "b", "a"}, true},
        {-1, {"c", "b", "a"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortType);
        LogCapture capture;
        EXPECT_EQ(titles(db().getPhotosOfAlbumCategoryOrderBy(album->cID(), c.sortType)),
                  c.descending);
        QStringList ascending = c.descending;
        std::reverse(ascending.begin(), ascending.end());
        // The keyword search returns the same photos in the reverse order, lowest first. Keyword
        // "x" matches only the three tags.
        EXPECT_EQ(titles(db().getPhotosOfCategoryAlbumOrderByWithKeyword(album->cID(), c.sortType,
                                                                         QStringLiteral("x"))),
                  ascending);
        EXPECT_EQ(titles(db().getPhotosOfAlbumOrderBy(album->albumID(), c.sortType)), c.descending);
        // Only the out-of-range types 4 and -1 log, and no case logs an SQLite error, which shows
        // the fallback keeps the bad type out of the statement.
        EXPECT_EQ(capture.contains(QStringLiteral("Unknown photo sort type")), c.logsUnknownType);
        EXPECT_FALSE(capture.contains(QStringLiteral("SQLite")));
    }
}

// Photos equal in the sort column (filed in the same second, equally rated, equally titled) still
// come in one order, the same at every read: the one filed last first, and last in the search.
TEST_F(AlbumDBServiceTest, PhotosEqualInTheSortColumnComeLastFiledFirst) {
    const auto album = makeAlbum(QStringLiteral("Ties"));
    QList<int> filedKeys;
    // Four photos with equal titles, dates and stars, so only their keys (1 to 4 here) can break
    // the ties.
    for (int i = 0; i < 4; ++i) {
        filedKeys << fileTitled(*album, QStringLiteral("same"))->pID();
    }
    QList<int> lastFiledFirst = filedKeys;
    std::sort(lastFiledFirst.begin(), lastFiledFirst.end(), std::greater<>());
    QList<int> firstFiledFirst = filedKeys;
    std::sort(firstFiledFirst.begin(), firstFiledFirst.end());
    const auto keys = [](const AlbumDBService::PhotoList& photos) {
        QList<int> result;
        for (const auto& photo : photos) {
            result << photo->pID();
        }
        return result;
    };
    for (int sortType = 0; sortType < 4; ++sortType) {
        SCOPED_TRACE(sortType);
        // Every sort type gives 4, 3, 2, 1 in both listings and 1, 2, 3, 4 in the search.
        EXPECT_EQ(keys(db().getPhotosOfAlbumCategoryOrderBy(album->cID(), sortType)),
                  lastFiledFirst);
        EXPECT_EQ(keys(db().getPhotosOfAlbumOrderBy(album->albumID(), sortType)), lastFiledFirst);
        EXPECT_EQ(keys(db().getPhotosOfCategoryAlbumOrderByWithKeyword(album->cID(), sortType,
                                                                       QStringLiteral("same"))),
                  firstFiledFirst);
    }
}

TEST_F(AlbumDBServiceTest, KeywordsMatchLiterallyInTitleTagOrDescription) {
    const auto album = makeAlbum(QStringLiteral("Search"));
    const auto other = makeAlbum(QStringLiteral("Other"));
    const QString date = QStringLiteral("2011-05-03 10:22:11 +0000");
    // Besides the five photos in this album, a photo in another album and a temporary photo both
    // contain "beach". No case finds them.
    filePhoto(*album, {QStringLiteral("Beach"), date, date, QString(), QString(), QString()});
    filePhoto(*album, {QStringLiteral("t2"), date, date, QString(), QStringLiteral("100% sure"),
                       QString()});
    filePhoto(*album, {QStringLiteral("t3"), date, date, QString(), QString(),
                       QStringLiteral("my_file on the beach")});
    filePhoto(*album, {QStringLiteral("t4"), date, date, QString(), QStringLiteral("1000 sure"),
                       QStringLiteral("myXfile")});
    filePhoto(*album, {QStringLiteral("t5"), date, date, QString(), QString(),
                       QStringLiteral("back\\slash")});
    filePhoto(*other,
              {QStringLiteral("beach elsewhere"), date, date, QString(), QString(), QString()});
    fileTemp(QStringLiteral("temp beach"), date, album.get());

    const struct {
        QString keyword;
        QStringList found;  // ascending by title
    } cases[] = {
        {QStringLiteral("BEACH"), {"Beach", "t3"}},
        {QStringLiteral("each"), {"Beach", "t3"}},
        {QStringLiteral("%"), {"t2"}},
        {QStringLiteral("0% s"), {"t2"}},
        {QStringLiteral("_"), {"t3"}},
        {QStringLiteral("my_file"), {"t3"}},
        {QStringLiteral("\\"), {"t5"}},
        {QStringLiteral("\\s"), {"t5"}},
        {QStringLiteral("\\%"), {}},
        {QStringLiteral("nothing"), {}},
        {QString(), {"Beach", "t2", "t3", "t4", "t5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        EXPECT_EQ(
            titles(db().getPhotosOfCategoryAlbumOrderByWithKeyword(album->cID(), 0, c.keyword)),
            c.found);
    }
}

TEST_F(AlbumDBServiceTest, AllNotBackupPhotosIsNulloptWhenNoneAndSkipsTemporaryPhotos) {
    // With no photos the answer is an empty optional, not an empty list; the same holds once every
    // photo is backed up.
    EXPECT_FALSE(db().getAllNotBackupPhotos().has_value()) << "no photos at all";

    const auto album = makeAlbum(QStringLiteral("Backup"));
    const auto zero = fileTitled(*album, QStringLiteral("zero"));
    const auto empty = fileTitled(*album, QStringLiteral("empty"));
    const auto none = fileTitled(*album, QStringLiteral("none"));
    const auto done = fileTitled(*album, QStringLiteral("done"));
    // The temporary photo is never backed up, yet it must not be listed.
    fileTemp(QStringLiteral("temp"), QStringLiteral("2011-05-03 10:22:11 +0000"));
    // Text "0" (written on insert), an empty text and NULL all count as not backed up, and only
    // "1" counts as done.
    empty->setAttribute_01(QStringLiteral(""));
    ASSERT_TRUE(db().updatePhotoBackupStatus(*empty));
    ASSERT_TRUE(db().updatePhotoBackupStatus(*none));  // never set: NULL
    EXPECT_EQ(stored(none->pID(), QStringLiteral("attribute_01")), QStringLiteral("null:"));
    done->setAttribute_01(QStringLiteral("1"));
    ASSERT_TRUE(db().updatePhotoBackupStatus(*done));

    const auto pending = db().getAllNotBackupPhotos();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(titles(*pending), (QStringList{"zero", "empty", "none"}));

    for (const auto& photo : *pending) {
        photo->setAttribute_01(QStringLiteral("1"));
        ASSERT_TRUE(db().updatePhotoBackupStatus(*photo));
    }
    EXPECT_FALSE(db().getAllNotBackupPhotos().has_value()) << "every photo backed up";
}

TEST_F(AlbumDBServiceTest, TemporaryPhotosComeLastEditedFirstAndFileIntoAnAlbum) {
    EXPECT_TRUE(db().getAllTempPhotos().isEmpty());
    const auto older =
        fileTemp(QStringLiteral("older"), QStringLiteral("2011-05-03 10:00:00 +0000"));
    const auto newer =
        fileTemp(QStringLiteral("newer"), QStringLiteral("2011-05-03 11:00:00 +0000"));
    // Temporary photos come newest modify date first.
    EXPECT_EQ(titles(db().getAllTempPhotos()), (QStringList{"newer", "older"}));
    const auto temps = db().getAllTempPhotos();
    EXPECT_TRUE(temps.first()->isTemp());
    EXPECT_EQ(temps.first()->cid(), 0);

    const auto album = makeAlbum(QStringLiteral("Filed"));
    // Filing clears the temporary flag on the record too, and the photo then lists under the album
    // with the album's key.
    ASSERT_TRUE(db().updateTempPhotoIntoCategory(*older, *album));
    EXPECT_FALSE(older->isTemp());
    EXPECT_EQ(titles(db().getAllTempPhotos()), QStringList{"newer"});
    const auto filed = db().getPhotosOfAlbumCategoryOrderBy(album->cID(), 0);
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(filed.first()->pID(), older->pID());
    EXPECT_EQ(filed.first()->aID(), album->albumID());
}

TEST_F(AlbumDBServiceTest, PhotoWritesChangeOnlyTheirPhoto) {
    const auto album = makeAlbum(QStringLiteral("From"));
    const auto target = makeAlbum(QStringLiteral("To"));
    const auto photo = fileTitled(*album, QStringLiteral("photo"));
    const auto bystander = fileTitled(*album, QStringLiteral("bystander"));

    photo->setPTitle(QStringLiteral("renamed"));
    photo->setPTag(QStringLiteral("tag"));
    photo->setPDescription(QStringLiteral("words"));
    photo->setPStar(QStringLiteral("4"));
    ASSERT_TRUE(db().updatePhoto(*photo));
    // updatePhotoModifyDate writes only the modify date, which updatePhoto above left unchanged.
    photo->setPModifyDate(QStringLiteral("2012-01-01 00:00:00 +0000"));
    ASSERT_TRUE(db().updatePhotoModifyDate(*photo));
    const auto read = db().getPhotoByID(photo->pID());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pTitle(), QStringLiteral("renamed"));
    EXPECT_EQ(read->pTag(), QStringLiteral("tag"));
    EXPECT_EQ(read->pDescription(), QStringLiteral("words"));
    EXPECT_EQ(read->pStar(), QStringLiteral("4"));
    EXPECT_EQ(read->pModifyDate(), QStringLiteral("2012-01-01 00:00:00 +0000"));
    // The photo next to the one updated keeps its title.
    EXPECT_EQ(db().getPhotoByID(bystander->pID())->pTitle(), QStringLiteral("bystander"));

    // Missing coordinates are written as empty texts, not NULL.
    photo->setPlatitude(QStringLiteral("48.858370"));
    photo->setPlongitude(QString());
    ASSERT_TRUE(db().updatePhotoLocation(*photo));
    EXPECT_EQ(photo->plongitude(), QStringLiteral(""));
    EXPECT_FALSE(photo->plongitude().isNull());
    EXPECT_EQ(stored(photo->pID(), QStringLiteral("platitude")), QStringLiteral("text:48.858370"));
    EXPECT_EQ(stored(photo->pID(), QStringLiteral("plongitude")), QStringLiteral("text:"));

    // The move changes only the row, so the record still holds the old category key.
    ASSERT_TRUE(db().updatePhotoIntoCategory(*photo, *target));
    EXPECT_EQ(photo->cid(), album->cID()) << "the record is not changed";
    EXPECT_EQ(titles(db().getPhotosOfAlbumCategoryOrderBy(target->cID(), 0)),
              QStringList{"renamed"});
    EXPECT_EQ(titles(db().getPhotosOfAlbumCategoryOrderBy(album->cID(), 0)),
              QStringList{"bystander"});

    // Removing a photo from its category drops it from the album's list but keeps the row.
    ASSERT_TRUE(db().removePhotoFromCategory(*bystander));
    EXPECT_TRUE(db().getPhotosOfAlbumCategoryOrderBy(album->cID(), 0).isEmpty());
    EXPECT_TRUE(db().getPhotoByID(bystander->pID())) << "removed from the album, not deleted";

    ASSERT_TRUE(db().deletePhoto(*bystander));
    EXPECT_FALSE(db().getPhotoByID(bystander->pID()));
    EXPECT_TRUE(db().getPhotoByID(photo->pID()));
    // A moved photo belongs to its new album row.
    ASSERT_TRUE(db().deletePhotosOfAlbum(*album));
    EXPECT_TRUE(db().getPhotoByID(photo->pID()));
    ASSERT_TRUE(db().deletePhotosOfAlbum(*target));
    EXPECT_EQ(db().getMaxPhotoID(), 0);
}

TEST_F(AlbumDBServiceTest, AlbumsAreTheJoinOfThreeRowsInSortNumberOrder) {
    // Later has sort number 5, while First and Tied share 1 and are filed in that order.
    const auto later = makeAlbum(QStringLiteral("Later"), 2, 5);
    const auto first = makeAlbum(QStringLiteral("First"), 1, 1);
    const auto tied = makeAlbum(QStringLiteral("Tied"), 0, 1);
    // A condition of another kind is not an album.
    ASSERT_TRUE(db().executeNonQuery(
        QStringLiteral("insert into trevask_condition(actype, cid) values(1, ?)"), first->cID()));

    auto albums = db().getAllCategoryAlbumsWithPhotos(false);
    ASSERT_EQ(albums.size(), 3);
    EXPECT_EQ(albums[0]->albumTitle(), QStringLiteral("First")) << "equal numbers in row order";
    EXPECT_EQ(albums[1]->albumTitle(), QStringLiteral("Tied"));
    EXPECT_EQ(albums[2]->albumTitle(), QStringLiteral("Later"));
    const AlbumFolderDO& read = *albums[2];
    EXPECT_EQ(read.albumID(), later->albumID());
    EXPECT_EQ(read.cID(), later->cID());
    EXPECT_EQ(read.aconID(), later->aconID());
    EXPECT_EQ(read.acType(), 0);
    EXPECT_EQ(read.descrption(), QStringLiteral("Later description"));
    EXPECT_EQ(read.pass(), QStringLiteral(""));
    EXPECT_EQ(read.aPath(), later->aPath());
    EXPECT_EQ(read.aCreateDate(), later->aCreateDate());
    EXPECT_EQ(read.aModifyDate(), later->aModifyDate());
    EXPECT_EQ(read.colorType(), QStringLiteral("Wood"));
    EXPECT_EQ(read.sortType(), 2);
    EXPECT_EQ(read.sortNumber(), 5);
    EXPECT_FALSE(read.isLock());
    EXPECT_TRUE(read.attribute_01().isNull());
    // With false, photos() stays null instead of holding an empty list.
    EXPECT_FALSE(read.photos()) << "photos not asked for";

    // Updates: the title is read from the category row, the rest from the album row.
    AlbumFolderDO changed = read;
    changed.setAlbumTitle(QStringLiteral("Renamed"));
    changed.setColorType(QStringLiteral("Blue"));
    changed.setIsLock(true);
    changed.setViewType(1);
    changed.setSortType(3);
    changed.setSortNumber(0);
    // updateAlbum writes colour, lock, view type and sort type but not the title;
    // updateAlbumWithIcon stores icon key 42.
    ASSERT_TRUE(db().updateAlbum(changed));
    ASSERT_TRUE(db().updateAlbumSortNumber(changed));
    ASSERT_TRUE(db().updateAlbumWithIcon(changed, 42));
    auto reread = db().getAlbumOfCategoryByIDWithPhotos(later->cID(), false);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->albumTitle(), QStringLiteral("Later"));
    EXPECT_EQ(reread->colorType(), QStringLiteral("Blue"));
    EXPECT_TRUE(reread->isLock());
    EXPECT_EQ(reread->viewType(), 1);
    EXPECT_EQ(reread->sortType(), 3);
    EXPECT_EQ(reread->iconID(), 42);
    // Only updateAlbumOfCategory writes the title. With its sort number now 0, Renamed leads the
    // full list.
    ASSERT_TRUE(db().updateAlbumOfCategory(changed));
    EXPECT_EQ(db().getAlbumOfCategoryByIDWithPhotos(later->cID(), false)->albumTitle(),
              QStringLiteral("Renamed"));
    EXPECT_EQ(db().getAllCategoryAlbumsWithPhotos(false).first()->albumTitle(),
              QStringLiteral("Renamed"));

    // Each of the three rows alone takes the album out of every list.
    ASSERT_TRUE(db().deleteAlbumCondition(*tied));
    EXPECT_FALSE(db().getAlbumOfCategoryByIDWithPhotos(tied->cID(), false));
    ASSERT_TRUE(db().deleteAlbumCategory(*first));
    ASSERT_TRUE(db().deleteAlbum(changed));
    EXPECT_TRUE(db().getAllCategoryAlbumsWithPhotos(false).isEmpty());
}

TEST_F(AlbumDBServiceTest, AlbumsWithPhotosLoadEachAlbumInItsOwnSortOrder) {
    const auto byTitle = makeAlbum(QStringLiteral("ByTitle"), 0, 1);
    const auto byStar = makeAlbum(QStringLiteral("ByStar"), 3, 2);
    const auto empty = makeAlbum(QStringLiteral("Empty"), 1, 3);
    const QString date = QStringLiteral("2011-05-03 10:22:11 +0000");
    for (const auto& album : {byTitle, byStar}) {
        filePhoto(*album, {QStringLiteral("a"), date, date, QStringLiteral("2"), {}, {}});
        filePhoto(*album, {QStringLiteral("b"), date, date, QStringLiteral("1"), {}, {}});
    }
    // A sort type outside 0 to 3 in a stored row orders by title.
    ASSERT_TRUE(db().executeNonQuery(
        QStringLiteral("update pelmora_album set aSortType = 9 where aID = ?"), empty->albumID()));
    filePhoto(*empty, {QStringLiteral("a"), date, date, QStringLiteral("2"), {}, {}});
    filePhoto(*empty, {QStringLiteral("b"), date, date, QStringLiteral("1"), {}, {}});

    LogCapture capture;
    const auto albums = db().getAllCategoryAlbumsWithPhotos(true);
    ASSERT_EQ(albums.size(), 3);
    for (const auto& album : albums) {
        ASSERT_TRUE(album->photos());
    }
    // ByTitle (type 0) gives b, a, and ByStar (type 3) gives star 2 before 1. Empty's stored type
    // 9 falls back to title, giving b, a; it reads back as 9 and logs no SQLite error.
    EXPECT_EQ(titles(*albums[0]->photos()), (QStringList{"b", "a"}));
    EXPECT_EQ(titles(*albums[1]->photos()), (QStringList{"a", "b"}));
    EXPECT_EQ(titles(*albums[2]->photos()), (QStringList{"b", "a"}));
    EXPECT_EQ(albums[2]->sortType(), 9);
    EXPECT_FALSE(capture.contains(QStringLiteral("SQLite")));

    const auto one = db().getAlbumOfCategoryByIDWithPhotos(byStar->cID(), true);
    ASSERT_TRUE(one && one->photos());
    EXPECT_EQ(titles(*one->photos()), (QStringList{"a", "b"}));
    // Category key 99 has no album and gives null.
    EXPECT_FALSE(db().getAlbumOfCategoryByIDWithPhotos(99, true));
}

TEST_F(AlbumDBServiceTest, TransactionDeleteAlbumRemovesAllOrNothing) {
    const auto keep = makeAlbum(QStringLiteral("Keep"), 0, 1);
    const auto gone = makeAlbum(QStringLiteral("Gone"), 0, 2);
    const auto moved = makeAlbum(QStringLiteral("Moved"), 0, 3);
    for (const auto& album : {keep, gone, moved}) {
        // makeAlbum writes no sort rows, so each album gets one here for the deletion to renumber.
        ASSERT_TRUE(db().executeNonQuery(
            QStringLiteral("insert into pelmora_album_sort(aID, sNumber) values(?, ?)"),
            album->albumID(), album->sortNumber()));
    }
    fileTitled(*gone, QStringLiteral("gone photo"));
    fileTitled(*keep, QStringLiteral("kept photo"));

    // A failing statement inside the transaction leaves every row in place.
    ASSERT_TRUE(db().executeNonQuery(QStringLiteral("alter table pelmora_album_sort rename to x")));
    {
        LogCapture capture;
        EXPECT_FALSE(db().transactionDeleteAlbum(*gone));
        EXPECT_TRUE(capture.contains(QStringLiteral("SQLite Prepare Failed")));
    }
    EXPECT_EQ(db().getAllCategoryAlbumsWithPhotos(false).size(), 3);
    EXPECT_EQ(db().getMaxPhotoID(), 2);
    // The table is renamed back, so the same deletion can now run to the end.
    ASSERT_TRUE(db().executeNonQuery(QStringLiteral("alter table x rename to pelmora_album_sort")));

    ASSERT_TRUE(db().transactionDeleteAlbum(*gone));
    const auto albums = db().getAllCategoryAlbumsWithPhotos(false);
    ASSERT_EQ(albums.size(), 2);
    EXPECT_EQ(albums[1]->albumTitle(), QStringLiteral("Moved"));
    // The deleted album had sort number 2, so Moved goes from 3 to 2 while Keep stays at 1.
    EXPECT_EQ(albums[1]->sortNumber(), 2) << "later albums move up";
    EXPECT_EQ(titles(db().getPhotosOfAlbumOrderBy(keep->albumID(), 0)), QStringList{"kept photo"});
    EXPECT_EQ(db().getMaxPhotoID(), 2) << "only the deleted album's photos go";
    EXPECT_TRUE(db().getPhotosOfAlbumOrderBy(gone->albumID(), 0).isEmpty());
}

TEST_F(AlbumDBServiceTest, FailedStatementsAnswerEmptyZeroNullOrFalse) {
    const auto album = makeAlbum(QStringLiteral("Broken"));
    const auto photo = fileTitled(*album, QStringLiteral("p"));
    // Dropping the photo and album tables makes every call below fail at prepare time.
    for (const char* table : {"pelmora_photo", "pelmora_album"}) {
        ASSERT_TRUE(
            db().executeNonQuery(QStringLiteral("drop table %1").arg(QLatin1String(table))));
    }
    LogCapture capture;
    // Readers answer with an empty list, an empty optional, null or 0, and writers answer false;
    // all of them log a prepare failure.
    EXPECT_TRUE(db().getPhotosOfAlbumCategoryOrderBy(album->cID(), 0).isEmpty());
    EXPECT_TRUE(db().getPhotosOfCategoryAlbumOrderByWithKeyword(album->cID(), 0, "p").isEmpty());
    EXPECT_TRUE(db().getAllTempPhotos().isEmpty());
    EXPECT_FALSE(db().getAllNotBackupPhotos().has_value());
    EXPECT_FALSE(db().getPhotoByID(photo->pID()));
    EXPECT_EQ(db().getMaxPhotoID(), 0);
    EXPECT_EQ(db().getMaxAlbumID(), 0);
    EXPECT_EQ(db().getMaxSortNumber(*album), 0);
    EXPECT_EQ(db().getPhotoCountOfAlbumCategory(album->cID()), 0);
    EXPECT_TRUE(db().getAllCategoryAlbumsWithPhotos(true).isEmpty());
    EXPECT_FALSE(db().getAlbumOfCategoryByIDWithPhotos(album->cID(), true));
    EXPECT_FALSE(db().insertPhoto(*photo));
    EXPECT_FALSE(db().updatePhoto(*photo));
    EXPECT_FALSE(db().deletePhoto(*photo));
    EXPECT_FALSE(db().insertAlbum(*album));
    EXPECT_FALSE(db().updateAlbum(*album));
    EXPECT_TRUE(capture.contains(QStringLiteral("SQLite Prepare Failed")));
    // The other tables still answer.
    EXPECT_EQ(db().getMaxCategoryID(), 1);
}

}  // namespace
