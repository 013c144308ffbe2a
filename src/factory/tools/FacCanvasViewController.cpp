/*
 * Builds the frame shared by the painting screens. makeRootWithBottomBar and addBarButton lay out
 * the root and its labelled bar, viewDidLoad adds the top bar and the background, and attachCanvas
 * hands the working rendition and the photo view to a FacDrawBaseView that reports back to this
 * screen as delegate and data source. Applying asks the canvas to draw its big image and writes
 * the shown image into the photo. Resetting shows the wait overlay and defers resetDrawImage by
 * one loop turn. A single tap fades the top bar and the bottom bar.
 */
#include "factory/tools/FacCanvasViewController.h"

#include <QTimer>

#include "factory/editor/FacImageView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// The screens' layout (their interface files): a 60-point bottom bar whose buttons carry a label
// over their lower part.
constexpr QRectF kRootFrame(0, 0, 320, 460);
// On the 460-point root the bar spans y 400 to 460.
constexpr qreal kBottomBarHeight = 60;
constexpr qreal kBarButtonY = 4;
constexpr QSizeF kBarButtonSize(59, 51);
// Labels span y 38 to 54, inside the buttons' 4 to 55, so each label lies over the lower part of
// its button art.
constexpr qreal kBarLabelY = 38;
constexpr qreal kBarLabelHeight = 16;
constexpr qreal kBarLabelFontSize = 11;
constexpr int kBackgroundTag = 9000;

void showWaitOverlay() {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PLEASE_WAIT")));
}

}  // namespace

FacCanvasViewController::FacCanvasViewController(QObject* parent)
    : FactorySubViewController(parent) {
    // The overlay goes up before the view exists; it stays until the screen calls dismissOverlay.
    showWaitOverlay();
}

View* FacCanvasViewController::makeRootWithBottomBar() {
    auto* root = new View(kRootFrame);
    setView(root);
    auto* bottom = new View(
        QRectF(0, kRootFrame.height() - kBottomBarHeight, kRootFrame.width(), kBottomBarHeight));
    // FlexibleTopMargin keeps the bar on the root's foot if the root grows taller than 460.
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    root->addSubview(bottom);
    setBottomView(bottom);
    return bottom;
}

std::pair<Button*, Label*> FacCanvasViewController::addBarButton(View* bar, qreal x,
                                                                 std::function<void()> action) {
    auto* button = new Button(QRectF(QPointF(x, kBarButtonY), kBarButtonSize));
    bar->addSubview(button);
    button->addTarget(this, std::move(action), ControlEvent::TouchUpInside);
    auto* label = new Label(QRectF(x, kBarLabelY, kBarButtonSize.width(), kBarLabelHeight));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(kBarLabelFontSize));
    label->setTextAlignment(TextAlignment::Center);
    bar->addSubview(label);
    return {button, label};
}

void FacCanvasViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    // The top bar is added before the background, which showBackground then sends to the back.
    showBackground();
}

QImage FacCanvasViewController::workingImage() const {
    return image() ? image()->modifyImage() : QImage();
}

void FacCanvasViewController::attachCanvas(FacDrawBaseView* canvas) {
    setTapView(canvas);
    canvas->setDelegate(this);
    canvas->setDrawDataSource(this);
    // The same working rendition feeds the canvas's source and the photo view it wraps.
    const QImage working = workingImage();
    canvas->setSrcImage(working);
    FacImageView* photoView = currentImageView();
    photoView->setImage(working);
    canvas->setTapSubview(photoView);
    canvas->addSubview(photoView);
    canvas->reloadData();
    view()->addSubview(canvas);
    // Sent to the back so the top and bottom bars stay drawn above the canvas.
    view()->sendSubviewToBack(canvas);
}

void FacCanvasViewController::showBackground() {
    // The background is made once, with tag 9000; later calls only send it back to the bottom
    // again.
    if (!m_background) {
        m_background = new ImageView(view()->bounds());
        m_background->setImage(
            PublicStyleManager::sharedPublicStyleManager().getStyledImageWithTypeWithType(
                QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
        m_background->setTag(kBackgroundTag);
        view()->addSubview(m_background);
    }
    view()->sendSubviewToBack(m_background);
}

void FacCanvasViewController::runAfterOverlay(std::function<void()> step) {
    // The overlay is requested before the zero-delay timer, so the loop gets one turn to draw it
    // before `step` runs.
    showWaitOverlay();
    // The timer is dropped with this screen, so `step` never outlives it.
    QTimer::singleShot(0, this, std::move(step));
}

void FacCanvasViewController::dismissOverlay() {
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

// The photo's changed flag and the save button are kept in step here and in clearEdited.
void FacCanvasViewController::setHasEdited() {
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    enableSaveButton();
}

void FacCanvasViewController::clearEdited() {
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    disableSaveButton();
}

void FacCanvasViewController::tapDetectingViewGotSingleTapAtPoint(TapDetectingView* view,
                                                                  const QPointF& tapPoint) {
    Q_UNUSED(view);
    Q_UNUSED(tapPoint);
    hidesTopBar();
    hidesBottomBarView();
}

void FacCanvasViewController::hidesBottomBarView() {
    View* bottom = bottomView();
    if (!bottom) {
        return;
    }
    const qreal alpha = bottom->alpha();
    // An alpha between 0 and 1 means a fade is running, so the tap does nothing; for example, 0.4
    // returns at once.
    if (alpha != 1.0 && alpha != 0.0) {
        return;
    }
    // Guarded so that a companion deleted during the fade is skipped.
    const QPointer<View> companion(barCompanion());
    Animation::animate(kFadeSeconds, [bottom, companion, alpha] {
        // The target comes from the alpha read before the fade: 1 gives 0 and 0 gives 1.
        const qreal target = alpha == 1.0 ? 0.0 : 1.0;
        bottom->setAlpha(target);
        if (companion) {
            companion->setAlpha(target);
        }
    });
}

void FacCanvasViewController::saveCurrentImage() {
    // Without a canvas or a photo nothing is applied; a null shown image leaves the photo as it
    // was.
    if (!m_tapView || !image()) {
        return;
    }
    m_tapView->drawBigImage();
    const QImage result = m_tapView->shownImage();
    if (!result.isNull()) {
        image()->setModifyImage(result);
    }
}

QImage FacCanvasViewController::getImageToCompare() {
    // With a canvas, compare shows the canvas's current composite rather than the base screen's
    // image.
    return m_tapView ? m_tapView->makeCurrentImage()
                     : FactorySubViewController::getImageToCompare();
}

void FacCanvasViewController::resetCurrentImageView() {
    runAfterOverlay([this] { resetDrawImage(); });
}

void FacCanvasViewController::animateBackToStart(bool showWorking) {
    FacImageView* photoView = currentImageView();
    FacDrawBaseView* canvas = m_tapView;
    if (!photoView || !canvas) {
        return;
    }
    // The working rendition is only read when the photo view will show it.
    const QImage working = showWorking ? workingImage() : QImage();
    const QRectF frame = startImageFrame();
    Animation::animate(kFadeSeconds, [photoView, canvas, showWorking, working, frame] {
        if (showWorking) {
            photoView->setImage(working);
        }
        photoView->setFrame(frame);
        if (canvas->backView()) {
            canvas->backView()->setFrame(frame);
        }
    });
}
