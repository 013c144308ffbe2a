#include "album/store/AlbumStoreRepair.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "shell/image/COImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/JpegExifUtil.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

// Two photos filed into one album, then damaged the way an interrupted change leaves the store.
class AlbumStoreRepairTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        BaseMgrService reopen;  // this test's database
        m_album = std::make_shared<AlbumFolderDO>();
        m_album->setAlbumTitle(QStringLiteral("Kept"));
        ASSERT_TRUE(AlbumService().createAlbumOfCategory(m_album));
        for (int i = 0; i < 2; ++i) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            auto image = COImage::create();
            image->setOriginImage(picture);
            ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(image, m_album));
        }
    }

    static std::shared_ptr<AlbumPhotoDO> photo(int key) {
        const std::optional<SqlRows> rows = AlbumDBService::sharedAlbumDBService().executeQuery(
            QStringLiteral("select * from pelmora_photo where pID = ?"), key);
        return rows && rows->size() == 1 ? AlbumDBService::setPhotoDbDataToObject(rows->first())
                                         : nullptr;
    }

    static QByteArray bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // As a photo filed a while ago: its three files dated a minute back, in filing order.
    static void fileEarlier(const AlbumPhotoDO& photo) {
        const QDateTime filed = QDateTime::currentDateTime().addSecs(-60);
        int order = 0;
        for (const QString& path :
             {photo.getModifyImagePath(), photo.getPreviewImagePath(), photo.getIconImagePath()}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
            ASSERT_TRUE(
                file.setFileTime(filed.addMSecs(10 * order++), QFileDevice::FileModificationTime));
        }
    }

    static bool whole(const AlbumPhotoDO& photo) {
        return !loadImageFromDocWithFullPath(photo.getModifyImagePath()).isNull() &&
               !loadImageFromDocWithFullPath(photo.getPreviewImagePath()).isNull() &&
               !loadImageFromDocWithFullPath(photo.getIconImagePath()).isNull();
    }

    std::shared_ptr<AlbumFolderDO> m_album;
    LogCapture m_log;
};

TEST_F(AlbumStoreRepairTest, ASoundStoreIsLeftAsItIs) {
    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairPhotosAndFolders();

    EXPECT_EQ(result.removedRows + result.remadePhotos + result.removedFolders, 0);
    EXPECT_TRUE(photo(1) && whole(*photo(1)));
    EXPECT_TRUE(photo(2) && whole(*photo(2)));
}

TEST_F(AlbumStoreRepairTest, ARowWhoseFilesNeverAppearedGoesWithItsFolder) {
    const std::shared_ptr<AlbumPhotoDO> broken = photo(1);
    for (const QString& path : {broken->getModifyImagePath(), broken->getPreviewImagePath(),
                                broken->getIconImagePath()}) {
        ASSERT_TRUE(QFile::remove(path));
    }

    EXPECT_EQ(AlbumStoreRepair::repairPhotosAndFolders().removedRows, 1);
    EXPECT_EQ(photo(1), nullptr);
    EXPECT_FALSE(QFileInfo::exists(broken->getPhotoFolder()));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Repair: photo 1 has no rendition files")));
    EXPECT_TRUE(photo(2) && whole(*photo(2)));
}

// Neither is what an interrupted filing leaves: what remains is kept.
TEST_F(AlbumStoreRepairTest, RowsWithoutTheirFolderOrWorkingFileStay) {
    ASSERT_TRUE(QDir(photo(1)->getPhotoFolder()).removeRecursively());
    ASSERT_TRUE(QFile::remove(photo(2)->getModifyImagePath()));

    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairPhotosAndFolders();

    EXPECT_EQ(result.removedRows + result.remadePhotos + result.removedFolders, 0);
    EXPECT_NE(photo(1), nullptr);
    ASSERT_NE(photo(2), nullptr);
    EXPECT_TRUE(QFileInfo::exists(photo(2)->getPreviewImagePath()));
    EXPECT_TRUE(m_log.contains(QStringLiteral("1 photo rows have no folder")));
}

TEST_F(AlbumStoreRepairTest, AMissingPreviewAndIconAreMadeAgainFromTheWorkingFile) {
    const std::shared_ptr<AlbumPhotoDO> partial = photo(2);
    QFile working(partial->getModifyImagePath());
    ASSERT_TRUE(working.open(QIODevice::ReadOnly));
    const QByteArray before = working.readAll();
    ASSERT_TRUE(QFile::remove(partial->getPreviewImagePath()));
    ASSERT_TRUE(QFile::remove(partial->getIconImagePath()));

    EXPECT_EQ(AlbumStoreRepair::repairPhotosAndFolders().remadePhotos, 1);
    EXPECT_TRUE(whole(*partial));
    // Made as filing made those of the same picture.
    EXPECT_EQ(loadImageFromDocWithFullPath(partial->getIconImagePath()).size(),
              loadImageFromDocWithFullPath(photo(1)->getIconImagePath()).size());
    EXPECT_EQ(loadImageFromDocWithFullPath(partial->getPreviewImagePath()).size(),
              loadImageFromDocWithFullPath(photo(1)->getPreviewImagePath()).size());
    working.seek(0);
    EXPECT_EQ(working.readAll(), before) << "the working file is never rewritten";
    EXPECT_TRUE(m_log.contains(QStringLiteral("photo 2's preview and icon made again")));
}

// An edit filed in place writes the working file, then preview and icon; a kill between them
// leaves the album showing the photo as it was.
TEST_F(AlbumStoreRepairTest, AnIconOlderThanItsWorkingFileIsMadeAgain) {
    const std::shared_ptr<AlbumPhotoDO> partial = photo(1);
    QImage edited(65, 49, QImage::Format_RGB32);
    edited.fill(Qt::red);
    ASSERT_TRUE(saveImageFileWithFullPath(edited, partial->getModifyImagePath()));
    ASSERT_TRUE(saveImageFileWithFullPath(edited, partial->getPreviewImagePath()));
    QFile icon(partial->getIconImagePath());
    ASSERT_TRUE(icon.open(QIODevice::ReadWrite));
    ASSERT_TRUE(icon.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    icon.close();

    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairPhotosAndFolders();

    EXPECT_EQ(result.remadePhotos, 1);
    const QImage remade = loadImageFromDocWithFullPath(partial->getIconImagePath());
    ASSERT_FALSE(remade.isNull());
    EXPECT_GT(qRed(remade.pixel(remade.width() / 2, remade.height() / 2)), 200);
    EXPECT_TRUE(m_log.contains(QStringLiteral("photo 1's icon made again")));
    EXPECT_EQ(AlbumStoreRepair::repairPhotosAndFolders().remadePhotos, 0) << "once is enough";
}

// Saving a position rewrites the working file for its tags alone: the picture, and so its preview
// and icon, stay as they were, and the next start has nothing to mend.
TEST_F(AlbumStoreRepairTest, AFinishedPositionSaveIsNoCutShortWrite) {
    const std::shared_ptr<AlbumPhotoDO> placed = photo(1);
    fileEarlier(*placed);
    const QByteArray preview = bytes(placed->getPreviewImagePath());
    const QByteArray icon = bytes(placed->getIconImagePath());
    const QImage working = loadImageFromDocWithFullPath(placed->getModifyImagePath());
    ASSERT_TRUE(AlbumService().updatePhotoWithLocation(placed, 48.85, 2.35));
    ASSERT_NEAR(
        JpegExifUtil::initWithImagePath(placed->getModifyImagePath()).imageLocation().latitude,
        48.85, 1e-6)
        << "the position is in the working file";

    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairPhotosAndFolders();

    EXPECT_EQ(result.remadePhotos, 0);
    EXPECT_FALSE(m_log.contains(QStringLiteral("Repair:")))
        << m_log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(bytes(placed->getPreviewImagePath()), preview) << "the preview was made again";
    EXPECT_EQ(bytes(placed->getIconImagePath()), icon) << "the icon was made again";
    EXPECT_EQ(loadImageFromDocWithFullPath(placed->getModifyImagePath()), working);
}

// What a photo's folder may hold after a crash or a hand's slip: one or two of its three files.
struct LeftFiles {
    const char* name;
    bool working;
    bool preview;
    bool icon;
};

void PrintTo(const LeftFiles& left, std::ostream* out) {
    *out << left.name;
}

class AlbumStoreRepairLeftFilesTest : public AlbumStoreRepairTest,
                                      public testing::WithParamInterface<LeftFiles> {};

// The row stays and nothing that is left goes or changes: a working file gives back what is
// missing, a preview or icon alone is all that remains of the photo and is kept for whoever can
// save it.
TEST_P(AlbumStoreRepairLeftFilesTest, TheRowAndWhatIsLeftStay) {
    const LeftFiles& left = GetParam();
    const std::shared_ptr<AlbumPhotoDO> partial = photo(2);
    struct File {
        QString path;
        bool kept;
        QByteArray before;
    };
    File files[] = {{partial->getModifyImagePath(), left.working, {}},
                    {partial->getPreviewImagePath(), left.preview, {}},
                    {partial->getIconImagePath(), left.icon, {}}};
    for (File& file : files) {
        file.before = bytes(file.path);
        if (!file.kept) {
            ASSERT_TRUE(QFile::remove(file.path));
        }
    }

    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairPhotosAndFolders();

    EXPECT_EQ(result.removedRows, 0);
    EXPECT_EQ(result.removedFolders, 0);
    ASSERT_NE(photo(2), nullptr);
    EXPECT_EQ(photo(2)->cid(), m_album->cID());
    for (const File& file : files) {
        SCOPED_TRACE(file.path.toStdString());
        if (file.kept) {
            EXPECT_EQ(bytes(file.path), file.before);
        } else if (left.working) {
            EXPECT_FALSE(loadImageFromDocWithFullPath(file.path).isNull());
        } else {
            EXPECT_FALSE(QFileInfo::exists(file.path));
        }
    }
    EXPECT_TRUE(photo(1) && whole(*photo(1)));
}

constexpr LeftFiles kLeftFiles[] = {
    {"WorkingOnly", true, false, false},   {"PreviewOnly", false, true, false},
    {"IconOnly", false, false, true},      {"WorkingAndPreview", true, true, false},
    {"WorkingAndIcon", true, false, true}, {"PreviewAndIcon", false, true, true},
};

INSTANTIATE_TEST_SUITE_P(OneOrTwoOfThree, AlbumStoreRepairLeftFilesTest,
                         testing::ValuesIn(kLeftFiles),
                         [](const testing::TestParamInfo<LeftFiles>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AlbumStoreRepairTest, AFolderWithoutARowIsRemovedAndDetachedPhotosStay) {
    // Deleting the album detaches its photos: their rows and folders must survive the repair.
    ASSERT_TRUE(AlbumService().deleteAlbumOfCategory(m_album));
    const QString day = QFileInfo(photo(1)->getPhotoFolder()).absolutePath();
    const QString stray = QDir(day).filePath(QStringLiteral("P00000003"));
    const QString notAPhoto = QDir(day).filePath(QStringLiteral("notes"));
    ASSERT_TRUE(QDir().mkpath(stray) && QDir().mkpath(notAPhoto));
    ASSERT_TRUE(writeFileAtomically("half a copy", stray + QStringLiteral("/modify.jpg")));

    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairPhotosAndFolders();

    EXPECT_EQ(result.removedFolders, 1);
    EXPECT_EQ(result.removedRows, 0);
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_TRUE(QFileInfo::exists(notAPhoto));
    EXPECT_TRUE(m_log.contains(QStringLiteral("P00000003 has no row")));
    for (int key : {1, 2}) {
        ASSERT_TRUE(photo(key)) << key;
        EXPECT_EQ(photo(key)->cid(), 0);
        EXPECT_TRUE(whole(*photo(key))) << key;
    }
}

TEST_F(AlbumStoreRepairTest, ARowWithoutADayFolderIsLeftAlone) {
    // Such a row's folder moves with the calendar: its files may well be in another day's folder.
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
        QStringLiteral("update pelmora_photo set pCreateDate = ? where pID = 1"),
        QStringLiteral("sometime")));
    // Today's folder of that key: empty, as an interrupted filing would leave it.
    const QDir today(photo(1)->getPhotoFolder());
    for (const QString& name : today.entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::remove(today.filePath(name)));
    }

    EXPECT_EQ(AlbumStoreRepair::repairPhotosAndFolders().removedRows, 0);
    EXPECT_NE(photo(1), nullptr);
}

// A launch looks at the files before it repairs: a photo filed in between owns the folder that
// had no row when the rows were read, and nothing of it goes.
TEST_F(AlbumStoreRepairTest, APhotoFiledBetweenTheLookAndTheRepairIsKept) {
    const std::optional<AlbumStoreRepair::Photos> before = AlbumStoreRepair::readPhotos();
    ASSERT_TRUE(before);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    auto image = COImage::create();
    image->setOriginImage(picture);
    ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(image, m_album));
    const AlbumStoreRepair::Suspects suspects = AlbumStoreRepair::findSuspects(*before);
    ASSERT_EQ(suspects.folders.size(), 1) << "its folder had no row when the rows were read";

    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairSuspects(suspects);

    EXPECT_EQ(result.removedFolders, 0);
    ASSERT_NE(photo(3), nullptr);
    EXPECT_TRUE(whole(*photo(3)));
}

}  // namespace
