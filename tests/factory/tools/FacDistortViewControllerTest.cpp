#include "factory/tools/FacDistortViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "shell/image/COImage.h"
#include "shell/widgets/PubLoadingView.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

namespace {

const QString kTool = QStringLiteral("FacDistortViewController");
const char kEnableSave[] = "NOTIFICATION_ENABLE_FACHOME_SAVEBTN";
const char kReloadHome[] = "NOTIFICATION_RELOAD_HOME_ALBUMS";

// Vertical stripes of four colours, 8 pixels wide: a warp bends them.
QImage stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200),
                            qRgb(230, 230, 230)};
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = colours[(x / 8) % 4];
        }
    }
    return image;
}

// A photo filed in a new album; its working rendition is one pixel wider and higher.
std::shared_ptr<COImage> filedPhoto(const QImage& origin) {
    auto photo = COImage::create();
    photo->setOriginImage(origin);
    AlbumService albums;
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(QStringLiteral("Distorted"));
    const bool filed =
        albums.createAlbumOfCategory(album) && albums.importPhotoIntoAlbum(photo, album);
    return filed && !photo->modifyImage().isNull() ? photo : nullptr;
}

bool samePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class FacDistortViewControllerTest : public testsupport::EditorTest {
protected:
    void TearDown() override {
        DistortGLContext::simulateFailure(std::nullopt);
        EditorTest::TearDown();
    }

    FacDistortViewController* openDistort(const std::shared_ptr<COImage>& photo) {
        openEditor(photo);
        return qobject_cast<FacDistortViewController*>(openTool(kTool));
    }
    // The tool on a filed 400 x 300 photo (kept in `openedPhoto`), switched to distorting.
    FacDistortViewController* openDistorting() {
        openedPhoto = filedPhoto(stripes(400, 300));
        FacDistortViewController* tool = openedPhoto ? openDistort(openedPhoto) : nullptr;
        if (tool) {
            testsupport::tap(tool->distortButton());
        }
        return tool;
    }

    // The handle's centre in the canvas's coordinates.
    static QPointF handleCentre(FacDistortViewController* tool) {
        DistortOperation* handle = tool->tapView()->operationView();
        return handle->frame().topLeft() + handle->operatorCenter();
    }
    // Where the knob lies from the centre: r (cos(a + pi/4), sin(a + pi/4)).
    static QPointF knobOffset(double angle, double radius) {
        return radius * QPointF(std::cos(angle + M_PI / 4), std::sin(angle + M_PI / 4));
    }

    std::shared_ptr<COImage> openedPhoto;
};

TEST_F(FacDistortViewControllerTest, ApplyWarpsTheWorkingRenditionAtItsOwnSize) {
    const auto photo = filedPhoto(stripes(1200, 900));
    ASSERT_NE(photo, nullptr);
    const QImage before = photo->modifyImage();
    ASSERT_EQ(before.size(), QSize(1201, 901));
    auto* tool = openDistort(photo);
    ASSERT_NE(tool, nullptr);
    DistortView* canvas = tool->tapView();
    ASSERT_NE(canvas, nullptr);

    // Preview mode: the plain photo, in a frame of whole multiples of 4; the texture fits 1024.
    const QRectF photoFrame = canvas->srcImageView()->frame();
    EXPECT_EQ(int(photoFrame.width()) % 4, 0);
    EXPECT_EQ(int(photoFrame.height()) % 4, 0);
    EXPECT_EQ(canvas->distortEAGLView()->input().wide, 1024);
    EXPECT_EQ(canvas->distortEAGLView()->input().high, 768);
    EXPECT_TRUE(canvas->distortEAGLView()->isHidden());
    EXPECT_TRUE(canvas->operationView()->isHidden());
    EXPECT_FALSE(tool->previewButton()->isEnabled());
    EXPECT_TRUE(tool->distortButton()->isEnabled());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_FALSE(testsupport::isShown(&PubLoadingView::sharedPubLoadingView()));
    EXPECT_EQ(tool->brushSizeSliderView()->frame().top(), tool->distortBottomView()->frame().top());

    testsupport::tap(tool->distortButton());
    EXPECT_FALSE(canvas->distortEAGLView()->isHidden());
    EXPECT_FALSE(canvas->operationView()->isHidden());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_EQ(tool->brushSizeSliderView()->frame().bottom(),
              tool->distortBottomView()->frame().top());
    EXPECT_FALSE(canvas->makeCurrentImage().isNull());

    clearNotices();
    testsupport::tap(tool->topBarSaveButton());
    testsupport::settle();

    const QImage after = photo->modifyImage();
    EXPECT_EQ(after.size(), QSize(1201, 901));
    // The middle bulged; the corners, far outside the ring, are as they were.
    EXPECT_FALSE(samePixels(after.copy(500, 350, 200, 200), before.copy(500, 350, 200, 200)));
    EXPECT_TRUE(samePixels(after.copy(0, 0, 100, 100), before.copy(0, 0, 100, 100)));
    EXPECT_TRUE(samePixels(after.copy(1101, 801, 100, 100), before.copy(1101, 801, 100, 100)));
    EXPECT_EQ(editor->undoService()->currentStep(), 1);
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_GE(notices(kEnableSave), 1);
    EXPECT_EQ(notices(kReloadHome), 1);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_FALSE(testsupport::isShown(&PubLoadingView::sharedPubLoadingView()));
}

// The centre square moves the ring, the knob square sizes it, anywhere else does nothing; each
// move redraws the warp. Reset puts the handle back but keeps the strength.
TEST_F(FacDistortViewControllerTest, TheHandleMovesAndSizesTheWarp) {
    auto* tool = openDistorting();
    ASSERT_NE(tool, nullptr);
    DistortView* canvas = tool->tapView();
    DistortOperation* handle = canvas->operationView();
    const QImage first = canvas->makeCurrentImage();

    const QPointF start = handleCentre(tool);
    testsupport::drag(canvas, start + QPointF(5, 5), start + QPointF(-25, 15));
    EXPECT_EQ(handleCentre(tool), start + QPointF(-30, 10));
    EXPECT_EQ(handle->operatorRadius(), DistortOperation::kStartRadius);
    EXPECT_EQ(canvas->distortEAGLView()->distortRenderer()->xOffset(),
              float(handle->operatorCenter().x()));
    EXPECT_NE(canvas->makeCurrentImage(), first);

    // Angle 0, radius 100: the knob an eighth turn round the ring.
    const QPointF knob = handleCentre(tool) + knobOffset(0, DistortOperation::kStartRadius);
    const QPointF outward = (knob - handleCentre(tool)) * 0.2;
    testsupport::drag(canvas, knob, knob - outward);
    EXPECT_NEAR(handle->operatorRadius(), DistortOperation::kStartRadius * 0.8, 0.5);
    EXPECT_EQ(canvas->distortEAGLView()->distortRenderer()->radius(), handle->operatorRadius());

    const QPointF centreNow = handleCentre(tool);
    testsupport::drag(canvas, centreNow + QPointF(60, -60), centreNow + QPointF(90, -20));
    EXPECT_EQ(handleCentre(tool), centreNow);

    tool->brushSizeSlider()->setValue(0.5f);
    tool->sliderActions();
    EXPECT_FLOAT_EQ(canvas->distortEAGLView()->distortRenderer()->power(), -0.5f);

    tool->resetCurrentImageView();
    EXPECT_EQ(handle->operatorCenter(), handle->bounds().center());
    EXPECT_EQ(handle->operatorRadius(), DistortOperation::kStartRadius);
    EXPECT_TRUE(canvas->distortEAGLView()->isHidden());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_FALSE(openedPhoto->imageHaveChanged());
    EXPECT_FLOAT_EQ(tool->brushSizeSlider()->value(), 0.5f);
}

// A knob drag keeps the finger's offset from the knob as it was at the grab: the angle turns by as
// much as the finger's angle about the centre, the radius changes by as much as its distance.
TEST_F(FacDistortViewControllerTest, TheKnobKeepsTheGrabOffsetAndSitsAnEighthTurnPastTheAngle) {
    auto* tool = openDistorting();
    ASSERT_NE(tool, nullptr);
    DistortView* canvas = tool->tapView();
    DistortOperation* handle = canvas->operationView();
    const QPointF centre = handle->frame().center();  // the handle starts in the overlay's middle

    const QPointF grab = centre + knobOffset(0, 100) + QPointF(6, -8);  // near the knob, not on it
    const QPointF to = centre + QPointF(-40, 60);
    testsupport::drag(canvas, grab, to);
    const QPointF grabbed = grab - centre;
    const QPointF dropped = to - centre;
    const double angle =
        std::atan2(dropped.y(), dropped.x()) - std::atan2(grabbed.y(), grabbed.x());
    const double radius =
        std::hypot(dropped.x(), dropped.y()) - (std::hypot(grabbed.x(), grabbed.y()) - 100);
    EXPECT_NEAR(handle->operatorAngle(), angle, 1e-4);
    EXPECT_NEAR(handle->operatorRadius(), radius, 1e-3);
    EXPECT_EQ(handleCentre(tool), centre);

    // The knob is where the rule puts it: a drag from there, straight out, takes hold of it.
    const QPointF knob = centre + knobOffset(angle, radius);
    const QPointF out = (knob - centre) / radius * 10;
    testsupport::drag(canvas, knob, knob + out);
    EXPECT_NEAR(handle->operatorRadius(), radius + 10, 1e-3);
    EXPECT_NEAR(handle->operatorAngle(), angle, 1e-4);
}

// Without a GL context the tool says so, offers nothing to apply and leaves the photo alone.
TEST_F(FacDistortViewControllerTest, WithoutARendererTheToolSaysSoAndChangesNothing) {
    const auto photo = filedPhoto(stripes(400, 300));
    ASSERT_NE(photo, nullptr);
    const QImage before = photo->modifyImage();
    DistortGLContext::simulateFailure(DistortGLStep::Context);
    LogCapture log;
    auto* tool = openDistort(photo);
    ASSERT_NE(tool, nullptr);
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(),
              platform::localizedString(QStringLiteral("FacDistort_Unavailable_Title")));
    EXPECT_TRUE(log.contains(QStringLiteral("OpenGL ES is not available")));
    EXPECT_TRUE(testsupport::answerAlert(0));
    EXPECT_FALSE(testsupport::isShown(&PubLoadingView::sharedPubLoadingView()));
    EXPECT_FALSE(tool->distortButton()->isEnabled());
    testsupport::tap(tool->distortButton());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->tapView()->distortEAGLView()->isHidden());
    EXPECT_TRUE(samePixels(photo->modifyImage(), before));
}

// A full-size rendering that fails keeps the working rendition and the undo history as they
// were, hides the overlay, says so and leaves the tool open.
TEST_F(FacDistortViewControllerTest, AFailedApplyKeepsThePhotoAndReports) {
    const auto photo = filedPhoto(stripes(400, 300));
    ASSERT_NE(photo, nullptr);
    const QImage before = photo->modifyImage();
    auto* tool = openDistort(photo);
    ASSERT_NE(tool, nullptr);
    testsupport::tap(tool->distortButton());
    DistortGLContext::simulateFailure(DistortGLStep::ReadBack);
    LogCapture log;
    testsupport::tap(tool->topBarSaveButton());
    testsupport::settle();

    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
              platform::localizedString(QStringLiteral("FacDistort_ApplyFailed_Message")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error: distort read-back failed")));
    EXPECT_TRUE(testsupport::answerAlert(0));
    EXPECT_FALSE(testsupport::isShown(&PubLoadingView::sharedPubLoadingView()));
    EXPECT_TRUE(samePixels(photo->modifyImage(), before));
    EXPECT_EQ(editor->undoService()->currentStep(), 0);
    EXPECT_EQ(navigation->topViewController(), tool);
}

}  // namespace
