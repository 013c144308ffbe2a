/*
 * Drives the frame tool through the editor. The tests open it from the frame group, switch kinds,
 * choose a frame for the preview, and apply it to the working rendition with one undo step. They
 * also cover Apply failing when pictures are gone, and downloading a frame through the resource
 * dialog against a fake server. The strip's cell 0 is the download cell, so frame i is in cell i +
 * 1, as the row check in the first test shows. Helpers find a cell's button, install a downloaded
 * frame in Caches with its index record, and scroll to the first downloaded cell.
 */
#include "factory/scene/FacFrameViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "FakeResourceServer.h"
#include "FrameFixtures.h"
#include "ResourceFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/screens/RpkResourceBatchController.h"
#include "download/screens/RpkResourceListController.h"
#include "download/store/DownloadItemDO.h"
#include "factory/editor/FacMenuTable.h"
#include "factory/editor/FacUndoService.h"
#include "factory/scene/FacFrameList.h"
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "shell/image/COImage.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

namespace {

// The photo's colour, so the middle of a framed result can be checked against it.
const QRgb kPhotoColour = qRgb(40, 120, 200);

// Returns the first TrkTableCellButton among the cell's subviews. It returns null when there is no
// cell view at that index or the cell holds no such button.
TrkTableCellButton* cellButton(FacFrameViewController* tool, int index) {
    platform::View* cell = tool->frameScrollView()->viewForRowAtIndex(index);
    if (!cell) {
        return nullptr;
    }
    for (platform::View* sub : cell->subviews()) {
        if (auto* button = qobject_cast<TrkTableCellButton*>(sub)) {
            return button;
        }
    }
    return nullptr;
}

// Taps the first downloaded frame, the strip's fifth cell, after scrolling it into view.
bool chooseFirstDownload(FacFrameViewController* tool) {
    // Cell 4 is the download cell plus three package frames away from the start. Scrolling by two
    // cell widths brings it into view before its button is looked up.
    tool->frameScrollView()->setContentOffset(
        QPointF(2 * FacFrameViewController::kCellSize.width(), 0));
    testsupport::settle();
    TrkTableCellButton* button = cellButton(tool, 4);
    if (!button) {
        return false;
    }
    testsupport::tap(button);
    testsupport::settle();
    return true;
}

// A downloaded frame of the kind in Caches, recorded in the index: its pictures are small flat
// squares, the icon as well.
QString installFrame(FacFrameKind kind, const QString& id) {
    // Every file the kind needs gets the same flat 24 x 24 PNG, icon included. EXPECT is used
    // instead of ASSERT so the helper can still return the absolute Caches folder that a test
    // later deletes from.
    const QString type = FacFrameList::resourceType(kind);
    const QString folder = QStringLiteral("/downloads/%1/%2").arg(type, id);
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(qRgb(200, 60, 20));
    for (const QString& name : FacFrameList::downloadedFileNames(kind)) {
        const QString path = RpkDownloadUtil::dataCacheFilePath(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        EXPECT_TRUE(picture.save(path, "PNG"));
    }
    DownloadItemDO item;
    item.setResId(id);
    item.setRestype(type);
    item.setFiletype(QStringLiteral("ZIP"));
    item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
    item.setPath(folder);
    EXPECT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
    return RpkDownloadUtil::dataCacheFilePath(folder);
}

// Builds on the editor fixture, whose editor and navigation members the tests use.
class FacFrameViewControllerTest : public testsupport::EditorTest {
protected:
    // Opens the frame tool from the editor's frame group on a 900 x 600 photo.
    FacFrameViewController* open() {
        // The tool is opened from the editor's frame group on a flat 900 x 600 photo.
        QImage picture(900, 600, QImage::Format_RGB32);
        picture.fill(kPhotoColour);
        photo = testsupport::filedPicture(picture);
        // Returns null if the picture could not be saved as a file. The log is captured so the
        // test fails if the frame group answers with the "Not available yet" message instead of
        // pushing the tool.
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        LogCapture log;
        testsupport::tap(editor->groupButton(FacMenuGroup::Frame));
        testsupport::settle();
        EXPECT_FALSE(log.contains(QStringLiteral("Not available yet")));
        return qobject_cast<FacFrameViewController*>(navigation->topViewController());
    }

    // Normal breaks out of the switch and is covered by the return after it.
    platform::Button* kindButton(FacFrameViewController* tool, FacFrameKind kind) {
        switch (kind) {
            case FacFrameKind::Texture:
                return tool->textureButton();
            case FacFrameKind::Album:
                return tool->albumButton();
            case FacFrameKind::Normal:
                break;
        }
        return tool->normalButton();
    }

    std::shared_ptr<COImage> photo;
};

// operationType starts at 0 before any kind is tapped and then follows the tapped kind's value.
// Each kind's strip has four cells: the download cell and three frames.
TEST_F(FacFrameViewControllerTest, EachKindListsTheDownloadCellAndThreePackageFrames) {
    FacFrameViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->operationType(), 0);
    for (const FacFrameKind kind :
         {FacFrameKind::Texture, FacFrameKind::Album, FacFrameKind::Normal}) {
        SCOPED_TRACE(FacFrameList::resourceType(kind).toStdString());
        testsupport::tap(kindButton(tool, kind));
        testsupport::settle();
        EXPECT_EQ(tool->operationType(), static_cast<int>(kind));
        EXPECT_EQ(tool->getResType(), FacFrameList::resourceType(kind));
        ASSERT_EQ(tool->frameArray().size(), 3);
        EXPECT_EQ(tool->numberOfscrollView(tool->frameScrollView()), 4);
        EXPECT_NE(testsupport::findViewWithText(tool->frameScrollView(),
                                                platform::localizedString("DownloadNow")),
                  nullptr);
        // Every listed file must exist on disk: for an album frame the icon and each piece reached
        // through the albumPieces getters, otherwise the icon and the frame picture.
        for (const auto& frame : tool->frameArray()) {
            EXPECT_EQ(frame->frameKind(), kind);
            QStringList files{frame->frameDetaultImgPath()};
            if (kind == FacFrameKind::Album) {
                for (const FacFrameDO::AlbumPiece& piece : FacFrameDO::albumPieces()) {
                    files.append((frame.get()->*piece.get)());
                }
            } else {
                files.append(frame->frameImagePath());
            }
            for (const QString& file : files) {
                EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
            }
        }
        // The strip's first frame cell shows its icon.
        ASSERT_NE(cellButton(tool, 1), nullptr);
        EXPECT_EQ(cellButton(tool, 1)->row(), 0);
    }
}

// Requires a preview smaller than the working rendition, so drawing at preview scale and drawing
// at working scale give different sizes.
TEST_F(FacFrameViewControllerTest, ApplyDrawsTheChosenAlbumFrameAtWorkingSize) {
    FacFrameViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    const QImage working = photo->modifyImage();
    const QImage preview = photo->previewImage();
    ASSERT_LT(preview.width(), working.width());

    testsupport::tap(tool->albumButton());
    testsupport::settle();
    // Cell 2 is the second album frame. Once chosen, its button is disabled so it cannot be chosen
    // again, the photo is marked changed, and Save is enabled.
    testsupport::tap(cellButton(tool, 2));
    testsupport::settle();
    ASSERT_TRUE(tool->hasSelected());
    EXPECT_FALSE(cellButton(tool, 2)->isEnabled());
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
    // Choosing another frame re-enables the one chosen before.
    testsupport::tap(cellButton(tool, 1));
    testsupport::settle();
    EXPECT_TRUE(cellButton(tool, 2)->isEnabled());
    EXPECT_FALSE(cellButton(tool, 1)->isEnabled());

    const std::shared_ptr<FacFrameDO> chosen = tool->currentFrameDO();
    ASSERT_NE(chosen, nullptr);
    const QImage corner = QImage(chosen->cornerLtImgPath());
    ASSERT_FALSE(corner.isNull());
    // The preview carries the frame at the preview's share of the corner size.
    const double share = double(preview.width()) / working.width();
    const QSize previewFramed(preview.width() + 2 * int(share * corner.width()),
                              preview.height() + 2 * int(share * corner.height()));
    EXPECT_EQ(tool->currentImageView()->image().size(), previewFramed);

    // Another kind's list keeps the chosen album frame; Apply draws it as an album frame, at
    // the working rendition's own size.
    testsupport::tap(tool->normalButton());
    testsupport::settle();
    const int step = editor->undoService()->currentStep();
    testsupport::tap(tool->topBarSaveButton());
    testsupport::settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), step + 1);
    const QImage framed = photo->modifyImage();
    ASSERT_EQ(framed.size(),
              QSize(working.width() + 2 * corner.width(), working.height() + 2 * corner.height()));
    EXPECT_EQ(QColor(framed.pixel(0, 0)), QColor(corner.pixel(0, 0)));
    EXPECT_EQ(QColor(framed.pixel(framed.width() / 2, framed.height() / 2)), QColor(kPhotoColour));
    EXPECT_FALSE(photo->imageHaveChanged());
}

struct FailureCase {
    std::string name;
    FacFrameKind kind;
    const char* lostFile;
};

// Gives googletest the case's name to print instead of a byte dump of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FacFrameApplyFailureTest : public FacFrameViewControllerTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// A frame whose pictures are gone by the time of Apply leaves the photo as it was (never the
// framed preview), says so, and keeps the tool open with its choice.
TEST_P(FacFrameApplyFailureTest, LeavesTheWorkingRenditionAndShowsTheFailure) {
    // The frame is installed before the tool opens, so the list has four frames. One picture is
    // removed only after the preview has been drawn. Apply must then show the failure alert. After
    // it is dismissed, the tool stays open and the undo step and working image are unchanged, with
    // the choice still pending.
    const FailureCase& c = GetParam();
    const QString folder = installFrame(c.kind, QStringLiteral("lost"));
    FacFrameViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    testsupport::tap(kindButton(tool, c.kind));
    testsupport::settle();
    ASSERT_EQ(tool->frameArray().size(), 4);
    ASSERT_TRUE(chooseFirstDownload(tool));
    ASSERT_EQ(tool->currentFrameDO(), tool->frameArray().last());
    EXPECT_NE(tool->currentImageView()->image().size(), QSize());

    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QString::fromLatin1(c.lostFile))));
    const QImage working = photo->modifyImage();
    const int step = editor->undoService()->currentStep();
    testsupport::tap(tool->topBarSaveButton());
    testsupport::settle();
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), platform::localizedString("FacFrame_ApplyFailed_Message"));
    EXPECT_TRUE(testsupport::answerAlert(0));
    testsupport::settle();
    EXPECT_EQ(navigation->topViewController(), tool);
    EXPECT_EQ(editor->undoService()->currentStep(), step);
    EXPECT_EQ(photo->modifyImage(), working);
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
}

// One lost picture per case: an album corner, an album edge, or the single frame picture of the
// normal and texture kinds.
INSTANTIATE_TEST_SUITE_P(
    LostPictures, FacFrameApplyFailureTest,
    ::testing::Values(FailureCase{"AlbumCornerPiece", FacFrameKind::Album, "a.png"},
                      FailureCase{"AlbumEdgePiece", FacFrameKind::Album, "h.png"},
                      FailureCase{"NormalFramePicture", FacFrameKind::Normal, "frame.png"},
                      FailureCase{"TextureFramePicture", FacFrameKind::Texture, "frame.png"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The download cell opens the dialog of the kind's type against the resource server; a frame
// downloaded there is in the strip once the dialog closes, and draws as the pack was made.
class FacFrameDownloadTest : public FacFrameViewControllerTest {
protected:
    // The server is started before the variable is pointed at its base URL, and the earlier value
    // is kept for TearDown.
    void SetUp() override {
        FacFrameViewControllerTest::SetUp();
        ASSERT_TRUE(server.start());
        m_previous = qgetenv("PELMORA_RESOURCE_SERVER");
        qputenv("PELMORA_RESOURCE_SERVER", server.baseUrl().toUtf8());
    }
    void TearDown() override {
        // The base fixture is torn down before the server stops. The earlier value is put back, or
        // the variable is removed if it had none or it was empty.
        FacFrameViewControllerTest::TearDown();
        server.stop();
        if (m_previous.isEmpty()) {
            qunsetenv("PELMORA_RESOURCE_SERVER");
        } else {
            qputenv("PELMORA_RESOURCE_SERVER", m_previous);
        }
    }

    FakeResourceServer server;

private:
    QByteArray m_previous;
};

TEST_F(FacFrameDownloadTest, ADownloadedAlbumFrameJoinsTheStripWhenTheDialogCloses) {
    // One album resource in a single batch, so the dialog's batch list and resource list each have
    // exactly one row.
    FakeResourceServer::Resource frame;
    frame.resId = QStringLiteral("album-1");
    frame.restype = QStringLiteral("ALBUMFRAME");
    frame.filetype = QStringLiteral("ZIP");
    frame.body = rpkfixtures::frameZip(frame.restype, QStringLiteral("1"), Qt::darkRed);
    frame.icon = rpkfixtures::picturePng(QStringLiteral("1"), Qt::darkRed, 63, 63);
    FakeResourceServer::Pack pack;
    pack.batchId = QStringLiteral("albums");
    pack.batchName = QStringLiteral("Albums");
    pack.restype = frame.restype;
    pack.resources = {frame};
    server.addPack(pack);

    FacFrameViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    testsupport::tap(tool->albumButton());
    testsupport::settle();
    // Cell 0 is the download cell. Tapping it presents a navigation controller whose first screen
    // is the batch list. The test waits up to 20 seconds for it to load.
    testsupport::tap(cellButton(tool, 0));
    testsupport::settle();
    auto* dialog = qobject_cast<platform::NavigationController*>(tool->presentedViewController());
    ASSERT_NE(dialog, nullptr);
    auto* batch = qobject_cast<RpkResourceBatchController*>(dialog->viewControllers().first());
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return batch->dataArray().size() == 1; }, 20000));
    // Choosing the batch pushes its resource list. Download is pressed on its first row, then the
    // test waits until the index holds one album frame.
    batch->tableViewDidSelectRowAtIndexPath(batch->tableView(), {0, 0});
    testsupport::settle();
    auto* list = qobject_cast<RpkResourceListController*>(dialog->topViewController());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->dataArray().size() == 1; }, 20000));
    list->didClickDownloadButtonWithRowAtIndex(0, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return RpkDownloadUtil::getResourceListByType(QStringLiteral("ALBUMFRAME")).size() == 1;
        },
        20000));
    // The strip is rebuilt only when the dialog closes, so it still has the three package frames.
    EXPECT_EQ(tool->frameArray().size(), 3);  // listed again only when the dialog closes

    // Cancelling the batch screen closes the whole dialog. The tool keeps the album kind, and its
    // list now ends with the download.
    batch->cancel();
    testsupport::settle();
    EXPECT_EQ(tool->presentedViewController(), nullptr);
    EXPECT_EQ(tool->operationType(), static_cast<int>(FacFrameKind::Album));
    ASSERT_EQ(tool->frameArray().size(), 4);
    ASSERT_TRUE(chooseFirstDownload(tool));
    // The pack's corners are 24 pixels at working size.
    const QImage preview = photo->previewImage();
    const double share = double(preview.width()) / photo->modifyImage().width();
    EXPECT_EQ(tool->currentImageView()->image().size(),
              QSize(preview.width() + 2 * int(share * 24), preview.height() + 2 * int(share * 24)));
}

}  // namespace
