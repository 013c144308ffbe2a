/*
 * Makes the grey copy the splash canvas paints from and picks the back view's image by mode: the
 * grey copy while painting, the photo while erasing.
 */
#include "factory/tools/FacSplashView.h"

#include "factory/tools/BrushBlendMode.h"
#include "platform/ui/ImageView.h"
#include "shell/image/ImageData.h"

void FacSplashView::copySourceImageToDraw() {
    QImage gray = MyCreateBitmapContext(srcImage().width(), srcImage().height());
    // If the context can't be made, the grey image and the layer are left as they were.
    if (gray.isNull()) {
        return;
    }
    // Uses the data source's colour when one is set, otherwise white.
    gray.fill(drawDataSource() ? drawDataSource()->drawingColorForView(this) : QColor(Qt::white));
    BrushBlendMode::drawImage(gray, QRectF(gray.rect()), srcImage(), BrushBlendMode::kLuminosity);
    m_grayImage = gray;
    fillLayerWith(m_grayImage);
}

void FacSplashView::switchOperationType(int type) {
    setOperationType(type);
    bakeBackImage();
    showImage(drawImage());
    resetBackImage();
}

void FacSplashView::resetBackImage() {
    platform::ImageView* back = backView();
    if (!back) {
        return;
    }
    if (operationType() == kPaint) {
        back->setImage(m_grayImage);
    } else if (operationType() == kErase) {
        back->setImage(srcImage());
    }
}

void FacSplashView::refresh() {
    fillLayerWith(m_grayImage);
}
