/*
 * Builds the whitening brush: the skin-tone table at kAlpha, the plus-lighter blend, the swatch,
 * title and screen art names, and no opening zoom, so the photo opens at its fitted size.
 */
#include "factory/beauty/FacWhiteningViewController.h"

#include "factory/beauty/BeautyColorTables.h"

FacWhiteningViewController::FacWhiteningViewController(QObject* parent)
    : FacBeautyBrushViewController(
          {whiteningColorArray(kAlpha), kBlendMode,
           QStringLiteral("FacWhitening/fa_wzsl_yst%1_btn"),
           QStringLiteral("FacWhitening/fa_mbjm_ys%1_btn"),
           QStringLiteral("WhiteningControllerTitle"), QStringLiteral("FacWhitening/fa_mbjm"),
           QStringLiteral("FacWhitening/fa_mbjm_cc_btn"), OpeningZoom::None},
          parent) {}
