#include "factory/tools/FacCutViewController.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include "factory/tools/FacCutFrameView.h"
#include "factory/tools/FacCutImageView.h"
#include "platform/core/Application.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

constexpr QRgb kColour = qRgb(40, 160, 90);

class FacCutViewControllerTest : public testsupport::EditorTest {
protected:
    FacCutViewController* openCrop() {
        photo = testsupport::filedPhoto(false, kColour);
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        return qobject_cast<FacCutViewController*>(
            openTool(QStringLiteral("FacCutViewController")));
    }
    // Puts the frame over `size` points about the shown picture's centre.
    static void placeFrame(FacCutViewController* tool, const QPointF& screenCentre,
                           const QSizeF& size) {
        FacCutImageViewFrame& frame = tool->tapView()->frameView()->clipFrame();
        frame.initClipPointsBsize(frame.fromScreen(screenCentre), size);
    }

    std::shared_ptr<COImage> photo;
};

TEST_F(FacCutViewControllerTest, CutThenApplyStoresTheCutAndReturnsToTheEditor) {
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_FALSE(tool->proportionButtonAt(8)->isEnabled());  // free is chosen
    EXPECT_FALSE(tool->rectButton()->isEnabled());
    const QSize working = photo->modifyImage().size();
    const QRectF shown = tool->tapView()->tapSubview()->frame();

    placeFrame(tool, shown.center(), shown.size() / 2);
    tap(tool->cutButton());
    const QSize cut = tool->tapView()->shownImage().size();
    EXPECT_NEAR(cut.width(), working.width() / 2, 1);
    EXPECT_NEAR(cut.height(), working.height() / 2, 1);
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());

    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(photo->modifyImage().size(), cut);
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_GE(notices(QStringLiteral("NOTIFICATION_ENABLE_FACHOME_SAVEBTN")), 1);
}

TEST_F(FacCutViewControllerTest, CutOffThePictureChangesNothingAndApplyKeepsThePhoto) {
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    const QImage working = photo->modifyImage();
    placeFrame(tool, QPointF(12, 440), QSizeF(16, 16));
    tap(tool->cutButton());
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_EQ(tool->tapView()->shownImage(), working);

    tool->saveCurrentImage();
    EXPECT_EQ(photo->modifyImage().size(), working.size());
}

TEST_F(FacCutViewControllerTest, PanelShapeAndGridControls) {
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    const FacCutImageViewFrame& frame = tool->tapView()->frameView()->clipFrame();

    tap(tool->proportionButton());
    settle();
    EXPECT_EQ(tool->scaleView()->alpha(), 1.0);
    tap(tool->proportionButtonAt(6));  // 16:9
    settle();
    EXPECT_EQ(tool->scaleView()->alpha(), 0.0);
    EXPECT_TRUE(frame.lockProportion());
    EXPECT_NEAR(frame.clipFrameWidth() / frame.clipFrameHeight(), 16.0 / 9.0, 0.001);
    EXPECT_EQ(tool->currentProportionButton(), tool->proportionButtonAt(6));
    EXPECT_FALSE(tool->proportionButtonAt(6)->isEnabled());
    EXPECT_TRUE(tool->proportionButtonAt(8)->isEnabled());

    // The shapes and the grid toggle show with the panel; a shape closes it again.
    tap(tool->proportionButton());
    settle();
    tap(tool->circleButton());
    EXPECT_EQ(frame.currentClipFrameType(), FacCutImageViewFrame::kEllipse);
    EXPECT_TRUE(tool->rectButton()->isEnabled());
    EXPECT_FALSE(tool->circleButton()->isEnabled());
    settle();
    EXPECT_EQ(tool->scaleView()->alpha(), 0.0);

    tap(tool->proportionButton());
    settle();
    tap(tool->proportionSwitchButton());
    settle();
    EXPECT_FALSE(tool->showGrid());
    EXPECT_FALSE(frame.showGrid());
    EXPECT_EQ(tool->proportionSwitchButtonBall()->frame(), FacCutViewController::kBallOffFrame);
}

TEST_F(FacCutViewControllerTest, OneFingerDragsTheFrameTwoFingersZoomThePicture) {
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    FacCutImageView* canvas = tool->tapView();
    const FacCutImageViewFrame& frame = canvas->frameView()->clipFrame();
    const QRectF picture = canvas->tapSubview()->frame();
    const QPointF centre = frame.screenCenter();

    testsupport::drag(canvas, centre, centre + QPointF(20, 10));
    EXPECT_NEAR(frame.screenCenter().x(), centre.x() + 20, 0.5);
    EXPECT_NEAR(frame.screenCenter().y(), centre.y() + 10, 0.5);
    EXPECT_EQ(canvas->tapSubview()->frame(), picture);  // the picture stays

    testsupport::pinch(canvas, 1.5);
    EXPECT_GT(canvas->tapSubview()->frame().width(), picture.width());
    EXPECT_EQ(frame.backGroundRect(), canvas->tapSubview()->frame());

    // A touchpad's pinch and the wheel with Ctrl zoom the picture about the pointer; the frame
    // stays where it is and keeps mapping to the pixels under it.
    const QRectF before = canvas->tapSubview()->frame();
    const QPointF framed = frame.screenCenter();
    const QPointF pointer = before.center() + QPointF(10, -10);
    testsupport::touchpadGesture(canvas, pointer, Qt::BeginNativeGesture);
    testsupport::touchpadGesture(canvas, pointer, Qt::ZoomNativeGesture, 0.5);
    testsupport::touchpadGesture(canvas, pointer, Qt::EndNativeGesture);
    const QRectF zoomed = canvas->tapSubview()->frame();
    EXPECT_NEAR(zoomed.width(), before.width() * 1.5, 1e-6);
    EXPECT_NEAR(zoomed.height(), before.height() * 1.5, 1e-6);
    EXPECT_NEAR(zoomed.left(), pointer.x() - (pointer.x() - before.left()) * 1.5, 1e-6);
    EXPECT_NEAR(zoomed.top(), pointer.y() - (pointer.y() - before.top()) * 1.5, 1e-6);
    EXPECT_EQ(frame.backGroundRect(), zoomed);
    EXPECT_EQ(frame.screenCenter(), framed);

    testsupport::turnWheel(canvas, pointer, -1, Qt::ControlModifier);
    testsupport::releaseKey(canvas, Qt::Key_Control);
    EXPECT_NEAR(canvas->tapSubview()->frame().width(), before.width() * 1.5 / 1.25, 1e-6);
    EXPECT_EQ(frame.backGroundRect(), canvas->tapSubview()->frame());
}

TEST_F(FacCutViewControllerTest, ResetButtonBringsBackTheOpeningPicture) {
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    const QImage working = photo->modifyImage();
    const QRectF shown = tool->tapView()->tapSubview()->frame();
    placeFrame(tool, shown.center(), QSizeF(4, 4));  // under 10 pixels: no further cut
    tap(tool->cutButton());
    EXPECT_FALSE(tool->cutButton()->isEnabled());

    tap(tool->resetButton());
    EXPECT_EQ(tool->tapView()->shownImage(), working);
    EXPECT_EQ(tool->tapView()->tapSubview()->frame(), shown);
    EXPECT_TRUE(tool->cutButton()->isEnabled());
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
}

// How far a drawn colour may stray from the photo's own (antialiasing, the grid's half-transparent
// lines are avoided by the sample points).
bool nearPhotoColour(const QColor& drawn) {
    const QColor photoColour(kColour);
    return std::abs(drawn.red() - photoColour.red()) <= 12 &&
           std::abs(drawn.green() - photoColour.green()) <= 12 &&
           std::abs(drawn.blue() - photoColour.blue()) <= 12;
}

// The frame opens over the photo only: just inside each of its sides the window shows the photo,
// undarkened, never the screen's wood; and its size text never names more pixels than the photo
// has.
TEST_F(FacCutViewControllerTest, TheOpeningFrameLiesOnThePhoto) {
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    settle();
    const FacCutFrameView* frameView = tool->tapView()->frameView();
    const FacCutImageViewFrame& frame = frameView->clipFrame();
    const auto& c = frame.cornerPoint();
    const QRectF framed = frameView->convertRectToView(
        QRectF(frame.toScreen(c[3]), frame.toScreen(c[1])).normalized(), nullptr);
    const QImage drawn = window()->grab().toImage();
    const qreal scale = window()->scale();
    // Points 3 inside each side, a fifth and four fifths along it: clear of the handles, the
    // thirds grid and the texts about the centre.
    const qreal in = 3;
    QList<QPointF> samples;
    for (const qreal along : {0.2, 0.8}) {
        const qreal x = framed.left() + along * framed.width();
        const qreal y = framed.top() + along * framed.height();
        samples << QPointF(x, framed.top() + in) << QPointF(x, framed.bottom() - in)
                << QPointF(framed.left() + in, y) << QPointF(framed.right() - in, y);
    }
    for (const QPointF& at : samples) {
        const QColor seen = drawn.pixelColor((at * scale).toPoint());
        EXPECT_TRUE(nearPhotoColour(seen))
            << "at " << testing::PrintToString(at) << " the frame shows "
            << seen.name().toStdString() << ", not the photo";
    }
    const QStringList size = frame.sizeText().split(QLatin1Char('x'));
    ASSERT_EQ(size.size(), 2);
    EXPECT_LE(size[0].toInt(), photo->modifyImage().width());
    EXPECT_LE(size[1].toInt(), photo->modifyImage().height());
}

// The size and angle texts are drawn in the screen's white label colour, never in green, and stay
// clear of the top-left corner's handle even while a finger holds it and it is drawn large; the
// proportion button carries its caption like Cut and Undo Cuts.
TEST_F(FacCutViewControllerTest, TextsReadAsTheScreensAndTheProportionButtonHasACaption) {
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    FacCutImageView* canvas = tool->tapView();
    FacCutFrameView* frameView = canvas->frameView();
    const FacCutImageViewFrame& frame = frameView->clipFrame();
    const QPointF topLeft = frame.toScreen(frame.cornerPoint()[3]);
    testsupport::press(canvas, topLeft);
    ASSERT_EQ(frame.currentState(), FacCutImageViewFrame::kTopLeft);
    frameView->update();
    settle();
    const QImage drawn = window()->grab().toImage();
    const qreal scale = window()->scale();
    QPainterPath heldDisc;
    heldDisc.addEllipse(topLeft, 17 + 2, 17 + 2);
    for (const auto text : {FacCutFrameView::FrameText::Size, FacCutFrameView::FrameText::Angle}) {
        SCOPED_TRACE(text == FacCutFrameView::FrameText::Size ? "size text" : "angle text");
        const QPolygonF outline = frameView->textOutline(text);
        EXPECT_TRUE(outline.intersected(heldDisc.toFillPolygon()).isEmpty());
        const QRect pixels =
            frameView->convertRectToView(outline.boundingRect(), nullptr).toAlignedRect();
        int white = 0;
        int green = 0;
        for (int y = pixels.top() * int(scale); y < pixels.bottom() * int(scale); ++y) {
            for (int x = pixels.left() * int(scale); x < pixels.right() * int(scale); ++x) {
                const QColor seen = drawn.pixelColor(x, y);
                white += seen.lightness() > 230 ? 1 : 0;
                green += seen.green() > 200 && seen.red() < 100 && seen.blue() < 100 ? 1 : 0;
            }
        }
        EXPECT_GT(white, 0) << "no white text drawn";
        EXPECT_EQ(green, 0) << "green text drawn";
    }
    testsupport::release(canvas, topLeft);

    platform::View* caption = testsupport::findViewWithText(tool->view(), QStringLiteral("Ratio"));
    ASSERT_NE(caption, nullptr) << "the proportion button has no caption";
    EXPECT_TRUE(testsupport::isShown(caption));
    const QRectF button =
        tool->proportionButton()->convertRectToView(tool->proportionButton()->bounds(), nullptr);
    EXPECT_TRUE(button.contains(caption->convertRectToView(caption->bounds(), nullptr)));
}

// Where the opening frame's handles are drawn, in window coordinates: the corner and turn discs
// (radius 5 in a 2-point ring), the side squares (12 points wide) and the centre dot (radius 4).
QList<QRectF> openingHandles(const FacCutFrameView* view) {
    const FacCutImageViewFrame& frame = view->clipFrame();
    QList<QRectF> handles;
    auto around = [&](const QPointF& upward, qreal half) {
        const QPointF centre = frame.toScreen(upward);
        handles.append(view->convertRectToView(
            QRectF(centre - QPointF(half, half), QSizeF(2 * half, 2 * half)), nullptr));
    };
    const auto& c = frame.cornerPoint();
    for (const QPointF& corner : c) {
        around(corner, 7);
    }
    for (const auto& handle : frame.rotateClipFramePoints()) {
        around((handle[0] + handle[1] + handle[2] + handle[3]) / 4, 7);
    }
    for (size_t i = 0; i < 4; ++i) {
        around((c[i] + c[(i + 1) % 4]) / 2, 6);
    }
    around(frame.centerPoint(), 4);
    return handles;
}

class FacCutViewControllerScreenTest : public FacCutViewControllerTest,
                                       public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        platform::Application::sharedApplication().setStatusBarHidden(false);
        FacCutViewControllerTest::TearDown();
    }
};

// Every handle of the opening frame lies on the screen with nothing drawn over it, whether the
// status bar shows (a 460-point screen) or not (480 points, as behind the album screens).
TEST_P(FacCutViewControllerScreenTest, TheOpeningFramesHandlesAreInSight) {
    platform::Application::sharedApplication().setStatusBarHidden(GetParam());
    settle();
    FacCutViewController* tool = openCrop();
    ASSERT_NE(tool, nullptr);
    const QRectF screen = window()->applicationFrame();
    ASSERT_EQ(tool->view()->convertRectToView(tool->view()->bounds(), nullptr), screen);
    const QList<QRectF> above = testsupport::contentAbove(navigation->view(), tool->tapView());
    for (const QRectF& handle : openingHandles(tool->tapView()->frameView())) {
        EXPECT_TRUE(screen.contains(handle)) << testing::PrintToString(handle);
        for (const QRectF& cover : above) {
            EXPECT_FALSE(cover.intersects(handle))
                << testing::PrintToString(handle) << " under " << testing::PrintToString(cover);
        }
    }
    // The panel's controls show with the panel; the ball keeps its place.
    tap(tool->proportionButton());
    settle();
    for (platform::View* control : std::initializer_list<platform::View*>{
             tool->rectButton(), tool->circleButton(), tool->proportionSwitchButton()}) {
        EXPECT_TRUE(testsupport::isShown(control));
    }
    EXPECT_EQ(tool->proportionSwitchButtonBall()->frame(), FacCutViewController::kBallOnFrame);
}

INSTANTIATE_TEST_SUITE_P(StatusBar, FacCutViewControllerScreenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hidden" : "Shown"; });

}  // namespace
