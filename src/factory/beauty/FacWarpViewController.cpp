/*
 * Runs the shared warp screen: loadView builds the bottom bar and wires its slider and buttons,
 * viewDidLoad makes the subclass's canvas and puts the photo view inside it, and viewDidAppear
 * plays the opening zoom once before zoomViewDidStoped switches to warp mode. The button actions
 * keep the canvas mode, the enabled button and the slider panel in step, and reset restores the
 * subclass's picture the same way. Subclasses supply the canvas and its picture through makeCanvas
 * and canvasPicture.
 */
#include "factory/beauty/FacWarpViewController.h"

#include "factory/editor/FacImageView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// Looks up themed art by name through the shared style manager.
QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

FacWarpViewController::FacWarpViewController(Config config, QObject* parent)
    : FactorySubViewController(parent), m_config(std::move(config)) {}

// Example: (10, 20, 100, 60) becomes (-40, -10, 200, 120), the same centre (60, 50) at twice the
// size.
QRectF FacWarpViewController::doubled(const QRectF& frame) {
    return {frame.x() - frame.width() / 2, frame.y() - frame.height() / 2, 2 * frame.width(),
            2 * frame.height()};
}

void FacWarpViewController::loadView() {
    FactorySubViewController::loadView();
    m_bar = ModeSliderBar(view());
    Slider* slider = m_bar.slider();
    slider->addTarget(
        this, [this, slider] { sliderActions(slider); }, ControlEvent::ValueChanged);
    slider->addTarget(
        this, [this, slider] { sliderBeginActions(slider); }, ControlEvent::TouchDown);
    slider->addTarget(
        this, [this, slider] { sliderEndActions(slider); }, ControlEvent::TouchUpInside);
    for (Button* button : {zoomButton(), sizeButton()}) {
        button->addTarget(
            this, [this, button] { buttonsActions(button); }, ControlEvent::TouchUpInside);
    }
    // Holding the panel runs the zoom button's action, which returns the screen to zoom mode.
    m_bar.holdPanel([this] { buttonsActions(zoomButton()); });
    setBottomView(m_bar.bar());
}

void FacWarpViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    // Arms the one-time opening zoom that viewDidAppear consumes.
    m_needZoom = true;
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(m_config.titleKey));

    FacWarpView* canvas = makeCanvas(view()->bounds());
    m_tapView = canvas;
    canvas->setDelegate(this);
    // The canvas must know its photo view before reloadData, which reads the picture through it.
    FacImageView* photoView = currentImageView();
    photoView->setImage(canvasPicture());
    canvas->setTapSubview(photoView);
    canvas->addSubview(photoView);
    canvas->reloadData();
    view()->addSubview(canvas);
    // Sent to the back so the top and bottom bars stay above the canvas.
    view()->sendSubviewToBack(canvas);

    // The panel starts lowered without animation and the screen stays in zoom mode until the
    // opening zoom ends.
    m_bar.movePanel(false, 0);
    canvas->switchOperationType(FacWarpView::kZoom);
    zoomButton()->setEnabled(false);
    sizeButton()->setEnabled(true);
    showBackground();
    loadImageResource();
}

void FacWarpViewController::loadImageResource() {
    m_bar.loadArt();
    zoomButton()->setImageForState(ProjectUtil::getZoomImage(), ControlState::Normal);
    zoomButton()->setImageForState(ProjectUtil::getSelectedZoomImage(), ControlState::Disabled);
    sizeButton()->setImageForState(styled(m_config.modeButtonArt), ControlState::Normal);
    sizeButton()->setImageForState(styled(m_config.modeButtonArt + QLatin1Char('1')),
                                   ControlState::Disabled);
    for (Button* button : {zoomButton(), sizeButton()}) {
        button->setAdjustsImageWhenDisabled(false);
    }
    brushSizeSlider()->setMinimumValue(m_config.sliderMinimum);
    brushSizeSlider()->setMaximumValue(m_config.sliderMaximum);
    brushSizeSlider()->setValue(kSliderStart);
    zoomBtnLabel()->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    modeButtonLabel()->setText(localizedString(m_config.modeCaptionKey));
    brushSizeLabel()->setText(localizedString(QStringLiteral("FacDrawBaseLabel_BrushSize")));
}

void FacWarpViewController::viewDidAppear(bool animated) {
    // Not the contract's appear step: the hint board shows only from the hint button here.
    ViewController::viewDidAppear(animated);
    // Only the first appearance after viewDidLoad zooms; later ones leave the photo's frame alone.
    if (!m_needZoom) {
        return;
    }
    m_needZoom = false;
    FacImageView* photoView = currentImageView();
    const QRectF frame = doubled(photoView->frame());
    // The completion switches to warp mode only while the controller still exists.
    const QPointer<FacWarpViewController> self(this);
    Animation::animate(
        kOpeningZoomSeconds, [photoView, frame] { photoView->setFrame(frame); },
        [self](bool) {
            if (self) {
                self->zoomViewDidStoped();
            }
        });
}

void FacWarpViewController::zoomViewDidStoped() {
    if (m_tapView) {
        m_tapView->switchOperationType(FacWarpView::kWarp);
    }
    zoomButton()->setEnabled(true);
    sizeButton()->setEnabled(false);
    m_bar.movePanel(true, kPanelRiseSeconds);
}

// The loupe is made transparent so it doesn't stay visible over the canvas once the screen leaves.
void FacWarpViewController::viewWillDisappear(bool animated) {
    FactorySubViewController::viewWillDisappear(animated);
    if (m_tapView) {
        m_tapView->hideMagnifierView();
    }
}

// Zoom disables itself and lowers the panel; the mode button does the reverse and raises it.
// Without a canvas both buttons do nothing.
void FacWarpViewController::buttonsActions(Button* sender) {
    if (!m_tapView) {
        return;
    }
    if (sender == zoomButton()) {
        zoomButton()->setEnabled(false);
        sizeButton()->setEnabled(true);
        m_bar.movePanel(false);
        m_tapView->switchOperationType(FacWarpView::kZoom);
    } else if (sender == sizeButton()) {
        m_tapView->switchOperationType(FacWarpView::kWarp);
        zoomButton()->setEnabled(true);
        sizeButton()->setEnabled(false);
        m_bar.movePanel(true);
    }
}

// Example: value 0.5 with the eye-zoom factor 80 gives a 40-point ring.
void FacWarpViewController::sliderActions(Slider* slider) {
    if (m_tapView) {
        m_tapView->setFingerRadius(slider->value() * m_config.sliderFactor);
    }
}

// Every warp touch begin marks the image changed and enables Save, whatever point it fell on.
void FacWarpViewController::tapDetectingViewGotImageChanged(TapDetectingView* view,
                                                            const QPointF& point) {
    Q_UNUSED(view);
    Q_UNUSED(point);
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    enableSaveButton();
}

// The picture is fitted to the maximum frame and then doubled to match the opening zoom; the
// change flag is cleared and Save disabled because the photo again matches the tool's picture.
void FacWarpViewController::resetCurrentImageView() {
    FacImageView* photoView = currentImageView();
    const QImage picture = canvasPicture();
    const QRectF frame = doubled(ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(
        QSizeF(picture.size()), kImageMaxHeight, kImageMaxWidth, kImageCenter));
    Animation::animate(kResetSeconds, [photoView, picture, frame] {
        photoView->setImage(picture);
        photoView->setFrame(frame);
    });
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    disableSaveButton();
    if (m_tapView) {
        m_tapView->reloadData();
        // The canvas works in the mode the buttons show.
        m_tapView->switchOperationType(zoomButton()->isEnabled() ? FacWarpView::kWarp
                                                                 : FacWarpView::kZoom);
    }
}
