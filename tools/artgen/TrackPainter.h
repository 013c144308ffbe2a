// Kind "track": a slider's groove, a rounded channel filled with a left-to-right gradient, lit
// along its top and shaded along its bottom; stretchable along its length (the rounded ends stay).
// Options: from=#rrggbb (required), to=#rrggbb (the far end; from's colour when left out).
#pragma once

#include "ArtPainter.h"

class TrackPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};
