// Kind "badge": a glossy count badge (the screen writes the number on it) or a small tag
// with its own caption. Options: shape=round|pill, caption="TEXT", fill=#rrggbb.
#pragma once

#include "ArtPainter.h"

class BadgePainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};
