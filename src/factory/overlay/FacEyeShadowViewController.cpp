/*
 * Sets up the eye-shadow tool by giving the shared element tool screen its resource type, text
 * keys, picture name pattern and button art.
 */
#include "factory/overlay/FacEyeShadowViewController.h"

// Paired is set, and the picture pattern has two placeholders.
FacEyeShadowViewController::FacEyeShadowViewController(QObject* parent)
    : ImageElementViewController({.resType = QStringLiteral("EYESHADOW"),
                                  .titleKey = QStringLiteral("ShadowControllerTitle"),
                                  .pictureFormat = QStringLiteral("eyeshadow/eyeshadow_%1_%2.png"),
                                  .paired = true,
                                  .elementButtonArt = QStringLiteral("FacEyeShadow/fa_yyjm_yy_btn"),
                                  .captionKey = QStringLiteral("FacEyeShadow_sizeBtn")},
                                 parent) {}
