// Kind "bar": a wooden bar across a screen: "top" (title bar), "bottom" (tool bar), "tab"
// (tab bar) or "strip" (a thin ledge, such as the keyboard bar's). Options: style (required),
// tint=#rrggbb.
#pragma once

#include "ArtPainter.h"

class BarPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};
