/*
 * Turns the colour splash screen into the acne tool: it relabels and re-skins its buttons, widens
 * the grey button into the remove-acne brush, and installs a FacAcneView as the canvas the first
 * time the screen appears.
 */
#include "factory/beauty/FacAcneViewController.h"

#include "factory/beauty/FacAcneView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using platform::ControlState;

namespace {

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// `view` made `width` wide (and `height` high when given) about its present centre.
void widenAboutCentre(platform::View* view, qreal width, qreal height = -1) {
    QRectF frame = view->frame();
    const qreal centre = frame.center().x();
    frame.setWidth(width);
    // The default of -1 keeps the present height, which is how the caption is widened.
    if (height >= 0) {
        frame.setHeight(height);
    }
    frame.moveLeft(centre - width / 2);
    view->setFrame(frame);
}

}  // namespace

void FacAcneViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The canvas is built on the first appearance only, then switched to the brush mode; later
    // appearances keep it and its strokes.
    if (!tapView()) {
        creatTapView();
        swithcToGray();
    }
    // This runs on every appearance, so an overlay shown before the screen opened is closed.
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

void FacAcneViewController::initShowView() {
    setTitleStr(platform::localizedString(QStringLiteral("facAcneTitle")));
    zoomButton()->setImageForState(ProjectUtil::getZoomImage(), ControlState::Normal);
    // In the Disabled state each button shows its chosen art: the selected zoom image and the "1"
    // variants.
    zoomButton()->setImageForState(ProjectUtil::getSelectedZoomImage(), ControlState::Disabled);
    colorButton()->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_xpc_btn")),
                                    ControlState::Normal);
    colorButton()->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_xpc_btn1")),
                                    ControlState::Disabled);
    grayButton()->setImageForState(styled(QStringLiteral("FacAcne/fa_mpqd_qd_btn")),
                                   ControlState::Normal);
    grayButton()->setImageForState(styled(QStringLiteral("FacAcne/fa_mpqd_qd_btn1")),
                                   ControlState::Disabled);
    zoomButtonLabel()->setText(platform::localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    colorButtonLabel()->setText(platform::localizedString(QStringLiteral("FacMosaicsBtn_Eraser")));
    grayButtonLabel()->setText(platform::localizedString(QStringLiteral("FacAcne_removeAcneBtn")));
    // Resizing must happen after the base layout has placed the views, because it works around
    // their present centres.
    widenAboutCentre(grayButton(), kRemoveButtonSize.width(), kRemoveButtonSize.height());
    widenAboutCentre(grayButtonLabel(), kRemoveCaptionWidth);
}

void FacAcneViewController::creatTapView() {
    installTapView(new FacAcneView(view()->bounds()));
}
