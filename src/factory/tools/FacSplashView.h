// FacSplashView: the colour splash canvas, and the base of the reveal brushes. The paint layer
// starts as a grey copy of the photo; painting in mode 1 reveals `grayImage` (the grey copy here,
// a pixelated or blurred copy in subclasses), mode 2 reveals the photo. Every mode switch, zoom
// included, first bakes what is visible into the layer.
#pragma once

#include "factory/tools/FacDrawBaseView.h"

class FacSplashView : public FacDrawBaseView {
    Q_OBJECT
public:
    using FacDrawBaseView::FacDrawBaseView;

    // The photo's luminance over a white fill (luminosity blending): a grey copy, which is the
    // layer and grayImage both.
    void copySourceImageToDraw() override;
    void switchOperationType(int type) override;
    void resetBackImage() override;
    // The layer all grey again.
    virtual void refresh();

    QImage grayImage() const { return m_grayImage; }
    void setGrayImage(const QImage& image) { m_grayImage = image; }

private:
    QImage m_grayImage;
};
