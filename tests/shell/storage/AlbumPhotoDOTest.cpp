/*
 * Tests AlbumPhotoDO, the record of one album photo. Its image paths all sit in a folder under
 * Documents/library, named from the first ten characters of the creation date and from the ID
 * padded to at least eight digits. A creation date that is missing, short or unsafe falls back to
 * today's UTC date from currentDateText. Also covered: the UTC date text, how coordinate texts are
 * read and decide hasLocation, the defaults of a new record, and copy().
 */
#include "shell/storage/AlbumPhotoDO.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "support/PlatformTest.h"

namespace {

using AlbumPhotoDOTest = testsupport::PlatformTest;

// Builds an expected path as the sandbox Documents path, then library/, then the relative part.
QString libraryPath(const QString& relative) {
    return QDir(platform::Sandbox::documentsPath()).filePath(QStringLiteral("library/") + relative);
}

TEST_F(AlbumPhotoDOTest, FolderIsTheDayOfFilingAndTheKeyInAtLeastEightDigits) {
    const struct {
        qint32 pID;
        QString pCreateDate;
        QString folder;  // under Documents/library
    } cases[] = {
        {7, QStringLiteral("2011-05-03 10:22:11 +0000"), QStringLiteral("2011-05-03/P00000007")},
        {0, QStringLiteral("2011-05-03 10:22:11 +0000"), QStringLiteral("2011-05-03/P00000000")},
        {12345678, QStringLiteral("1999-12-31 23:59:59 +0000"),
         QStringLiteral("1999-12-31/P12345678")},
        // Eight digits is the minimum width, not a limit.
        {123456789, QStringLiteral("2011-05-03 10:22:11 +0000"),
         QStringLiteral("2011-05-03/P123456789")},
        // Exactly ten characters are enough.
        {42, QStringLiteral("2020-02-29"), QStringLiteral("2020-02-29/P00000042")},
    };
    // For example, pID 7 with date "2011-05-03 10:22:11 +0000" gives folder
    // "2011-05-03/P00000007", and the four image files sit inside it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        AlbumPhotoDO photo;
        photo.setPID(c.pID);
        photo.setPCreateDate(c.pCreateDate);
        const QString folder = libraryPath(c.folder);
        EXPECT_EQ(photo.getPhotoFolder(), folder);
        EXPECT_EQ(photo.getModifyImagePath(), folder + "/modify.jpg");
        EXPECT_EQ(photo.getPreviewImagePath(), folder + "/preview.jpg");
        EXPECT_EQ(photo.getIconImagePath(), folder + "/icon.jpg");
        EXPECT_EQ(photo.getOriginImagePath(), folder + "/origin.jpg");
    }
    // The path getters only build strings; no library folder is created on disk.
    EXPECT_FALSE(QFileInfo::exists(libraryPath(QString()))) << "paths create nothing on disk";
}

TEST_F(AlbumPhotoDOTest, MissingShortOrUnsafeCreationDateUsesTodaysFolder) {
    // Each text here is refused as a folder name: null, empty, only nine characters, a path
    // climbing out of the library, and a date written with slashes.
    for (const QString& date :
         {QString(), QString(""), QStringLiteral("2011-05-0"),
          QStringLiteral("../../../x 10:22:11"), QStringLiteral("2011/05/03 10:22:11 +0000")}) {
        SCOPED_TRACE(date.toStdString());
        AlbumPhotoDO photo;
        photo.setPID(7);
        photo.setPCreateDate(date);
        // Reading the date before and after the call brackets the folder, so a test run across
        // midnight still passes.
        const QString before = AlbumPhotoDO::currentDateText().left(10);
        const QString folder = photo.getPhotoFolder();
        const QString after = AlbumPhotoDO::currentDateText().left(10);
        // The day may turn between the two reads; either is right.
        EXPECT_TRUE(folder == libraryPath(before + "/P00000007") ||
                    folder == libraryPath(after + "/P00000007"))
            << folder.toStdString();
    }
}

TEST_F(AlbumPhotoDOTest, DateTextIsUtcWithItsOffset) {
    // dateText converts any zone to UTC and always writes the offset as +0000.
    const QDateTime utc(QDate(2011, 5, 3), QTime(10, 22, 11), QTimeZone::utc());
    EXPECT_EQ(AlbumPhotoDO::dateText(utc), "2011-05-03 10:22:11 +0000");
    // Another zone's clock reading of the same instant gives the same text.
    const QDateTime tokyo(QDate(2011, 5, 3), QTime(19, 22, 11), QTimeZone(9 * 3600));
    EXPECT_EQ(AlbumPhotoDO::dateText(tokyo), "2011-05-03 10:22:11 +0000");
    // Just before midnight in New York is already the next day's folder.
    const QDateTime newYork(QDate(2011, 5, 3), QTime(23, 30, 0), QTimeZone(-4 * 3600));
    EXPECT_EQ(AlbumPhotoDO::dateText(newYork).left(10), "2011-05-04");

    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000$)")
                    .match(AlbumPhotoDO::currentDateText())
                    .hasMatch());
}

// coordinateValue reads a decimal number: 9999999, 9999999.0 and 9999999.000 give the same value,
// while empty, non-numeric, nan and inf texts give no value.
TEST_F(AlbumPhotoDOTest, CoordinatesCompareByDecimalValue) {
    const struct {
        QString text;
        std::optional<double> value;
    } values[] = {
        {QStringLiteral("9999999.0"), 9999999.0},
        {QStringLiteral("9999999"), 9999999.0},
        {QStringLiteral("9999999.000"), 9999999.0},
        {QStringLiteral("48.85"), 48.85},
        {QStringLiteral("-122.4194"), -122.4194},
        {QStringLiteral("0"), 0.0},
        {QString(), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("north"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.text.toStdString());
        EXPECT_EQ(AlbumPhotoDO::coordinateValue(v.text), v.value);
    }
}

// A location needs both coordinates readable and neither equal to 9999999 in value. 9999998.9 is
// just below that value, so it still counts.
TEST_F(AlbumPhotoDOTest, LocationNeedsTwoRealCoordinates) {
    const struct {
        QString latitude;
        QString longitude;
        bool hasLocation;
    } cases[] = {
        {QStringLiteral("48.85"), QStringLiteral("2.35"), true},
        // Latitude 0, longitude 0 is a real place, not the no-location value.
        {QStringLiteral("0"), QStringLiteral("0"), true},
        {QStringLiteral("9999998.9"), QStringLiteral("2.35"), true},
        {QStringLiteral("9999999.0"), QStringLiteral("9999999.0"), false},
        {QStringLiteral("9999999"), QStringLiteral("9999999"), false},
        {QStringLiteral("9999999"), QStringLiteral("2.35"), false},
        {QStringLiteral("48.85"), QStringLiteral("9999999.0"), false},
        // Missing or unreadable texts never become a position of 0 N 0 E.
        {QString(), QString(), false},
        {QString(), QStringLiteral("2.35"), false},
        {QStringLiteral(""), QStringLiteral(""), false},
        {QStringLiteral("48.85"), QStringLiteral("east"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.latitude + " / " + c.longitude).toStdString());
        AlbumPhotoDO photo;
        photo.setPlatitude(c.latitude);
        photo.setPlongitude(c.longitude);
        EXPECT_EQ(photo.hasLocation(), c.hasLocation);
    }
}

// A new record has zero IDs, is not temporary, and has null texts rather than empty ones, so it
// has no location.
TEST_F(AlbumPhotoDOTest, NewRecordIsEmptyWithNoTextsAtAll) {
    const AlbumPhotoDO photo;
    EXPECT_EQ(photo.pID(), 0);
    EXPECT_EQ(photo.aID(), 0);
    EXPECT_EQ(photo.eid(), 0);
    EXPECT_EQ(photo.cid(), 0);
    EXPECT_FALSE(photo.isTemp());
    // "None" differs from empty: an unrated photo has no star text and no location text.
    EXPECT_TRUE(photo.pStar().isNull());
    EXPECT_TRUE(photo.platitude().isNull());
    EXPECT_TRUE(photo.attribute_01().isNull());
    EXPECT_FALSE(photo.hasLocation());
}

// Fills every field, including the temporary flag, so the copy can be checked field by field.
TEST_F(AlbumPhotoDOTest, CopyKeepsEveryFieldButIsNeverTemporary) {
    AlbumPhotoDO temp;
    temp.setPID(123456789);
    temp.setAID(3);
    temp.setPTitle("P123456789");
    temp.setPTag("sea");
    temp.setPDescription("beach");
    temp.setPCreateDate("2011-05-03 10:22:11 +0000");
    temp.setPModifyDate("2011-05-04 08:00:00 +0000");
    temp.setPOriginFilepath("P123456789/origin.jpg");
    temp.setPModifyFilepath("P123456789/modify.jpg");
    temp.setPStar("2");
    temp.setAttribute_01("1");
    temp.setAttribute_02("a2");
    temp.setAttribute_03("a3");
    temp.setAttribute_04("a4");
    temp.setAttribute_05("a5");
    temp.setPlatitude("48.85");
    temp.setPlongitude("2.35");
    temp.setEid(9);
    temp.setCid(4);
    temp.setIsTemp(true);

    // copy() returns a separate object that holds every field but has isTemp cleared.
    const std::shared_ptr<AlbumPhotoDO> copy = temp.copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isTemp());
    EXPECT_TRUE(temp.isTemp()) << "the source keeps its flag";
    EXPECT_EQ(copy->pID(), 123456789);
    EXPECT_EQ(copy->aID(), 3);
    EXPECT_EQ(copy->pTitle(), "P123456789");
    EXPECT_EQ(copy->pTag(), "sea");
    EXPECT_EQ(copy->pDescription(), "beach");
    EXPECT_EQ(copy->pCreateDate(), "2011-05-03 10:22:11 +0000");
    EXPECT_EQ(copy->pModifyDate(), "2011-05-04 08:00:00 +0000");
    EXPECT_EQ(copy->pOriginFilepath(), "P123456789/origin.jpg");
    EXPECT_EQ(copy->pModifyFilepath(), "P123456789/modify.jpg");
    EXPECT_EQ(copy->pStar(), "2");
    EXPECT_EQ(copy->attribute_01(), "1");
    EXPECT_EQ(copy->attribute_02(), "a2");
    EXPECT_EQ(copy->attribute_03(), "a3");
    EXPECT_EQ(copy->attribute_04(), "a4");
    EXPECT_EQ(copy->attribute_05(), "a5");
    EXPECT_EQ(copy->platitude(), "48.85");
    EXPECT_EQ(copy->plongitude(), "2.35");
    EXPECT_EQ(copy->eid(), 9);
    EXPECT_EQ(copy->cid(), 4);
    // The paths match because the ID and creation date, the only inputs to the folder, were
    // copied.
    EXPECT_EQ(copy->getModifyImagePath(), temp.getModifyImagePath());

    // An edited copy leaves the source alone.
    copy->setPTitle("renamed");
    EXPECT_EQ(temp.pTitle(), "P123456789");
}

}  // namespace
