// Kind "mask": the photo window of a tile frame style as a mask of the frame's size.
// Options: style=1..6|promo (required), mode=alpha (white window on transparent, the default)
// or luma (white window on black).
#pragma once

#include "ArtPainter.h"

class MaskPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};
