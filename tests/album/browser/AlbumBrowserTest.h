// The fixture of the album browsing screen tests: a fresh album store with one album, its photos
// filed with titles, ratings and dates chosen by the test, and helpers that read the stored rows
// and make the store refuse a change (a trigger that aborts it).
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

#include "album/browser/AlbumImageBrowserDelegate.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "platform/core/Application.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

// The home screen's part: it answers which album is browsed.
class BrowsedAlbum : public QObject, public AlbumImageBrowserDelegate {
public:
    std::shared_ptr<AlbumFolderDO> albumForBrowse() const override { return album; }
    std::shared_ptr<AlbumFolderDO> album;
};

struct SamplePhoto {
    const char* title;
    const char* star;
    const char* tag;
    const char* createdTime;  // on the day of filing, which names the photo's folder
    const char* modified;
};

class AlbumBrowserTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // As the home screen leaves it: the album screens use the whole 320 x 480 screen.
        platform::Application::sharedApplication().setStatusBarHidden(true);
        testsupport::resetAlbumStore();
        opener.album = testsupport::createAlbum(QStringLiteral("Trips"));
    }
    void TearDown() override {
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        window()->setRootViewController(nullptr);
        testsupport::settle();
        platform::Application::sharedApplication().setStatusBarHidden(false);
        UiTest::TearDown();
    }

    static AlbumDBService& db() { return AlbumDBService::sharedAlbumDBService(); }

    // Files the photos and gives each its fields; the records in filing order.
    QList<std::shared_ptr<AlbumPhotoDO>> filePhotos(std::initializer_list<SamplePhoto> photos) {
        int pID = largestPhotoID() + 1;
        testsupport::fileSamplePhotos(opener.album, static_cast<int>(photos.size()));
        QList<std::shared_ptr<AlbumPhotoDO>> filed;
        for (const SamplePhoto& photo : photos) {
            const QString day = db().getPhotoByID(pID)->pCreateDate().left(10);
            EXPECT_TRUE(db().executeNonQueryArguments(
                QStringLiteral("update pelmora_photo set pTitle = ?, pStar = ?, pTag = ?, "
                               "pCreateDate = ?, pModifyDate = ? where pID = ?"),
                {QString::fromUtf8(photo.title), QString::fromUtf8(photo.star),
                 QString::fromUtf8(photo.tag),
                 day + QLatin1Char(' ') + QString::fromUtf8(photo.createdTime) +
                     QStringLiteral(" +0000"),
                 QString::fromUtf8(photo.modified), pID}));
            filed.append(db().getPhotoByID(pID));
            ++pID;
        }
        return filed;
    }
    // Plain photos titled "P1", "P2", ... with one star each.
    QList<std::shared_ptr<AlbumPhotoDO>> filePlainPhotos(int count) {
        QList<std::shared_ptr<AlbumPhotoDO>> filed;
        for (int i = 1; i <= count; ++i) {
            const QByteArray title = QByteArray("P") + QByteArray::number(i);
            const QByteArray time = QByteArray("10:00:0") + QByteArray::number(i % 10);
            const QByteArray date = QByteArray("2020-01-01 ") + time + QByteArray(" +0000");
            filed += filePhotos({{title.constData(), "1", "", time.constData(), date.constData()}});
        }
        return filed;
    }

    // Makes the store refuse `change` ("delete", "update") of the photo with that key.
    void refuse(const char* change, int pID) {
        ASSERT_TRUE(db().executeNonQueryArguments(
            QStringLiteral("create trigger refuse_%1_%2 before %1 on pelmora_photo when old.pID = "
                           "%2 begin select raise(abort, 'refused'); end")
                .arg(QLatin1String(change))
                .arg(pID),
            {}));
    }
    bool photoRowExists(int pID) { return db().getPhotoByID(pID) != nullptr; }
    // The stored latitude and longitude texts of a photo.
    QStringList storedLocation(int pID) {
        const auto rows = db().executeQueryArguments(
            QStringLiteral("select platitude, plongitude from pelmora_photo where pID = ?"), {pID});
        if (!rows || rows->isEmpty()) {
            return {};
        }
        return {rows->first().value(QStringLiteral("platitude")).toString(),
                rows->first().value(QStringLiteral("plongitude")).toString()};
    }
    static bool photoFilesExist(const AlbumPhotoDO& photo) {
        return QFile::exists(photo.getModifyImagePath()) && QFile::exists(photo.getIconImagePath());
    }

    BrowsedAlbum opener;

private:
    int largestPhotoID() {
        const auto rows = db().executeQueryArguments(
            QStringLiteral("select max(pID) as m from pelmora_photo"), {});
        return rows && !rows->isEmpty() ? rows->first().value(QStringLiteral("m")).toInt() : 0;
    }
};
