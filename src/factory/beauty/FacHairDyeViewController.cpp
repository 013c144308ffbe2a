/*
 * Builds the hair-dye brush by handing its base the colour table at kAlpha, the soft-light blend,
 * the swatch, title and screen art names, and a doubled opening zoom.
 */
#include "factory/beauty/FacHairDyeViewController.h"

#include "factory/beauty/BeautyColorTables.h"

FacHairDyeViewController::FacHairDyeViewController(QObject* parent)
    : FacBeautyBrushViewController(
          {hairDyeColorArray(kAlpha), kBlendMode, QStringLiteral("FacHairDye/fa_rfjm_rs%1_btn"),
           QStringLiteral("FacHairDye/fa_rfjm_ys%1_btn"), QStringLiteral("HairDyeControllerTitle"),
           QStringLiteral("FacHairDye/fa_rfjm"), QStringLiteral("FacHairDye/fa_rfjm_rf_btn"),
           OpeningZoom::Double},
          parent) {}
