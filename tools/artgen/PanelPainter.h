// Kind "panel": a card of paper or linen that floats over a screen (the hint board), with
// brass pins and a pressed-in divider under its title. Options: surface=paper|linen,
// pins=yes|no, divider=Y (points from the top; none when absent).
#pragma once

#include "ArtPainter.h"

class PanelPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};
