/*
 * Sets up the coloured-lens tool by giving the shared element tool screen its resource type, text
 * keys, picture name pattern and button art.
 */
#include "factory/overlay/FacEyePupilViewController.h"

// Not paired; the picture pattern has a single placeholder.
FacEyePupilViewController::FacEyePupilViewController(QObject* parent)
    : ImageElementViewController({.resType = QStringLiteral("PUPIL"),
                                  .titleKey = QStringLiteral("PupilControllerTitle"),
                                  .pictureFormat = QStringLiteral("Pupil/Pupil%1.png"),
                                  .paired = false,
                                  .elementButtonArt = QStringLiteral("FacEyePupil/fa_mt_mt_btn"),
                                  .captionKey = QStringLiteral("FacEyePupil_sizeBtn")},
                                 parent) {}
