/*
 * Tests the picture-source sheet from its taps to the photo records it leaves behind. The fixture
 * points PELMORA_PHOTO_LIBRARY at a temporary folder, so the library picker lists the JPEG files
 * each test writes there, and it shows a bare root controller to present over. Importer stands in
 * as the sheet's delegate: it records every handed-over image, files it into an album when one is
 * set, and dismisses the sheet on both answers. Tests drive the sheet either by tapping its
 * buttons or by calling the picker's delegate method directly. They then check the database rows,
 * the image files and what is on screen.
 */
#include "album/edit/PubEntranceViewController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "AlbumEditTest.h"
#include "album/edit/AlbumPhotoSelectCell.h"
#include "album/edit/AlbumPhotoSelectController.h"
#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/services/ImagePickerMediaInfo.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/PhotoLibraryGridCell.h"
#include "platform/services/PhotoLibraryGridController.h"
#include "platform/services/PhotoThumbnailLoader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/ScreenStandIns.h"

namespace {

using platform::ImagePickerController;
using platform::PhotoLibraryGridCell;
using testsupport::settle;

// An opener that files the picked picture into an album, as the album browser's import does,
// and closes the sheet on either answer.
class Importer : public QObject, public PubEntranceViewControllerDelegate {
public:
    // When null, picked images are only recorded, not filed, and no album rows are written.
    std::shared_ptr<AlbumFolderDO> album;
    QList<std::shared_ptr<COImage>> picked;
    QList<bool> pickedWithRecord;  // as handed over, before filing gives it one
    // Counts cancel answers; the Back test expects exactly one, even after two taps on Back.
    int cancels = 0;

    // Receives each finished pick, records it and whether it arrived with a photo record, then
    // files it if an album is set.
    void entranceViewControllerDidFinishPickingImage(
        platform::ViewController*, const std::shared_ptr<COImage>& image) override {
        picked << image;
        pickedWithRecord << (image->photo() != nullptr);
        if (album) {
            // Filing must succeed for the database checks that follow in the tests.
            EXPECT_TRUE(AlbumService().importPhotoIntoAlbum(image, album));
        }
        // Closing the sheet here, with no animation, lets the tests expect no current modal
        // controller right after a pick.
        PubPresentModalMng::sharedPubPresentModalMng().dismissControler(
            PubPresentModalMngAnimType_None);
    }
    void entranceViewControllerDidCancel(platform::ViewController*) override {
        ++cancels;
        PubPresentModalMng::sharedPubPresentModalMng().dismissControler(
            PubPresentModalMngAnimType_None);
    }
};

class PubEntranceViewControllerTest : public AlbumEditTest {
protected:
    void SetUp() override {
        AlbumEditTest::SetUp();
        ASSERT_TRUE(library.isValid());
        // The previous value is saved so TearDown can restore it, or unset it if it was not set
        // before.
        m_previousLibrary = qgetenv("PELMORA_PHOTO_LIBRARY");
        qputenv("PELMORA_PHOTO_LIBRARY", library.path().toUtf8());
        // Every sheet in these tests is presented over this root unless a test replaces the
        // window's root.
        root = showRoot(new platform::ViewController);
    }
    void TearDown() override {
        // The location source is static, so a test's override is cleared before the next test
        // starts.
        PubEntranceViewController::setLocationSource({});
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        // The quick-edit test replaces the window's root, so it is detached only if it is still in
        // place; it is deleted either way.
        if (window()->rootViewController() == root) {
            window()->setRootViewController(nullptr);
        }
        delete root;
        if (m_previousLibrary.isNull()) {
            qunsetenv("PELMORA_PHOTO_LIBRARY");
        } else {
            qputenv("PELMORA_PHOTO_LIBRARY", m_previousLibrary);
        }
        AlbumEditTest::TearDown();
    }

    // Presents a new sheet with the Importer as its delegate. The pointer is a QPointer and reads
    // null once the sheet is destroyed, which the album-photo test uses to decide whether to show
    // another.
    PubEntranceViewController* showSheet(platform::ViewController* over) {
        sheet = new PubEntranceViewController;
        sheet->setDelegate(&opener);
        PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
            sheet, over, PubPresentModalMngAnimType_None);
        settle();
        return sheet;
    }
    // Taps the picture's thumbnail in the library picker once it has arrived.
    void pickFromLibrary(const QString& path) {
        // The picker exists before the album button is tapped, so its presence alone does not
        // prove the tap worked; the next check does.
        ImagePickerController* picker = sheet->imagePickerController();
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(sheet->presentedViewController(), picker);
        platform::PhotoLibraryGridController* grid = picker->gridController();
        // Waits up to 10000 ms until the picture's cell exists and its slot reports Shown; only
        // then is the button tapped.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                PhotoLibraryGridCell* cell = grid->cellForPath(path);
                // The slot inside the cell is the picture's index in the library list modulo 4;
                // for example, index 5 is slot 1.
                const int slot = int(grid->picturePaths().indexOf(path)) % 4;
                return cell && cell->stateAt(slot) == PhotoLibraryGridCell::SlotState::Shown;
            },
            10000));
        const int slot = int(grid->picturePaths().indexOf(path)) % 4;
        testsupport::tap(grid->cellForPath(path)->buttonAt(slot));
        settle();
    }
    // Writes a generated JPEG of the given colour and size into the temporary library and returns
    // its full path.
    QString libraryPicture(const QString& name, const QColor& color, QSize size) {
        const QString path = QDir(library.path()).filePath(name);
        EXPECT_TRUE(testsupport::writeJpegFile(path, testsupport::samplePicture(color, size)));
        return path;
    }

    QTemporaryDir library;
    platform::ViewController* root = nullptr;
    QPointer<PubEntranceViewController> sheet;
    Importer opener;

private:
    QByteArray m_previousLibrary;
};

TEST_F(PubEntranceViewControllerTest, TwoLibraryPicturesAreFiledIntoAnAlbum) {
    opener.album = testsupport::createAlbum(QStringLiteral("Trips"));
    const QString first = libraryPicture(QStringLiteral("IMG_0001.jpg"), Qt::red, {800, 600});
    const QString second = libraryPicture(QStringLiteral("IMG_0002.JPG"), Qt::blue, {480, 640});
    // A non-picture file in the library; the checks below expect it to be left out of the picker's
    // list.
    QFile notes(QDir(library.path()).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));

    // The Importer closes the sheet after each pick, so each pass presents a fresh sheet.
    for (const QString& path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        showSheet(root);
        testsupport::tap(sheet->albumButton());
        // Both spellings of the extension are listed, and in name order.
        ASSERT_EQ(sheet->imagePickerController()->gridController()->picturePaths(),
                  (QStringList{first, second}));
        pickFromLibrary(path);
        EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
    }
    ASSERT_EQ(opener.picked.size(), 2);
    // Reads back the album's filed rows; each one must have its working, preview and icon files on
    // disk.
    const auto photos = AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(
        opener.album->cID(), 0);
    ASSERT_EQ(photos.size(), 2);
    for (const auto& photo : photos) {
        EXPECT_TRUE(QFileInfo::exists(photo->getModifyImagePath()));
        EXPECT_TRUE(QFileInfo::exists(photo->getPreviewImagePath()));
        EXPECT_TRUE(QFileInfo::exists(photo->getIconImagePath()));
        EXPECT_EQ(photo->platitude(), QStringLiteral("9999999")) << "a library picture has no fix";
    }
    // Upright and whole: the second picture is a portrait one.
    EXPECT_EQ(opener.picked.at(1)->modifyImage().size(), QSize(481, 641));
}

TEST_F(PubEntranceViewControllerTest, CancellingThePickerLeavesTheSheetOpen) {
    libraryPicture(QStringLiteral("a.jpg"), Qt::green, {100, 80});
    showSheet(root);
    testsupport::tap(sheet->albumButton());
    ImagePickerController* picker = sheet->imagePickerController();
    ASSERT_EQ(sheet->presentedViewController(), picker);
    // Cancelling only closes the picker: the sheet stays the current modal controller and no image
    // is handed over.
    picker->cancel();
    settle();
    EXPECT_EQ(sheet->presentedViewController(), nullptr);
    EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), sheet);
    EXPECT_TRUE(opener.picked.isEmpty());
    // The same picker comes back for the next pick.
    testsupport::tap(sheet->albumButton());
    // The sheet keeps its picker, so the second tap presents the same object again.
    EXPECT_EQ(sheet->presentedViewController(), picker);
}

TEST_F(PubEntranceViewControllerTest, ACameraPictureCarriesTheFixOrNoLocationNeverZero) {
    const QString path = libraryPicture(QStringLiteral("shot.jpg"), Qt::yellow, {120, 90});
    struct Case {
        const char* name;
        std::optional<platform::LocationCoordinate2D> fix;
        const char* latitude;
        const char* longitude;
    };
    const Case cases[] = {
        {"no fix yet", std::nullopt, "9999999", "9999999"},
        {"a fix", platform::LocationCoordinate2D{48.85, 2.35}, "48.85", "2.35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda captures the case's fix by value, so each pass returns its own answer
        // regardless of the loop variable.
        PubEntranceViewController::setLocationSource([fix = c.fix] { return fix; });
        showSheet(root);
        ImagePickerController* picker = sheet->imagePickerController();
        {
            LogCapture log;  // the camera is not available here; the answer is as the phone's
            // Marks the answer as coming from the camera, which makes the sheet ask the location
            // source when it builds the record.
            picker->setSourceType(ImagePickerController::SourceType::Camera);
            // No album is set here, so the Importer only records the image; the record read below
            // is the one the sheet attached.
            sheet->imagePickerControllerDidFinishPickingMediaWithInfo(
                picker, platform::ImagePickerMediaInfo(path, {120, 90}, {}));
            settle();
        }
        ASSERT_FALSE(opener.picked.isEmpty());
        const auto record = opener.picked.last()->photo();
        ASSERT_NE(record, nullptr);
        // With no fix, the expected latitude and longitude are "9999999", the same as for library
        // pictures; with a fix they are 48.85 and 2.35.
        EXPECT_EQ(record->platitude(), QString::fromLatin1(c.latitude));
        EXPECT_EQ(record->plongitude(), QString::fromLatin1(c.longitude));
    }
}

// Only a camera picture is placed where the device is: one from the library gets no record with
// a position, even while a position is known, and is filed without one.
TEST_F(PubEntranceViewControllerTest, ALibraryPictureGetsNoLocationEvenWithAFix) {
    opener.album = testsupport::createAlbum(QStringLiteral("Trips"));
    PubEntranceViewController::setLocationSource([] {
        return std::optional(platform::LocationCoordinate2D{48.85, 2.35});
    });
    const QString path = libraryPicture(QStringLiteral("IMG_0003.jpg"), Qt::magenta, {200, 150});
    showSheet(root);
    testsupport::tap(sheet->albumButton());
    pickFromLibrary(path);
    // Exactly one pick, and it arrived without a record, even though the location source had a
    // fix.
    ASSERT_EQ(opener.pickedWithRecord, QList<bool>{false});
    const auto filed = AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(
        opener.album->cID(), 0);
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(filed.first()->platitude(), QStringLiteral("9999999"));
    EXPECT_EQ(filed.first()->plongitude(), QStringLiteral("9999999"));
}

TEST_F(PubEntranceViewControllerTest, AnAlbumPhotoIsHandedOverOnlyWithItsWorkingFile) {
    const auto album = testsupport::createAlbum(QStringLiteral("Pets"));
    const auto photos = testsupport::fileSamplePhotos(album, 2);
    // Only the second photo loses its working file, so row 1 must be refused and row 0 accepted.
    ASSERT_TRUE(QFile::remove(photos.at(1)->getModifyImagePath()));
    // Row 1 runs first; it leaves the sheet open, so the row 0 pass reuses it instead of
    // presenting a new one.
    for (const int row : {1, 0}) {
        SCOPED_TRACE(row);
        if (!sheet) {
            showSheet(root);
        }
        testsupport::tap(sheet->docButton());
        auto* navigation =
            qobject_cast<platform::NavigationController*>(sheet->presentedViewController());
        ASSERT_NE(navigation, nullptr);
        auto* albums = qobject_cast<AlbumSelectController*>(navigation->topViewController());
        ASSERT_NE(albums, nullptr);
        // Taps the first album row, which opens the photo choice for that album.
        testsupport::tapAt(albums->tableView(),
                           albums->tableView()->rectForRowAtIndexPath({0, 0}).center());
        settle();
        ASSERT_NE(albums->photoSelect(), nullptr);
        const std::shared_ptr<AlbumPhotoDO> chosen = albums->albums().first()->photos()->at(row);
        EXPECT_EQ(chosen->pID(), photos.at(row)->pID());
        {
            LogCapture log;
            // Chooses the photo directly by row; the log is captured because the missing file is
            // reported there as well.
            albums->imageSelectedAt(row);
            settle();
        }
        if (row == 1) {
            // The missing file is reported and nothing is handed over.
            platform::AlertView* alert = testsupport::visibleAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->message(),
                      QStringLiteral("This photo's picture file is missing, so it cannot be "
                                     "opened."));
            // Dismisses the alert; afterwards nothing may have reached the Importer.
            ASSERT_TRUE(testsupport::answerAlert(0));
            EXPECT_TRUE(opener.picked.isEmpty());
            EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), sheet);
            EXPECT_EQ(sheet->presentedViewController(), navigation) << "the choice stays open";
            // Closes the album choice by hand so the row 0 pass can tap the doc button on the
            // still-open sheet.
            navigation->dismissModalViewControllerAnimated(false);
            settle();
        } else {
            ASSERT_EQ(opener.picked.size(), 1);
            // The handed-over image carries the same record object the album list holds, not a
            // copy.
            EXPECT_EQ(opener.picked.first()->photo(), chosen) << "the record is shared";
            EXPECT_FALSE(opener.picked.first()->originImage().isNull());
        }
    }
}

TEST_F(PubEntranceViewControllerTest, TheBoardFallsWithABounceAndBackSendsOneCancel) {
    sheet = new PubEntranceViewController;
    sheet->setDelegate(&opener);
    // The board is the sheet view's first subview.
    platform::View* board = sheet->view()->subviews().value(0);
    ASSERT_EQ(board, sheet->controlBoardView());
    const qreal height = board->frame().height();
    ASSERT_EQ(height, 140);
    QList<qreal> steps;
    // Connected after the view loaded, so the first fall by the full 140 points is not among the
    // recorded steps.
    QObject::connect(board, &platform::View::frameChanged, board,
                     [&] { steps << board->frame().top(); });
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, root, PubPresentModalMngAnimType_None);
    settle();
    // Down by the board's height (already done when the view loaded), then up and down by an
    // eighth and a sixty-fourth of it; the next step would be under a point.
    EXPECT_EQ(steps, (QList<qreal>{-17.5, 0, -2.1875, 0}));
    EXPECT_FALSE(sheet->animation());

    // No camera here: the two other sources close up towards the middle.
    EXPECT_TRUE(sheet->cameraButton()->isHidden());
    EXPECT_TRUE(sheet->cameraNameLabel()->isHidden());
    // The album and doc buttons move 40 points inwards from 60 and 260; their labels follow to the
    // same centres, 100 and 220.
    EXPECT_EQ(sheet->albumButton()->frame().center().x(), 60 + 40);
    EXPECT_EQ(sheet->docButton()->frame().center().x(), 260 - 40);
    EXPECT_EQ(sheet->albumNameLabel()->frame().center().x(), 100);
    EXPECT_EQ(sheet->docNameLabel()->frame().center().x(), 220);

    // A second Back while the board flies up is ignored.
    sheet->buttonsActions(sheet->backButton());
    // Both taps arrive before settle runs, so the second one lands while the board is still
    // leaving.
    sheet->buttonsActions(sheet->backButton());
    settle();
    EXPECT_EQ(opener.cancels, 1);
}

TEST_F(PubEntranceViewControllerTest, QuickEditFilesTheLibraryPictureAsTheTemporaryPhoto) {
    const QString path = libraryPicture(QStringLiteral("IMG_7.jpg"), Qt::cyan, {300, 200});
    testsupport::registerStandIn<testsupport::EditorStandIn>(
        QStringLiteral("FactoryViewController"));
    window()->setRootViewController(nullptr);
    // Showing home replaces the fixture's root; TearDown then leaves the window alone and only
    // deletes the root.
    showHome();
    testsupport::tap(home->quickEditButton());
    sheet = qobject_cast<PubEntranceViewController*>(
        PubPresentModalMng::sharedPubPresentModalMng().curController());
    ASSERT_NE(sheet, nullptr);
    // Quick edit presents the sheet with the home screen as its delegate, not the fixture's
    // Importer.
    EXPECT_EQ(sheet->delegate(), home);
    testsupport::tap(sheet->albumButton());
    pickFromLibrary(path);

    // A quick-edit pick is filed as a temporary photo rather than into an album; exactly one must
    // exist, with its working file.
    const auto temps = AlbumDBService::sharedAlbumDBService().getAllTempPhotos();
    ASSERT_EQ(temps.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(temps.first()->getModifyImagePath()));
    auto* editor = qobject_cast<testsupport::EditorStandIn*>(
        home->navigationController()->topViewController());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->image, nullptr);
    // The editor receives the image whose record is that temporary photo, and the sheet is closed.
    EXPECT_EQ(editor->image->photo()->pID(), temps.first()->pID());
    EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
    testsupport::unregisterScreens({QStringLiteral("FactoryViewController")});
}

// The picker's answer may come after the file changed: the file is checked again against the
// library's limits when it is read, and a file beyond them is refused like an unreadable one.
TEST_F(PubEntranceViewControllerTest, APictureThatGrewPastTheLimitsAfterItWasPickedIsRefused) {
    opener.album = testsupport::createAlbum(QStringLiteral("Trips"));
    const QString path = libraryPicture(QStringLiteral("IMG_0100.jpg"), Qt::red, {80, 60});
    showSheet(root);
    testsupport::tap(sheet->albumButton());
    ImagePickerController* picker = sheet->imagePickerController();
    ASSERT_EQ(sheet->presentedViewController(), picker);
    // As the picker answered it: checked and sized when it was picked.
    const platform::ImagePickerMediaInfo answer(path, QSize(80, 60), picker->decoder());

    QFile file(path);
    // One byte over the library's file-size limit, so the re-check on read must fail.
    ASSERT_TRUE(file.resize(platform::PhotoLibrary::kMaxFileBytes + 1));
    sheet->imagePickerControllerDidFinishPickingMediaWithInfo(picker, answer);
    settle();
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
              platform::localizedString(QStringLiteral("PubEntrance_PictureUnreadable")));
    ASSERT_TRUE(testsupport::answerAlert(0));
    settle();
    EXPECT_TRUE(opener.picked.isEmpty());
    // A refused answer leaves the picker presented so another picture can be chosen.
    EXPECT_EQ(sheet->presentedViewController(), picker);  // left for another choice

    // Back within the limits, the same answer is taken and filed.
    ASSERT_TRUE(file.resize(0));
    file.close();
    libraryPicture(QStringLiteral("IMG_0100.jpg"), Qt::red, {80, 60});
    sheet->imagePickerControllerDidFinishPickingMediaWithInfo(picker, answer);
    settle();
    // Waits up to 10000 ms for the handover, then expects exactly one row filed into the album.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.picked.isEmpty(); }, 10000));
    EXPECT_EQ(
        AlbumDBService::sharedAlbumDBService().getPhotoCountOfAlbumCategory(opener.album->cID()),
        1);
}

}  // namespace
