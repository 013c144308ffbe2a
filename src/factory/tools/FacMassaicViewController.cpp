/*
 * Sets up the mosaic tool on the colour splash screen. The canvas is created when the view appears
 * and none is installed yet, and the loading overlay is dismissed on every appearance.
 * initShowView gives the inherited zoom, grey and colour buttons the zoom, mosaic and eraser art
 * and labels, so the splash controller's grey button acts as the mosaic brush and its colour
 * button as the eraser.
 */
#include "factory/tools/FacMassaicViewController.h"

#include "factory/tools/FacMassaicView.h"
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

}  // namespace

void FacMassaicViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // A canvas is built only while none is installed, so coming back to the screen keeps the
    // painting; switching to grey then starts the tool on the button labelled as the mosaic brush.
    if (!tapView()) {
        creatTapView();
        swithcToGray();
    }
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

void FacMassaicViewController::initShowView() {
    setTitleStr(platform::localizedString(QStringLiteral("facMosaicsTitle")));
    zoomButton()->setImageForState(ProjectUtil::getZoomImage(), ControlState::Normal);
    zoomButton()->setImageForState(ProjectUtil::getSelectedZoomImage(), ControlState::Disabled);
    grayButton()->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_hb_btn")),
                                   ControlState::Normal);
    grayButton()->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_hb_btn1")),
                                   ControlState::Disabled);
    colorButton()->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_xpc_btn")),
                                    ControlState::Normal);
    colorButton()->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_xpc_btn1")),
                                    ControlState::Disabled);
    zoomButtonLabel()->setText(platform::localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    grayButtonLabel()->setText(platform::localizedString(QStringLiteral("FacMosaicsBtn_Mosaics")));
    colorButtonLabel()->setText(platform::localizedString(QStringLiteral("FacMosaicsBtn_Eraser")));
}

// The mosaic canvas takes the whole bounds of the controller's view.
void FacMassaicViewController::creatTapView() {
    installTapView(new FacMassaicView(view()->bounds()));
}
