#include "factory/tools/FacSplashViewController.h"

#include <QTimer>

#include "factory/editor/FacImageView.h"
#include "factory/tools/FacDrawBaseView.h"
#include "factory/tools/FacSplashView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// The screen's layout (the interface file "FacSplashViewController"): a top area under the top
// bar and the bottom bar with the three mode buttons and their labels.
constexpr QRectF kRootFrame(0, 0, 320, 460);
constexpr QRectF kTopViewFrame(0, 0, 320, 62);
constexpr qreal kBottomBarHeight = 60;
constexpr qreal kModeButtonXs[] = {30, 130, 230};  // zoom, grey, colour
constexpr qreal kModeButtonY = 4;
constexpr QSizeF kModeButtonSize(59, 51);
constexpr qreal kModeLabelY = 38;
constexpr qreal kModeLabelHeight = 16;
constexpr qreal kModeLabelFontSize = 11;
constexpr int kBackgroundTag = 9000;
constexpr double kFadeSeconds = 0.3;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

void showWaitOverlay() {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PLEASE_WAIT")));
}

}  // namespace

FacSplashViewController::FacSplashViewController(QObject* parent)
    : FactorySubViewController(parent) {
    showWaitOverlay();
}

void FacSplashViewController::loadView() {
    auto* root = new View(kRootFrame);
    setView(root);
    m_topView = new View(kTopViewFrame);
    m_topView->setUserInteractionEnabled(false);
    root->addSubview(m_topView);
    m_splashBottomView = new View(
        QRectF(0, kRootFrame.height() - kBottomBarHeight, kRootFrame.width(), kBottomBarHeight));
    m_splashBottomView->setAutoresizingMask(View::FlexibleTopMargin);
    root->addSubview(m_splashBottomView);
    setBottomView(m_splashBottomView);

    const std::array<void (FacSplashViewController::*)(), 3> actions = {
        &FacSplashViewController::swithcToZoom, &FacSplashViewController::swithcToGray,
        &FacSplashViewController::swithcToColor};
    std::array<Button*, 3> buttons{};
    std::array<Label*, 3> labels{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = new Button(QRectF(QPointF(kModeButtonXs[i], kModeButtonY), kModeButtonSize));
        m_splashBottomView->addSubview(buttons[i]);
        const auto action = actions[i];
        buttons[i]->addTarget(
            this, [this, action] { (this->*action)(); }, ControlEvent::TouchUpInside);
        labels[i] = new Label(
            QRectF(kModeButtonXs[i], kModeLabelY, kModeButtonSize.width(), kModeLabelHeight));
        labels[i]->setBackgroundColor(Qt::transparent);
        labels[i]->setTextColor(Qt::white);
        labels[i]->setFont(Font::systemFontOfSize(kModeLabelFontSize));
        labels[i]->setTextAlignment(TextAlignment::Center);
        m_splashBottomView->addSubview(labels[i]);
    }
    m_zoomButton = buttons[0];
    m_grayButton = buttons[1];
    m_colorButton = buttons[2];
    m_zoomButtonLabel = labels[0];
    m_grayButtonLabel = labels[1];
    m_colorButtonLabel = labels[2];
}

void FacSplashViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    showBackground();
    initShowView();
}

void FacSplashViewController::initShowView() {
    setTitleStr(localizedString(QStringLiteral("PhotoColoringControllerTitle")));
    m_zoomButton->setImageForState(ProjectUtil::getZoomImage(), ControlState::Normal);
    m_zoomButton->setImageForState(ProjectUtil::getSelectedZoomImage(), ControlState::Disabled);
    m_grayButton->setImageForState(styled(QStringLiteral("FacSplash/fa_lsfb_hs_btn")),
                                   ControlState::Normal);
    m_grayButton->setImageForState(styled(QStringLiteral("FacSplash/fa_lsfb_hs_btn1")),
                                   ControlState::Disabled);
    m_colorButton->setImageForState(styled(QStringLiteral("FacSplash/fa_lsfb_sc_btn")),
                                    ControlState::Normal);
    m_colorButton->setImageForState(styled(QStringLiteral("FacSplash/fa_lsfb_sc_btn1")),
                                    ControlState::Disabled);
    m_zoomButtonLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    m_grayButtonLabel->setText(localizedString(QStringLiteral("FacSplashBtn_Gray")));
    m_colorButtonLabel->setText(localizedString(QStringLiteral("FacSplashBtn_Color")));
}

void FacSplashViewController::viewDidAppear(bool animated) {
    // Not the contract's appear step: the hint shows only from the hint button here.
    ViewController::viewDidAppear(animated);
    if (!m_tapView) {
        creatTapView();
        swithcToColor();
    }
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

void FacSplashViewController::creatTapView() {
    installTapView(new FacSplashView(view()->bounds()));
}

void FacSplashViewController::installTapView(FacDrawBaseView* canvas) {
    setTapView(canvas);
    canvas->setDelegate(this);
    canvas->setDrawDataSource(this);
    const QImage working = image() ? image()->modifyImage() : QImage();
    canvas->setSrcImage(working);
    canvas->setDrawImage(working);
    FacImageView* photoView = currentImageView();
    photoView->setImage(working);
    canvas->setTapSubview(photoView);
    canvas->addSubview(photoView);
    canvas->reloadData();
    view()->addSubview(canvas);
    view()->sendSubviewToBack(canvas);
    showBackground();
    for (Button* button : {m_zoomButton.data(), m_grayButton.data(), m_colorButton.data()}) {
        button->setAdjustsImageWhenDisabled(false);
    }
}

void FacSplashViewController::showBackground() {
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

void FacSplashViewController::switchTo(int type) {
    const std::array<Button*, 3> buttons = {m_zoomButton, m_grayButton, m_colorButton};
    for (int i = 0; i < int(buttons.size()); ++i) {
        buttons[size_t(i)]->setEnabled(i != type);
    }
    m_operationType = type;
    showWaitOverlay();
    const QPointer<FacSplashViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->changOperationType();
        }
    });
}

void FacSplashViewController::swithcToZoom() {
    switchTo(FacDrawBaseView::kZoom);
}

void FacSplashViewController::swithcToGray() {
    switchTo(FacDrawBaseView::kPaint);
}

void FacSplashViewController::swithcToColor() {
    switchTo(FacDrawBaseView::kErase);
}

void FacSplashViewController::changOperationType() {
    if (m_tapView) {
        m_tapView->switchOperationType(m_operationType);
    }
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

QColor FacSplashViewController::drawingColorForView(FacDrawBaseView* view) {
    Q_UNUSED(view);
    return Qt::white;
}

float FacSplashViewController::pencilWidthForView(FacDrawBaseView* view) {
    Q_UNUSED(view);
    return kPencilWidth;
}

int FacSplashViewController::blendModelForView(FacDrawBaseView* view) {
    Q_UNUSED(view);
    return 15;  // luminosity
}

void FacSplashViewController::setHasEdited() {
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    enableSaveButton();
}

void FacSplashViewController::tapDetectingViewGotSingleTapAtPoint(TapDetectingView* view,
                                                                  const QPointF& tapPoint) {
    Q_UNUSED(view);
    Q_UNUSED(tapPoint);
    hidesTopBar();
    hidesBottomBarView();
}

void FacSplashViewController::hidesBottomBarView() {
    View* bottom = bottomView();
    if (!bottom) {
        return;
    }
    const qreal alpha = bottom->alpha();
    if (alpha != 1.0 && alpha != 0.0) {
        return;
    }
    Animation::animate(kFadeSeconds, [bottom, alpha] { bottom->setAlpha(alpha == 1.0 ? 0 : 1); });
}

void FacSplashViewController::saveCurrentImage() {
    if (!m_tapView || !image()) {
        return;
    }
    m_tapView->drawBigImage();
    const QImage result = m_tapView->shownImage();
    if (!result.isNull()) {
        image()->setModifyImage(result);
    }
}

QImage FacSplashViewController::getImageToCompare() {
    return m_tapView ? m_tapView->makeCurrentImage()
                     : FactorySubViewController::getImageToCompare();
}

void FacSplashViewController::resetCurrentImageView() {
    showWaitOverlay();
    const QPointer<FacSplashViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->resetDrawImage();
        }
    });
}

void FacSplashViewController::resetDrawImage() {
    FacImageView* photoView = currentImageView();
    FacDrawBaseView* canvas = m_tapView;
    if (photoView && canvas) {
        const QRectF frame = startImageFrame();
        Animation::animate(kFadeSeconds, [photoView, canvas, frame] {
            photoView->setFrame(frame);
            if (canvas->backView()) {
                canvas->backView()->setFrame(frame);
            }
        });
    }
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    disableSaveButton();
    if (auto* splash = qobject_cast<FacSplashView*>(canvas)) {
        splash->refresh();
        splash->switchOperationType(m_operationType);
    }
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}
