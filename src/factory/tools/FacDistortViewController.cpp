/*
 * Runs the distort tool's screen around one DistortView canvas. Construction raises a wait
 * overlay. viewDidAppear takes it down, or the destructor does if the screen never appears;
 * m_waitOverlayShown records which one still has to. loadView wires the mode bar's slider and two
 * buttons to the three actions, and viewDidLoad builds the canvas once but leaves its reload to
 * viewDidAppear. Apply asks the canvas for a full-size rendering, which comes back through the
 * SaveImageDelegate callbacks and is passed to saveAllImage by way of m_bigImage. When the
 * renderer fails, m_rendererFailed is set, and nothing here clears it again: distort and Apply's
 * rendering stay blocked.
 */
#include "factory/tools/FacDistortViewController.h"

#include <cmath>

#include "factory/FactoryNames.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

void post(QLatin1String name) {
    NotificationCenter::defaultCenter().postNotificationName(QString(name));
}

// Truncates first and then rounds up to the next multiple of four: 301.7 becomes 301 and then 304,
// while 300.9 stays at 300.
int roundedUpToFour(qreal side) {
    const int whole = static_cast<int>(side);
    return (whole + 3) / 4 * 4;
}

}  // namespace

FacDistortViewController::FacDistortViewController(QObject* parent)
    : FactorySubViewController(parent) {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PLEASE_WAIT")));
    // Lets the destructor know whether the overlay raised above is still up and must be dismissed
    // there.
    m_waitOverlayShown = true;
}

FacDistortViewController::~FacDistortViewController() {
    // A screen dropped before it appeared takes its overlay with it.
    if (m_waitOverlayShown) {
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    }
}

void FacDistortViewController::loadView() {
    FactorySubViewController::loadView();
    // The mode bar is built over the root view. Its slider and both buttons call back into this
    // controller, and holdPanel's callback goes to previewButtonAction, the same handler as the
    // first button.
    m_bar = ModeSliderBar(view());
    m_bar.slider()->addTarget(
        this, [this] { sliderActions(); }, ControlEvent::ValueChanged);
    m_bar.firstButton()->addTarget(
        this, [this] { previewButtonAction(); }, ControlEvent::TouchUpInside);
    m_bar.secondButton()->addTarget(
        this, [this] { distortButtonAction(); }, ControlEvent::TouchUpInside);
    m_bar.holdPanel([this] { previewButtonAction(); });
    setBottomView(m_bar.bar());
}

void FacDistortViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    // The navigation bar is hidden just above, so the screen's own top bar view takes its place.
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("facDistortTitle")));
    showBackground();
    loadImageResource();
    // m_tapView is a QPointer, so the canvas is built again only if it is absent. Preview is the
    // entry mode, so its button starts disabled. The reload is left to viewDidAppear through
    // m_needReload.
    if (!m_tapView) {
        creatTapView();
        previewButton()->setEnabled(false);
        distortButton()->setEnabled(true);
        m_needReload = true;
    }
}

void FacDistortViewController::loadImageResource() {
    m_bar.loadArt();
    // Each button takes its normal art from the base name and its disabled art from the same name
    // with '1' appended, for example FacDistort/fa_yla_btn1. Automatic dimming is turned off so
    // the disabled art shows as drawn.
    for (const auto& [button, art] :
         {std::pair{previewButton(), QStringLiteral("FacDistort/fa_yla_btn")},
          std::pair{distortButton(), QStringLiteral("FacDistort/fa_qma_btn")}}) {
        button->setImageForState(styled(art), ControlState::Normal);
        button->setImageForState(styled(art + QLatin1Char('1')), ControlState::Disabled);
        button->setAdjustsImageWhenDisabled(false);
    }
    previewButtonLabel()->setText(localizedString(QStringLiteral("FacDistort_previewBtnLabel")));
    distortButtonLabel()->setText(localizedString(QStringLiteral("FacDistort_distortBtnLabel")));
    brushSizeLabel()->setText(localizedString(QStringLiteral("FacDistort_sizeBtn")));
    // The strength panel starts lowered, which matches preview mode.
    m_bar.movePanel(false, 0);
    brushSizeSlider()->setMaximumValue(kSliderMaximum);
    // With the start value of 1.7, sliderActions would pass a power of 0.7 to the canvas.
    brushSizeSlider()->setValue(kSliderStart);
}

void FacDistortViewController::creatTapView() {
    auto* canvas = new DistortView(view()->bounds());
    setTapView(canvas);
    // The canvas reports a rendering failure through this signal; rendererFailed handles it only
    // the first time.
    connect(canvas, &DistortView::renderFailed, this, &FacDistortViewController::rendererFailed);
    FacImageView* imageView = currentImageView();
    const QRectF frame = imageView->frame();
    // The photo view's size is snapped to multiples of four around its floored centre. For a 301.5
    // by 200.2 frame centred at (160.6, 240.3), the result is 304 by 200 at x 8 and y 140.
    const int width = roundedUpToFour(frame.width());
    const int height = roundedUpToFour(frame.height());
    const QPointF centre(std::floor(frame.center().x()), std::floor(frame.center().y()));
    imageView->setFrame(QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height));
    // With no image, the photo view keeps whatever it already showed.
    if (image()) {
        imageView->setImage(image()->modifyImage());
    }
    canvas->setSrcImageView(imageView);
    // The photo view moves into the canvas, and the canvas goes behind all other subviews so the
    // top and bottom bars stay above it.
    canvas->addSubview(imageView);
    view()->addSubview(canvas);
    view()->sendSubviewToBack(canvas);
}

void FacDistortViewController::viewDidAppear(bool animated) {
    // The contract's appear step (the hint board) is left out on purpose.
    ViewController::viewDidAppear(animated);
    // This runs only on the first appearance after creatTapView, and then the canvas loads its
    // data and enters preview.
    if (m_needReload) {
        m_tapView->reloadData();
        m_tapView->setOperatorType(DistortView::Preview);
        m_needReload = false;
    }
    // The overlay is dismissed on every appearance, and the flag is cleared so the destructor does
    // not dismiss it a second time.
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    m_waitOverlayShown = false;
}

void FacDistortViewController::distortButtonAction() {
    // After a renderer failure the distort mode cannot be entered.
    if (m_rendererFailed) {
        return;
    }
    previewButton()->setEnabled(true);
    distortButton()->setEnabled(false);
    m_tapView->setOperatorType(DistortView::Distort);
    m_tapView->setUserInteractionEnabled(true);
    // Apply then has only to draw: the full-size upload happens now, while the panel slides.
    m_tapView->prepareBigImage();
    // Entering distort mode counts as a change: saving is enabled and the photo is marked changed
    // before the panel rises.
    enableSaveButton();
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    m_bar.movePanel(true);
}

void FacDistortViewController::previewButtonAction() {
    previewButton()->setEnabled(false);
    // The distort button comes back only while the renderer has not failed.
    distortButton()->setEnabled(!m_rendererFailed);
    m_tapView->setOperatorType(DistortView::Preview);
    m_tapView->setUserInteractionEnabled(false);
    m_bar.movePanel(false);
}

void FacDistortViewController::sliderActions() {
    // Maps the slider to the canvas's power by subtracting one: 1.7 gives 0.7 and 2.0 gives 1.0.
    m_tapView->resetPower(brushSizeSlider()->value() - 1.0f);
}

QImage FacDistortViewController::getImageToCompare() {
    // Without a canvas this returns a null image.
    return m_tapView ? m_tapView->makeCurrentImage() : QImage();
}

void FacDistortViewController::applyButtonAction() {
    PubLoadingView& overlay = PubLoadingView::sharedPubLoadingView();
    // Any overlay already up is dismissed before the save message is shown.
    overlay.dismissLoadingViewWithMessage();
    overlay.showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    // Only a changed photo with a working renderer is rendered. The result arrives later in
    // bigImageSaved or bigImageFailed, with this controller as the delegate.
    if (image() && image()->imageHaveChanged() && !m_rendererFailed) {
        m_tapView->requestBigImage(this);
        post(factorynames::NOTIFICATION_ENABLE_FACHOME_SAVEBTN);
    } else {
        // Nothing to render: the contract's unchanged apply returns to the editor.
        saveAllImage();
    }
}

void FacDistortViewController::bigImageSaved(const QImage& picture) {
    // saveCurrentImage writes only a non-null m_bigImage. Holding the rendering just for the
    // duration of saveAllImage therefore keeps a later save without a rendering from reusing it.
    m_bigImage = picture;
    saveAllImage();
    m_bigImage = QImage();
}

void FacDistortViewController::saveCurrentImage() {
    // On the unchanged path m_bigImage is null, so the working rendition is left as it was.
    if (image() && !m_bigImage.isNull()) {
        image()->setModifyImage(m_bigImage);
    }
}

void FacDistortViewController::bigImageFailed() {
    // The working rendition was never touched; the tool stays open with its change.
    log(QStringLiteral("Error: the distorted photo could not be rendered; it was not applied"));
    // The save overlay shown by applyButtonAction is dismissed before the alert appears.
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    showFailure(QStringLiteral("FacDistort_Failed_Title"),
                QStringLiteral("FacDistort_ApplyFailed_Message"));
}

void FacDistortViewController::resetCurrentImageView() {
    // Reset reloads the canvas, returns to preview mode, disables saving and marks the photo
    // unchanged, so Apply then takes its unchanged branch.
    m_tapView->reloadData();
    previewButton()->setEnabled(false);
    distortButton()->setEnabled(!m_rendererFailed);
    m_tapView->setOperatorType(DistortView::Preview);
    disableSaveButton();
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    m_bar.movePanel(false);
}

void FacDistortViewController::rendererFailed() {
    // Repeated failure signals produce only one alert.
    if (m_rendererFailed) {
        return;
    }
    m_rendererFailed = true;
    // This tells a GL view that exists but never became ready (the unavailable message) apart from
    // one that failed while drawing (the draw-failed message).
    const bool noRenderer =
        m_tapView && m_tapView->distortEAGLView() && !m_tapView->distortEAGLView()->isReady();
    // Back to the plain photo: nothing half-drawn stays on screen and nothing can be applied.
    if (m_tapView && m_tapView->distortEAGLView()) {
        m_tapView->distortEAGLView()->setHidden(true);
    }
    // The flag is set before this call, so previewButtonAction leaves the distort button disabled.
    previewButtonAction();
    disableSaveButton();
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    if (noRenderer) {
        showFailure(QStringLiteral("FacDistort_Unavailable_Title"),
                    QStringLiteral("FacDistort_Unavailable_Message"));
    } else {
        showFailure(QStringLiteral("FacDistort_Failed_Title"),
                    QStringLiteral("FacDistort_DrawFailed_Message"));
    }
}

void FacDistortViewController::showFailure(const QString& titleKey, const QString& messageKey) {
    // Both strings are localisation keys, and the alert has a single OK button.
    auto* alert = new AlertView(localizedString(titleKey), localizedString(messageKey), nullptr,
                                localizedString(QStringLiteral("OK")), {});
    alert->show();
}
