#include "factory/tools/FacDistortViewController.h"

#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// The interface file: the bottom bar with the two mode buttons and their labels, and the strength
// panel that slides out from behind the bar.
constexpr qreal kBottomBarHeight = 60;
constexpr QRectF kPreviewButtonFrame{92, 5, 59, 51};
constexpr QRectF kDistortButtonFrame{169, 5, 59, 51};
constexpr qreal kButtonLabelTop = 35;
constexpr qreal kButtonLabelHeight = 16;
constexpr qreal kButtonLabelFontSize = 11;
constexpr qreal kPanelHeight = 44;
constexpr QRectF kSizeLabelFrame{12, 12, 70, 20};
constexpr QRectF kSliderFrame{84, 10, 222, 23};
constexpr qreal kSizeLabelFontSize = 13;
constexpr int kTrackLeftCap = 10;
// The platform's default animation duration.
constexpr double kPanelSlideSeconds = 0.2;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

void post(QLatin1String name) {
    NotificationCenter::defaultCenter().postNotificationName(QString(name));
}

Label* buttonLabel(const QRectF& buttonFrame) {
    auto* label = new Label(
        QRectF(buttonFrame.x(), kButtonLabelTop, buttonFrame.width(), kButtonLabelHeight));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(kButtonLabelFontSize));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

int roundedUpToFour(qreal side) {
    const int whole = static_cast<int>(side);
    return (whole + 3) / 4 * 4;
}

}  // namespace

FacDistortViewController::FacDistortViewController(QObject* parent)
    : FactorySubViewController(parent) {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PLEASE_WAIT")));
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
    View* root = view();
    const qreal height = root->bounds().height();
    const qreal width = root->bounds().width();

    // The panel goes in first so that the bar covers it while it is down.
    m_brushSizeSliderView =
        new View(QRectF(0, height - kBottomBarHeight - kPanelHeight, width, kPanelHeight));
    m_brushSizeSliderView->setAutoresizingMask(View::FlexibleTopMargin);
    m_brushSizeBGImageView = new ImageView(QRectF(0, 0, width, kPanelHeight));
    m_brushSizeSliderView->addSubview(m_brushSizeBGImageView);
    m_brushSizeLabel = new Label(kSizeLabelFrame);
    m_brushSizeLabel->setBackgroundColor(Qt::transparent);
    m_brushSizeLabel->setTextColor(Qt::white);
    m_brushSizeLabel->setFont(Font::boldSystemFontOfSize(kSizeLabelFontSize));
    m_brushSizeSliderView->addSubview(m_brushSizeLabel);
    m_brushSizeSlider = new Slider(kSliderFrame);
    m_brushSizeSlider->addTarget(
        this, [this] { sliderActions(); }, ControlEvent::ValueChanged);
    m_brushSizeSliderView->addSubview(m_brushSizeSlider);
    root->addSubview(m_brushSizeSliderView);

    m_distortBottomView = new View(QRectF(0, height - kBottomBarHeight, width, kBottomBarHeight));
    m_distortBottomView->setAutoresizingMask(View::FlexibleTopMargin);
    auto* barImageView = new ImageView(QRectF(0, 0, width, kBottomBarHeight));
    barImageView->setImage(styled(QStringLiteral("fa_xgjt_bg")));
    m_distortBottomView->addSubview(barImageView);
    m_previewButton = new Button(kPreviewButtonFrame);
    m_previewButton->addTarget(
        this, [this] { previewButtonAction(); }, ControlEvent::TouchUpInside);
    m_distortBottomView->addSubview(m_previewButton);
    m_distortButton = new Button(kDistortButtonFrame);
    m_distortButton->addTarget(
        this, [this] { distortButtonAction(); }, ControlEvent::TouchUpInside);
    m_distortBottomView->addSubview(m_distortButton);
    m_previewButtonLabel = buttonLabel(kPreviewButtonFrame);
    m_distortBottomView->addSubview(m_previewButtonLabel);
    m_distortButtonLabel = buttonLabel(kDistortButtonFrame);
    m_distortBottomView->addSubview(m_distortButtonLabel);
    root->addSubview(m_distortBottomView);
    setBottomView(m_distortBottomView);
}

void FacDistortViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("facDistortTitle")));
    showBackground();
    loadImageResource();
    if (!m_tapView) {
        creatTapView();
        m_previewButton->setEnabled(false);
        m_distortButton->setEnabled(true);
        m_needReload = true;
    }
}

void FacDistortViewController::loadImageResource() {
    m_brushSizeBGImageView->setImage(styled(QStringLiteral("fa_xz_bg")));
    for (const auto& [button, art] :
         {std::pair{m_previewButton.data(), QStringLiteral("FacDistort/fa_yla_btn")},
          std::pair{m_distortButton.data(), QStringLiteral("FacDistort/fa_qma_btn")}}) {
        button->setImageForState(styled(art), ControlState::Normal);
        button->setImageForState(styled(art + QLatin1Char('1')), ControlState::Disabled);
        button->setAdjustsImageWhenDisabled(false);
    }
    const QImage thumb = styled(QStringLiteral("fa_an_btn"));
    m_brushSizeSlider->setThumbImageForState(thumb, ControlState::Normal);
    m_brushSizeSlider->setThumbImageForState(thumb, ControlState::Highlighted);
    m_brushSizeSlider->setMinimumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_lt")), kTrackLeftCap), ControlState::Normal);
    m_brushSizeSlider->setMinimumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_ltxz")), kTrackLeftCap),
        ControlState::Highlighted);
    m_brushSizeSlider->setMaximumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_ht")), kTrackLeftCap), ControlState::Normal);
    m_brushSizeSlider->setMaximumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_htxz")), kTrackLeftCap),
        ControlState::Highlighted);
    m_previewButtonLabel->setText(localizedString(QStringLiteral("FacDistort_previewBtnLabel")));
    m_distortButtonLabel->setText(localizedString(QStringLiteral("FacDistort_distortBtnLabel")));
    m_brushSizeLabel->setText(localizedString(QStringLiteral("FacDistort_sizeBtn")));
    QRectF panel = m_brushSizeSliderView->frame();
    panel.moveTop(m_distortBottomView->frame().top());
    m_brushSizeSliderView->setFrame(panel);
    m_brushSizeSlider->setMaximumValue(kSliderMaximum);
    m_brushSizeSlider->setValue(kSliderStart);
}

void FacDistortViewController::creatTapView() {
    auto* canvas = new DistortView(view()->bounds());
    setTapView(canvas);
    connect(canvas, &DistortView::renderFailed, this, &FacDistortViewController::rendererFailed);
    FacImageView* imageView = currentImageView();
    const QRectF frame = imageView->frame();
    const int width = roundedUpToFour(frame.width());
    const int height = roundedUpToFour(frame.height());
    const QPointF centre(std::floor(frame.center().x()), std::floor(frame.center().y()));
    imageView->setFrame(QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height));
    if (image()) {
        imageView->setImage(image()->modifyImage());
    }
    canvas->setSrcImageView(imageView);
    canvas->addSubview(imageView);
    view()->addSubview(canvas);
    view()->sendSubviewToBack(canvas);
}

void FacDistortViewController::viewDidAppear(bool animated) {
    // The contract's appear step (the hint board) is left out on purpose.
    ViewController::viewDidAppear(animated);
    if (m_needReload) {
        m_tapView->reloadData();
        m_tapView->setOperatorType(DistortView::Preview);
        m_needReload = false;
    }
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    m_waitOverlayShown = false;
}

void FacDistortViewController::moveStrengthPanel(bool up) {
    View* panel = m_brushSizeSliderView;
    const qreal barTop = m_distortBottomView->frame().top();
    QRectF target = panel->frame();
    target.moveTop(up ? barTop - target.height() : barTop);
    Animation::animate(kPanelSlideSeconds, [panel, target] { panel->setFrame(target); });
}

void FacDistortViewController::distortButtonAction() {
    if (m_rendererFailed) {
        return;
    }
    m_previewButton->setEnabled(true);
    m_distortButton->setEnabled(false);
    m_tapView->setOperatorType(DistortView::Distort);
    m_tapView->setUserInteractionEnabled(true);
    // Apply then has only to draw: the full-size upload happens now, while the panel slides.
    m_tapView->prepareBigImage();
    enableSaveButton();
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    moveStrengthPanel(true);
}

void FacDistortViewController::previewButtonAction() {
    m_previewButton->setEnabled(false);
    m_distortButton->setEnabled(!m_rendererFailed);
    m_tapView->setOperatorType(DistortView::Preview);
    m_tapView->setUserInteractionEnabled(false);
    moveStrengthPanel(false);
}

void FacDistortViewController::sliderActions() {
    m_tapView->resetPower(m_brushSizeSlider->value() - 1.0f);
}

QImage FacDistortViewController::getImageToCompare() {
    return m_tapView ? m_tapView->makeCurrentImage() : QImage();
}

void FacDistortViewController::applyButtonAction() {
    PubLoadingView& overlay = PubLoadingView::sharedPubLoadingView();
    overlay.dismissLoadingViewWithMessage();
    overlay.showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    if (image() && image()->imageHaveChanged() && !m_rendererFailed) {
        m_tapView->requestBigImage(this);
        post(kEnableSaveButtonNotification);
    } else {
        // Nothing to render: the contract's unchanged apply returns to the editor.
        saveAllImage();
    }
}

void FacDistortViewController::bigImageSaved(const QImage& picture) {
    m_bigImage = picture;
    saveAllImage();
    m_bigImage = QImage();
}

void FacDistortViewController::saveCurrentImage() {
    if (image() && !m_bigImage.isNull()) {
        image()->setModifyImage(m_bigImage);
    }
}

void FacDistortViewController::bigImageFailed() {
    // The working rendition was never touched; the tool stays open with its change.
    log(QStringLiteral("Error: the distorted photo could not be rendered; it was not applied"));
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    showFailure(QStringLiteral("FacDistort_Failed_Title"),
                QStringLiteral("FacDistort_ApplyFailed_Message"));
}

void FacDistortViewController::resetCurrentImageView() {
    m_tapView->reloadData();
    m_previewButton->setEnabled(false);
    m_distortButton->setEnabled(!m_rendererFailed);
    m_tapView->setOperatorType(DistortView::Preview);
    disableSaveButton();
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    moveStrengthPanel(false);
}

void FacDistortViewController::rendererFailed() {
    if (m_rendererFailed) {
        return;
    }
    m_rendererFailed = true;
    const bool noRenderer =
        m_tapView && m_tapView->distortEAGLView() && !m_tapView->distortEAGLView()->isReady();
    // Back to the plain photo: nothing half-drawn stays on screen and nothing can be applied.
    if (m_tapView && m_tapView->distortEAGLView()) {
        m_tapView->distortEAGLView()->setHidden(true);
    }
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
    auto* alert = new AlertView(localizedString(titleKey), localizedString(messageKey), nullptr,
                                localizedString(QStringLiteral("OK")), {});
    alert->show();
}
