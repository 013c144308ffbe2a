// Kind "button": a button face and, for "…_btn" names, its pressed twin.
// Options: shape=round|pill|tab|none|tile, glyph=NAME and/or caption="TEXT", tint=#rrggbb (wood
// or face colour), ink=#rrggbb (glyph colour), layout=centre|tool (tool: glyph in the top
// 30 points, the screen puts a label below).
#pragma once

#include <QPainterPath>

#include "ArtPainter.h"

class ButtonPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    bool hasPressedTwin() const override { return true; }
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;

protected:
    QString checkMore(const ArtItem& item) const override;

private:
    void paintPill(QPainter& p, const ArtItem& item, ArtState state) const;
    void paintTab(QPainter& p, const ArtItem& item, ArtState state) const;
    void paintBare(QPainter& p, const ArtItem& item, ArtState state) const;
    void paintTile(QPainter& p, const ArtItem& item, ArtState state) const;
    QPainterPath mark(const ArtItem& item, const QRectF& box) const;
};
