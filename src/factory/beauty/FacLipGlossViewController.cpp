/*
 * Configures the base brush with the lip colour table and art, and puts the eraser's size back on
 * the ring and slider when the user returns to zoom mode.
 */
#include "factory/beauty/FacLipGlossViewController.h"

#include "factory/beauty/BeautyColorTables.h"
#include "factory/tools/FacDrawBaseView.h"

FacLipGlossViewController::FacLipGlossViewController(QObject* parent)
    : FacBeautyBrushViewController(
          {lipGlossColorArray(kAlpha), kBlendMode,
           // Lip gloss names its swatches in the hair-dye style, in its own folder.
           QStringLiteral("FacLipGloss/fa_rfjm_rs%1_btn"),
           QStringLiteral("FacLipGloss/fa_ccjm_ys%1_btn"),
           QStringLiteral("LipGlossControllerTitle"), QStringLiteral("FacLipGloss/fa_ccjm"),
           QStringLiteral("FacLipGloss/fa_ccjm_cc_btn"), OpeningZoom::Double},
          parent) {}

// With no eraser slider nothing is reset; without a canvas only the slider is. The base's zoom
// handling runs after either case.
void FacLipGlossViewController::zoom() {
    if (platform::Slider* eraser = currentEraserSlider()) {
        eraser->setValue(currentEraserSize());
        if (tapView()) {
            tapView()->setFingerRadius(currentEraserSize());
        }
    }
    FacBeautyBrushViewController::zoom();
}
