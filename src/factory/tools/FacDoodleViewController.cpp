/*
 * Configures the shared brush controller for doodling: the palette, the name patterns for swatch
 * and colour-button art, the title, the canvas class and a fixed blend mode. Each of the four
 * bottom-button handlers first swaps the buttons' art to highlight the chosen one, then runs the
 * base handler.
 */
#include "factory/tools/FacDoodleViewController.h"

#include "factory/tools/DoodleColorTable.h"
#include "factory/tools/FacDoodleView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"

using platform::ControlState;

namespace {

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

FacDoodleViewController::FacDoodleViewController(QObject* parent)
    : FacDrawBaseViewController(parent) {
    // The %1 in each pattern takes a 1-based colour number. Swatch i uses i + 1, and colour index
    // 3 gives FacDoodle/fa_tyjm_ys3_btn for the colour button.
    setColorArray(doodleColorArray());
    setColorsName(QStringLiteral("FacDoodle/fa_tyjm_rs%1"));
    setColorButtonsName(QStringLiteral("FacDoodle/fa_tyjm_ys%1_btn"));
}

void FacDoodleViewController::viewDidLoad() {
    FacDrawBaseViewController::viewDidLoad();
    setTitleStr(platform::localizedString(QStringLiteral("DoodleControllerTitle")));
}

void FacDoodleViewController::createDrawingView() {
    setTapView(new FacDoodleView(view()->bounds()));
}

int FacDoodleViewController::blendModelForView(FacDrawBaseView* view) {
    Q_UNUSED(view);
    // The same mode is returned whichever canvas asks.
    return kBlendMode;
}

// The chosen button gets its highlighted art, which is the name ending in 1 except for zoom, and
// the others get their normal art. When the colour button is not chosen it shows the art of the
// current colour number.
void FacDoodleViewController::setBottomButtonArt(Chosen chosen) {
    zoomButton()->setImageForState(
        chosen == Chosen::Zoom ? ProjectUtil::getSelectedZoomImage() : ProjectUtil::getZoomImage(),
        ControlState::Normal);
    sizeButton()->setImageForState(
        styled(chosen == Chosen::Size ? QStringLiteral("FacDoodle/fa_tyjm_hb_btn1")
                                      : QStringLiteral("FacDoodle/fa_tyjm_hb_btn")),
        ControlState::Normal);
    colorButton()->setImageForState(
        styled(chosen == Chosen::Color ? QStringLiteral("FacDoodle/fa_tyjm_ys_btn1")
                                       : colorButtonsName().arg(colorIndex())),
        ControlState::Normal);
    eraserButton()->setImageForState(
        styled(chosen == Chosen::Eraser ? QStringLiteral("FacDoodle/fa_tyjm_xpc_btn1")
                                        : QStringLiteral("FacDoodle/fa_tyjm_xpc_btn")),
        ControlState::Normal);
}

void FacDoodleViewController::zoom() {
    // The art is swapped before the base handler runs.
    setBottomButtonArt(Chosen::Zoom);
    FacDrawBaseViewController::zoom();
}

void FacDoodleViewController::showSizeView() {
    setBottomButtonArt(Chosen::Size);
    FacDrawBaseViewController::showSizeView();
}

void FacDoodleViewController::showEraserView() {
    setBottomButtonArt(Chosen::Eraser);
    FacDrawBaseViewController::showEraserView();
}

void FacDoodleViewController::showColorView() {
    setBottomButtonArt(Chosen::Color);
    FacDrawBaseViewController::showColorView();
}
