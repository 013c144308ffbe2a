/*
 * Sets up the blush tool by giving the shared element tool screen its resource type, text keys,
 * picture name pattern and button art.
 */
#include "factory/overlay/FacBlushViewController.h"

// Paired is set, and the picture pattern has two placeholders.
FacBlushViewController::FacBlushViewController(QObject* parent)
    : ImageElementViewController({.resType = QStringLiteral("BLUSH"),
                                  .titleKey = QStringLiteral("BlushControllerTitle"),
                                  .pictureFormat = QStringLiteral("Blush/Blush_%1_%2.png"),
                                  .paired = true,
                                  .elementButtonArt = QStringLiteral("FacBlush/fa_shjm_sh_btn"),
                                  .captionKey = QStringLiteral("FacBlush_sizeBtn")},
                                 parent) {}
