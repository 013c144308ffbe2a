/*
 * Sets up the eyebrow tool by giving the shared element tool screen its resource type, text keys,
 * picture name pattern and button art.
 */
#include "factory/overlay/FacEyeBrowViewController.h"

// Paired is set, and the picture pattern has two placeholders.
FacEyeBrowViewController::FacEyeBrowViewController(QObject* parent)
    : ImageElementViewController({.resType = QStringLiteral("EYEBROW"),
                                  .titleKey = QStringLiteral("BrowControllerTitle"),
                                  .pictureFormat = QStringLiteral("Eyebrow/Eyebrow_%1_%2.png"),
                                  .paired = true,
                                  .elementButtonArt = QStringLiteral("FacEyeBrow/fa_mmxz_mm_btn"),
                                  .captionKey = QStringLiteral("FacEyeBrow_sizeBtn")},
                                 parent) {}
