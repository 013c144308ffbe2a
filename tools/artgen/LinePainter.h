// Kind "line": a hairline across a screen: "glint" (a streak of light fading at both ends) or
// "groove" (a cut with a lit lower lip). Options: style=glint|groove (required).
#pragma once

#include "ArtPainter.h"

class LinePainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};
