/*
 * Runs the colour splash screen. loadView builds the root with a bottom bar of three mode buttons
 * (zoom, grey, colour), each with a label. On first appearance it makes a FacSplashView, gives it
 * the working image and starts in colour mode. Each mode button goes through switchTo, which
 * disables the chosen button, stores the mode and hands it to the canvas through runAfterOverlay.
 * As the canvas's data source it returns white, kPencilWidth and blend mode 15 whichever view
 * asks.
 */
#include "factory/tools/FacSplashViewController.h"

#include <array>
#include <tuple>

#include "factory/tools/FacDrawBaseView.h"
#include "factory/tools/FacSplashView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The screen's layout (the interface file "FacSplashViewController"): a top area under the top
// bar and the three mode buttons, with their labels, on the bottom bar.
constexpr QRectF kTopViewFrame(0, 0, 320, 62);
constexpr qreal kModeButtonXs[] = {30, 130, 230};  // zoom, grey, colour

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

FacSplashViewController::FacSplashViewController(QObject* parent)
    : FacCanvasViewController(parent) {}

void FacSplashViewController::loadView() {
    View* bottom = makeRootWithBottomBar();
    m_splashBottomView = bottom;
    m_topView = new View(kTopViewFrame);
    m_topView->setUserInteractionEnabled(false);
    view()->insertSubviewBelowSubview(m_topView, bottom);

    // The actions, kModeButtonXs, buttons and labels all use the same order: zoom, grey, colour.
    const std::array<void (FacSplashViewController::*)(), 3> actions = {
        &FacSplashViewController::swithcToZoom, &FacSplashViewController::swithcToGray,
        &FacSplashViewController::swithcToColor};
    std::array<Button*, 3> buttons{};
    std::array<Label*, 3> labels{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto action = actions[i];
        std::tie(buttons[i], labels[i]) =
            addBarButton(bottom, kModeButtonXs[i], [this, action] { (this->*action)(); });
    }
    m_zoomButton = buttons[0];
    m_grayButton = buttons[1];
    m_colorButton = buttons[2];
    m_zoomButtonLabel = labels[0];
    m_grayButtonLabel = labels[1];
    m_colorButtonLabel = labels[2];
}

void FacSplashViewController::viewDidLoad() {
    FacCanvasViewController::viewDidLoad();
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
    // The canvas is made only on the first appearance, which also selects colour mode; later
    // appearances only dismiss the overlay.
    if (!tapView()) {
        creatTapView();
        swithcToColor();
    }
    dismissOverlay();
}

void FacSplashViewController::creatTapView() {
    installTapView(new FacSplashView(view()->bounds()));
}

void FacSplashViewController::installTapView(FacDrawBaseView* canvas) {
    // The splash canvas paints the working rendition back over its grey copy.
    canvas->setDrawImage(workingImage());
    attachCanvas(canvas);
    showBackground();
    // Keeps each mode button's disabled image, which marks the selected mode, undimmed.
    for (Button* button : {m_zoomButton.data(), m_grayButton.data(), m_colorButton.data()}) {
        button->setAdjustsImageWhenDisabled(false);
    }
}

void FacSplashViewController::switchTo(int type) {
    // The button at array position i is disabled when i equals type, so the zoom, grey and colour
    // positions 0, 1 and 2 are compared directly with the mode value.
    const std::array<Button*, 3> buttons = {m_zoomButton, m_grayButton, m_colorButton};
    for (int i = 0; i < int(buttons.size()); ++i) {
        buttons[size_t(i)]->setEnabled(i != type);
    }
    m_operationType = type;
    // The canvas switch is deferred through runAfterOverlay; changOperationType dismisses the
    // overlay once it has run.
    runAfterOverlay([this] { changOperationType(); });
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
    if (FacDrawBaseView* canvas = tapView()) {
        // Does nothing to the canvas if none exists yet, but still dismisses the overlay.
        canvas->switchOperationType(m_operationType);
    }
    dismissOverlay();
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

void FacSplashViewController::resetDrawImage() {
    // Resets in order: back to the start frame, clear the edits, turn the layer all grey, then
    // reapply the current mode so the back view matches it. A canvas that is not a FacSplashView
    // skips the layer steps.
    animateBackToStart(false);
    clearEdited();
    if (auto* splash = qobject_cast<FacSplashView*>(tapView())) {
        splash->refresh();
        splash->switchOperationType(m_operationType);
    }
    dismissOverlay();
}
