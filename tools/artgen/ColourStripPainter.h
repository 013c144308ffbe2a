// Kind "colour": an album colour, drawn as the strip behind an album screen's top bar:
// dyed cloth with stitched edges. Options: fill=#rrggbb (required).
#pragma once

#include "ArtPainter.h"

class ColourStripPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};
