/*
 * Exercises AlbumService against a fresh per-test database, checking each result three ways: the
 * returned flag or object, the rows read back through the shared AlbumDBService, and the rendition
 * files under today's library folder. The fixture creates albums through the service, paints small
 * synthetic pictures and offers query helpers that collapse anything but a single row into an
 * empty map. Tests cover filing, refusal and cleanup of failed filings, imports nested inside each
 * other's event waits, moving, cloning and deleting photos, saving positions, album changes across
 * three tables, and rollback forced by SQLite triggers that abort a chosen statement.
 */
#include "album/store/AlbumService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "platform/core/Sandbox.h"
#include "shell/image/COImage.h"
#include "shell/image/JpegExifUtil.h"
#include "shell/storage/AlbumSettingDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

// Each test starts from an empty library, so keys are predictable: the first album and photo get
// 1, the next 2, and photo folders are named from the key, as in P00000001.
class AlbumServiceTest : public testsupport::PlatformTest {
protected:
    // The base setup runs first, then the database is reopened for this test.
    void SetUp() override {
        PlatformTest::SetUp();
        // Seeds this test's database and points the shared connection at it.
        BaseMgrService reopen;
    }

    // Row checks go through this shared service rather than the one under test, so they read what
    // was committed, not what an object in memory holds.
    static AlbumDBService& db() { return AlbumDBService::sharedAlbumDBService(); }

    // Uses EXPECT rather than ASSERT, so a failed creation is reported but still returns the
    // album; its keys are those the service wrote back onto the object.
    std::shared_ptr<AlbumFolderDO> createAlbum(const QString& title) {
        auto album = std::make_shared<AlbumFolderDO>();
        album->setAlbumTitle(title);
        album->setColorType(QStringLiteral("Blue"));
        EXPECT_TRUE(service.createAlbumOfCategory(album));
        return album;
    }

    // A picture with some structure; large ones take long enough to serve events meanwhile.
    static std::shared_ptr<COImage> picture(const QSize& size = QSize(64, 48)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The painter is a temporary, so it is destroyed and finishes painting at the end of this
        // statement, before the image is handed to the photo.
        QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::yellow);
        auto photo = COImage::create();
        photo->setOriginImage(image);
        return photo;
    }

    // Returns an empty map for no row, several rows or a failed query alike; tests rely on this,
    // for example photoRow(1).isEmpty() after a delete.
    static QVariantMap row(const QString& sql, int key) {
        const std::optional<SqlRows> rows = db().executeQuery(sql, key);
        return rows && rows->size() == 1 ? rows->first() : QVariantMap();
    }
    static QVariantMap photoRow(int pID) {
        return row(QStringLiteral("select * from pelmora_photo where pID = ?"), pID);
    }
    // Reads the column aliased "n", so queries passed here must say "as n"; an empty row map reads
    // as 0.
    static int count(const QString& sql, int key) {
        return row(sql, key).value(QStringLiteral("n")).toInt();
    }
    // Returns -1 when the query fails or yields nothing, so a broken query is never mistaken for
    // an empty table.
    static int rowCount(const QString& table) {
        const auto rows = db().executeQuery(QStringLiteral("select count(*) as n from ") + table);
        return rows && !rows->isEmpty() ? rows->first().value(QStringLiteral("n")).toInt() : -1;
    }

    // Checks only that the three files exist, not that they decode; the working, preview and icon
    // paths all come from the record.
    static bool hasRenditionFiles(const AlbumPhotoDO& photo) {
        return QFileInfo::exists(photo.getModifyImagePath()) &&
               QFileInfo::exists(photo.getPreviewImagePath()) &&
               QFileInfo::exists(photo.getIconImagePath());
    }
    // The day folder is named by the first ten characters of the current date text and sits under
    // library in the documents path.
    static QString todayFolder() {
        return QDir(platform::Sandbox::documentsPath())
            .filePath(QStringLiteral("library/") + AlbumPhotoDO::currentDateText().left(10));
    }
    // A missing or unreadable file reads as an empty array, so comparing two missing files gives
    // equal results.
    static QByteArray bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Constructed with the fixture, before SetUp reopens the database.
    AlbumService service;
};

TEST_F(AlbumServiceTest, ImportFilesTheRowTheFolderAndThreeRenditions) {
    const auto album = createAlbum(QStringLiteral("Trips"));
    const auto image = picture();
    ASSERT_TRUE(service.importPhotoIntoAlbum(image, album));

    const std::shared_ptr<AlbumPhotoDO> record = image->photo();
    ASSERT_TRUE(record);
    // The key names the folder: pID 1 gives P00000001, and the origin path is stored relative to
    // the day folder.
    EXPECT_EQ(record->pID(), 1) << "the first photo of an empty library";
    EXPECT_EQ(record->getPhotoFolder(), todayFolder() + QStringLiteral("/P00000001"));
    EXPECT_TRUE(hasRenditionFiles(*record));
    const QVariantMap stored = photoRow(1);
    EXPECT_EQ(stored.value(QStringLiteral("pTitle")).toString(), QStringLiteral("P00000001"));
    EXPECT_EQ(stored.value(QStringLiteral("pOriginFilepath")).toString(),
              QStringLiteral("P00000001/origin.jpg"));
    EXPECT_EQ(stored.value(QStringLiteral("aID")).toInt(), album->albumID());
    EXPECT_EQ(stored.value(QStringLiteral("cid")).toInt(), album->cID());
    EXPECT_EQ(stored.value(QStringLiteral("isTemp")).toInt(), 0);
    EXPECT_EQ(stored.value(QStringLiteral("attribute_01")).toString(), QStringLiteral("0"));
    // A picture filed without a record gets the no-location marker in its latitude.
    EXPECT_EQ(stored.value(QStringLiteral("platitude")).toString(), QStringLiteral("9999999"))
        << "a picture without a record has no location";

    // The camera's picture carries the device position in its record.
    const auto camera = picture();
    auto position = std::make_shared<AlbumPhotoDO>();
    position->setPlatitude(QStringLiteral("48.85"));
    position->setPlongitude(QStringLiteral("2.35"));
    camera->setPhoto(position);
    // A temporary import belongs to no album (cid and aID stay 0) and takes its position from the
    // record already set on the image.
    ASSERT_TRUE(service.importTempPhoto(camera));
    const QVariantMap temp = photoRow(2);
    EXPECT_EQ(temp.value(QStringLiteral("isTemp")).toInt(), 1);
    EXPECT_EQ(temp.value(QStringLiteral("cid")).toInt(), 0);
    EXPECT_EQ(temp.value(QStringLiteral("aID")).toInt(), 0);
    EXPECT_EQ(temp.value(QStringLiteral("platitude")).toString(), QStringLiteral("48.85"));
    EXPECT_EQ(temp.value(QStringLiteral("plongitude")).toString(), QStringLiteral("2.35"));
    EXPECT_TRUE(hasRenditionFiles(*camera->photo()));
}

TEST_F(AlbumServiceTest, AnImportWithoutPictureOrAlbumIsRefusedAndFilesNothing) {
    const auto album = createAlbum(QStringLiteral("Trips"));
    LogCapture capture;
    // Four refusals: no image, an image without a picture, a temporary import without a picture,
    // and no album; none may create the day folder.
    EXPECT_FALSE(service.importPhotoIntoAlbum(nullptr, album));
    EXPECT_FALSE(service.importPhotoIntoAlbum(COImage::create(), album));
    EXPECT_FALSE(service.importTempPhoto(COImage::create()));
    EXPECT_FALSE(service.importPhotoIntoAlbum(picture(), nullptr));
    EXPECT_TRUE(capture.contains(QStringLiteral("no picture to file")));
    EXPECT_EQ(rowCount(QStringLiteral("pelmora_photo")), 0);
    EXPECT_FALSE(QFileInfo::exists(todayFolder()));
}

TEST_F(AlbumServiceTest, AFailedImportLeavesNeitherRowNorFiles) {
    const auto album = createAlbum(QStringLiteral("Trips"));
    LogCapture capture;

    // The working rendition cannot replace a folder standing in its place.
    const QString blocked = todayFolder() + QStringLiteral("/P00000001/modify.jpg");
    // Making a directory at the working file's path makes that write fail after the photo folder
    // exists, so the test sees whether the service removes the folder it started.
    ASSERT_TRUE(QDir().mkpath(blocked));
    const auto image = picture();
    EXPECT_FALSE(service.importPhotoIntoAlbum(image, album));
    EXPECT_EQ(rowCount(QStringLiteral("pelmora_photo")), 0);
    EXPECT_FALSE(QFileInfo::exists(todayFolder() + QStringLiteral("/P00000001")));
    // A failed filing must not attach a record to the image.
    EXPECT_EQ(image->photo(), nullptr) << "the picture keeps the record it had";

    // A refused row: no folder is made at all.
    ASSERT_TRUE(
        db().executeNonQuery(QStringLiteral("create trigger refuse before insert on pelmora_photo "
                                            "begin select raise(abort, 'refused'); end")));
    // The trigger aborts the row insert, so the filing fails before any folder is made.
    EXPECT_FALSE(service.importPhotoIntoAlbum(picture(), album));
    EXPECT_EQ(rowCount(QStringLiteral("pelmora_photo")), 0);
    EXPECT_FALSE(QFileInfo::exists(todayFolder() + QStringLiteral("/P00000001")));

    ASSERT_TRUE(db().executeNonQuery(QStringLiteral("drop trigger refuse")));
    // Re-filing the same image still gets pID 1, so neither failed attempt used up a key.
    ASSERT_TRUE(service.importPhotoIntoAlbum(image, album));
    EXPECT_EQ(image->photo()->pID(), 1);
    EXPECT_TRUE(hasRenditionFiles(*image->photo()));
}

// The second filing starts from a zero-second timer, the way a peer's upload arrives, while the
// first one serves events waiting for its renditions.
TEST_F(AlbumServiceTest, InterleavedImportsGetDistinctKeysAndFolders) {
    const auto album = createAlbum(QStringLiteral("Trips"));
    const auto first = picture(QSize(2400, 1800));
    const auto second = picture(QSize(640, 480));
    bool firstReturned = false;
    bool secondRanInsideFirst = false;
    bool secondFiled = false;
    // A zero-second timer fires only when the event loop runs; it can run during the first import
    // only if that import serves events while it waits.
    QTimer::singleShot(0, [&] {
        secondRanInsideFirst = !firstReturned;
        secondFiled = service.importPhotoIntoAlbum(second, album);
    });
    const bool firstFiled = service.importPhotoIntoAlbum(first, album);
    firstReturned = true;

    // Checked first, since without nesting the rest of the test proves nothing about interleaving.
    ASSERT_TRUE(secondRanInsideFirst) << "the first import served no events";
    ASSERT_TRUE(firstFiled);
    ASSERT_TRUE(secondFiled);
    EXPECT_EQ(first->photo()->pID(), 1);
    // Keys follow start order, not finish order: the second import finishes first but still gets
    // 2, so the first one took its key before serving events.
    EXPECT_EQ(second->photo()->pID(), 2);
    for (const auto& image : {first, second}) {
        const AlbumPhotoDO& record = *image->photo();
        EXPECT_TRUE(hasRenditionFiles(record)) << record.pID();
        EXPECT_EQ(photoRow(record.pID()).value(QStringLiteral("pTitle")).toString(),
                  record.pTitle());
    }
    // The expected widths differ for each source size, so a working file written into the other
    // photo's folder would fail this check.
    EXPECT_EQ(QImage(first->photo()->getModifyImagePath()).width(), 1201)
        << "each folder holds its own picture";
    EXPECT_EQ(QImage(second->photo()->getModifyImagePath()).width(), 641);
}

// Three filings nested inside each other's waits: more than the threads that make renditions,
// so the innermost one's work queues behind an outer one's. Each still returns, and each folder
// holds its own picture.
TEST_F(AlbumServiceTest, ImportsNestedDeeperThanTheRenditionThreadsAllFinish) {
    const auto album = createAlbum(QStringLiteral("Trips"));
    const std::vector<std::shared_ptr<COImage>> images{
        picture(QSize(2400, 1800)), picture(QSize(1000, 750)), picture(QSize(640, 480))};
    std::vector<int> returnOrder;
    std::vector<bool> filed(images.size(), false);
    // Each call schedules the next before it blocks in its own import, so the next runs inside
    // that wait, three levels deep.
    std::function<void(size_t)> importFrom = [&](size_t index) {
        if (index + 1 < images.size()) {
            // The index is captured by value, since each timer must start the next picture; the
            // function itself is captured by reference and lives until the test ends.
            QTimer::singleShot(0, [&, index] { importFrom(index + 1); });
        }
        filed[index] = service.importPhotoIntoAlbum(images[index], album);
        returnOrder.push_back(static_cast<int>(index));
    };
    importFrom(0);

    // Innermost returns first: index 2 finishes, then 1, then 0.
    ASSERT_EQ(returnOrder, (std::vector<int>{2, 1, 0})) << "each filing ran inside the one before";
    const int expectedWidths[] = {1201, 1001, 641};
    for (size_t i = 0; i < images.size(); ++i) {
        ASSERT_TRUE(filed[i]) << i;
        const AlbumPhotoDO& record = *images[i]->photo();
        // Keys still follow start order: image i gets pID i + 1.
        EXPECT_EQ(record.pID(), static_cast<int>(i) + 1);
        EXPECT_TRUE(hasRenditionFiles(record)) << i;
        EXPECT_EQ(QImage(record.getModifyImagePath()).width(), expectedWidths[i]) << i;
    }
}

TEST_F(AlbumServiceTest, MoveCloneAndDeletePhotosWithTheirFiles) {
    const auto trips = createAlbum(QStringLiteral("Trips"));
    const auto family = createAlbum(QStringLiteral("Family"));
    const auto image = picture();
    ASSERT_TRUE(service.importPhotoIntoAlbum(image, trips));
    const std::shared_ptr<AlbumPhotoDO> photo = image->photo();

    ASSERT_TRUE(service.movePhotoInto(photo, family));
    EXPECT_EQ(photoRow(1).value(QStringLiteral("cid")).toInt(), family->cID());
    EXPECT_EQ(photoRow(1).value(QStringLiteral("aID")).toInt(), family->albumID());
    // Moving rewrites the row but leaves the record in memory with the old album's cid.
    EXPECT_EQ(photo->cid(), trips->cID()) << "moving changes the row only";
    EXPECT_TRUE(hasRenditionFiles(*photo));

    const auto quick = picture();
    ASSERT_TRUE(service.importTempPhoto(quick));
    // Moving a temporary photo also clears the temp flag on the record, not only in the row.
    ASSERT_TRUE(service.moveTempPhotoInto(quick->photo(), trips));
    EXPECT_FALSE(quick->photo()->isTemp());
    EXPECT_EQ(photoRow(2).value(QStringLiteral("isTemp")).toInt(), 0);
    EXPECT_EQ(photoRow(2).value(QStringLiteral("cid")).toInt(), trips->cID());

    // A clone stores only the inserted columns: no tag, no rating.
    photo->setPTag(QStringLiteral("beach"));
    photo->setPStar(QStringLiteral("3"));
    // Saving tag and rating into the source row first gives the clone's null columns a meaning:
    // they were there and were not copied.
    ASSERT_TRUE(service.updatePhotoWithLocation(photo, AlbumPhotoDO::kNoLocationValue, 0));
    const std::shared_ptr<AlbumPhotoDO> clone = service.clonePhoto(photo);
    ASSERT_TRUE(clone);
    // Two photos already exist, so the clone gets key 3 and folder P00000003.
    EXPECT_EQ(clone->pID(), 3);
    EXPECT_EQ(clone->pTitle(), QStringLiteral("P00000003"));
    const QVariantMap cloned = photoRow(3);
    EXPECT_TRUE(cloned.value(QStringLiteral("pTag")).isNull());
    EXPECT_TRUE(cloned.value(QStringLiteral("pStar")).isNull());
    EXPECT_EQ(cloned.value(QStringLiteral("cid")).toInt(), photo->cid()) << "the record's album";
    EXPECT_EQ(clone->getPhotoFolder(), todayFolder() + QStringLiteral("/P00000003"));
    EXPECT_TRUE(hasRenditionFiles(*clone));
    // The clone's origin is the source's working file, byte for byte; the icon is copied
    // unchanged.
    EXPECT_EQ(bytes(clone->getOriginImagePath()), bytes(photo->getModifyImagePath()));
    EXPECT_EQ(bytes(clone->getIconImagePath()), bytes(photo->getIconImagePath()));

    // Deleting takes the row and the folder; the other photos keep theirs.
    ASSERT_TRUE(service.deletePhoto(photo));
    EXPECT_TRUE(photoRow(1).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(photo->getPhotoFolder()));
    EXPECT_TRUE(hasRenditionFiles(*clone));

    // A source without files gives no clone, and no row or folder for one.
    LogCapture capture;
    // The source's folder is gone after the delete, so cloning fails and neither row 4 nor folder
    // P00000004 appears; two rows remain, the moved temporary photo and the clone.
    EXPECT_EQ(service.clonePhoto(photo), nullptr);
    EXPECT_EQ(rowCount(QStringLiteral("pelmora_photo")), 2);
    EXPECT_FALSE(QFileInfo::exists(todayFolder() + QStringLiteral("/P00000004")));
}

TEST_F(AlbumServiceTest, PositionGoesIntoTheRowAndTheWorkingFileOnly) {
    const auto album = createAlbum(QStringLiteral("Trips"));
    const auto image = picture();
    ASSERT_TRUE(service.importPhotoIntoAlbum(image, album));
    const std::shared_ptr<AlbumPhotoDO> photo = image->photo();
    const QByteArray preview = bytes(photo->getPreviewImagePath());

    photo->setPTitle(QStringLiteral("Harbour"));
    // The position goes into the row and the working file's EXIF tags; the preview bytes must stay
    // as they were.
    ASSERT_TRUE(service.updatePhotoWithLocation(photo, 48.85, 2.35));
    EXPECT_EQ(photoRow(1).value(QStringLiteral("pTitle")).toString(), QStringLiteral("Harbour"));
    EXPECT_EQ(photoRow(1).value(QStringLiteral("platitude")).toString(), QStringLiteral("48.85"));
    EXPECT_EQ(photoRow(1).value(QStringLiteral("plongitude")).toString(), QStringLiteral("2.35"));
    const JpegExifUtil::Location tagged =
        JpegExifUtil::initWithImagePath(photo->getModifyImagePath()).imageLocation();
    EXPECT_NEAR(tagged.latitude, 48.85, 1e-6);
    EXPECT_NEAR(tagged.longitude, 2.35, 1e-6);
    EXPECT_EQ(bytes(photo->getPreviewImagePath()), preview);

    // The no-location latitude stores the details and keeps the position.
    photo->setPTitle(QStringLiteral("Pier"));
    // Passing the no-location latitude still saves the new title but leaves the stored position at
    // 48.85.
    ASSERT_TRUE(service.updatePhotoWithLocation(photo, AlbumPhotoDO::kNoLocationValue, 7));
    EXPECT_EQ(photoRow(1).value(QStringLiteral("pTitle")).toString(), QStringLiteral("Pier"));
    EXPECT_EQ(photoRow(1).value(QStringLiteral("platitude")).toString(), QStringLiteral("48.85"));
}

TEST_F(AlbumServiceTest, AlbumsAreCreatedUpdatedAndDeletedAcrossTheirThreeRows) {
    AlbumSettingDO settings;
    // The album takes its view and sort types from these settings when it is created.
    settings.setAlbumViewStyle(1);
    settings.setAlbumSortType(2);
    const auto trips = createAlbum(QStringLiteral("Trips"));
    const auto family = createAlbum(QStringLiteral("Family"));
    // The second album gets 2 in all three tables: album, category and condition.
    EXPECT_EQ(family->albumID(), 2);
    EXPECT_EQ(family->cID(), 2);
    EXPECT_EQ(family->aconID(), 2);
    EXPECT_EQ(family->aPath(), QStringLiteral("A00000002"));
    EXPECT_EQ(family->sortNumber(), 1) << "the sort maximum is read before the key is set";
    EXPECT_EQ(family->viewType(), 1);
    EXPECT_EQ(family->sortType(), 2);
    EXPECT_EQ(family->pass(), QStringLiteral(""));
    const auto read = service.getAlbumByID(family->cID());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->albumTitle(), QStringLiteral("Family"));
    EXPECT_EQ(read->albumID(), family->albumID());
    EXPECT_EQ(read->aconID(), family->aconID());
    // Reading an album by key does not load its photo list.
    EXPECT_EQ(read->photos(), nullptr);

    family->setAlbumTitle(QStringLiteral("Kin"));
    family->setColorType(QString());
    ASSERT_TRUE(service.updateAlbumOfCategory(family));
    EXPECT_EQ(service.getAlbumByID(family->cID())->albumTitle(), QStringLiteral("Kin"));
    // An empty colour is stored as "Wood".
    EXPECT_EQ(service.getAlbumByID(family->cID())->colorType(), QStringLiteral("Wood"));
    // The rename reaches pelmora_album's aName too, not only the category row read above.
    EXPECT_EQ(row(QStringLiteral("select aName from pelmora_album where aID = ?"), 2)
                  .value(QStringLiteral("aName"))
                  .toString(),
              QStringLiteral("Kin"));

    // Deleting detaches the photos (also those the album's list does not hold) but keeps them.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(service.importPhotoIntoAlbum(picture(), family));
    }
    ASSERT_TRUE(service.importPhotoIntoAlbum(picture(), trips));
    // An empty list means the delete must find the album's photos in the database, not in memory.
    family->setPhotos(std::make_shared<AlbumFolderDO::PhotoList>());
    ASSERT_TRUE(service.deleteAlbumOfCategory(family));
    EXPECT_EQ(service.getAlbumByID(family->cID()), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from pelmora_album where aID = ?"), 2), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from trevask_category where cid = ?"), 2),
              0);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) as n from trevask_condition where aconid = ?"), 2),
        0);
    // The three family photos survive with cid 0; with the trips photo that makes four rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from pelmora_photo where cid = ?"), 0), 3);
    EXPECT_EQ(rowCount(QStringLiteral("pelmora_photo")), 4);
    for (int pID = 1; pID <= 3; ++pID) {
        auto photo = db().getPhotoByID(pID);
        ASSERT_TRUE(photo);
        EXPECT_TRUE(hasRenditionFiles(*photo)) << pID;
    }
    EXPECT_EQ(db().getPhotoCountOfAlbumCategory(trips->cID()), 1);
}

TEST_F(AlbumServiceTest, AFailingStatementRollsBackTheWholeChange) {
    const auto album = createAlbum(QStringLiteral("Trips"));
    const auto image = picture();
    ASSERT_TRUE(service.importPhotoIntoAlbum(image, album));
    const std::shared_ptr<AlbumPhotoDO> photo = image->photo();
    const QVariantMap photoBefore = photoRow(1);
    const QVariantMap albumBefore =
        row(QStringLiteral("select * from pelmora_album where aID = ?"), album->albumID());

    // Every case runs against the same album and photo, so each later case depends on the earlier
    // ones having rolled back completely.
    const struct {
        const char* name;
        const char* trigger;  // fails the change's last statement
        std::function<bool()> change;
    } cases[] = {
        {"create album", "before insert on pelmora_album",
         [&] {
             auto other = std::make_shared<AlbumFolderDO>();
             other->setAlbumTitle(QStringLiteral("Other"));
             return service.createAlbumOfCategory(other);
         }},
        {"update album", "before update on trevask_category",
         [&] {
             album->setAlbumTitle(QStringLiteral("Renamed"));
             return service.updateAlbumOfCategory(album);
         }},
        {"delete album", "before update on pelmora_photo",
         [&] { return service.deleteAlbumOfCategory(album); }},
        {"record an edit", "before update of attribute_01 on pelmora_photo",
         [&] { return service.updatePhotoModifyDateAndBackupStatus(photo); }},
        {"details and position", "before update of platitude on pelmora_photo",
         [&] {
             photo->setPTitle(QStringLiteral("Renamed"));
             return service.updatePhotoWithLocation(photo, 10, 20);
         }},
        {"clone", "after insert on pelmora_photo when new.pID > 1",
         [&] { return service.clonePhoto(photo) != nullptr; }},
    };
    const QByteArray working = bytes(photo->getModifyImagePath());
    // The record in memory keeps its position too, not only the row and the file.
    const QString latitude = photo->platitude();
    const QString longitude = photo->plongitude();
    // The trigger is dropped before the checks, because every case reuses the name "refuse".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().executeNonQuery(QStringLiteral("create trigger refuse %1 begin select "
                                                        "raise(abort, 'refused'); end")
                                             .arg(QLatin1String(c.trigger))));
        LogCapture capture;
        // Each change must report failure once its last statement is aborted.
        EXPECT_FALSE(c.change());
        ASSERT_TRUE(db().executeNonQuery(QStringLiteral("drop trigger refuse")));

        EXPECT_EQ(rowCount(QStringLiteral("pelmora_album")), 1);
        EXPECT_EQ(rowCount(QStringLiteral("trevask_category")), 1);
        EXPECT_EQ(rowCount(QStringLiteral("trevask_condition")), 1);
        // The album object may hold "Renamed" from the update case, but the database must still
        // say "Trips".
        EXPECT_EQ(service.getAlbumByID(album->cID())->albumTitle(), QStringLiteral("Trips"));
        EXPECT_EQ(
            row(QStringLiteral("select * from pelmora_album where aID = ?"), album->albumID()),
            albumBefore);
        // The whole photo row must match, including the attribute_01 and position columns the edit
        // and position cases touch.
        EXPECT_EQ(photoRow(1), photoBefore);
        EXPECT_EQ(rowCount(QStringLiteral("pelmora_photo")), 1);
        // The clone case's trigger fires only for pID above 1, so the clone's insert fails after
        // its folder would be made; that folder must be gone.
        EXPECT_FALSE(QFileInfo::exists(todayFolder() + QStringLiteral("/P00000002")));
        EXPECT_EQ(bytes(photo->getModifyImagePath()), working);
        // After the position case the record in memory keeps its position, although 10 and 20 were
        // requested.
        EXPECT_EQ(photo->platitude(), latitude);
        EXPECT_EQ(photo->plongitude(), longitude);
    }
}

}  // namespace
