/*
 * Sets up the eyelash tool by giving the shared element tool screen its resource type, text keys,
 * picture name pattern and button art.
 */
#include "factory/overlay/FacEyeLashViewController.h"

// Paired is set, and the picture pattern has two placeholders.
FacEyeLashViewController::FacEyeLashViewController(QObject* parent)
    : ImageElementViewController({.resType = QStringLiteral("EYELASH"),
                                  .titleKey = QStringLiteral("LashControllerTitle"),
                                  .pictureFormat = QStringLiteral("Eyelash/Eyelash_%1_%2.png"),
                                  .paired = true,
                                  .elementButtonArt = QStringLiteral("FacEyeLash/fa_jmxz_jm_btn"),
                                  .captionKey = QStringLiteral("FacEyeLash_sizeBtn")},
                                 parent) {}
