// DrawingViewDataSource: what a brush canvas asks its tool screen: the fill colour of the paint
// mode's back image, the stroke width in screen points, and the blend mode (the platform's
// numbering: 0 normal, 8 soft light, 15 luminosity, 21 destination over, 27 plus lighter, ...)
// with which the photo is laid over that fill.
#pragma once

#include <QColor>

class FacDrawBaseView;

class DrawingViewDataSource {
public:
    virtual ~DrawingViewDataSource() = default;
    virtual QColor drawingColorForView(FacDrawBaseView* view) = 0;
    virtual float pencilWidthForView(FacDrawBaseView* view) = 0;
    virtual int blendModelForView(FacDrawBaseView* view) = 0;

protected:
    DrawingViewDataSource() = default;
    DrawingViewDataSource(const DrawingViewDataSource&) = default;
    DrawingViewDataSource& operator=(const DrawingViewDataSource&) = default;
};
