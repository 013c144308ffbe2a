/*
 * Sets the doodle canvas's back image by mode. In paint mode it is a bitmap the size of the photo
 * filled with the data source's colour, or white without a source, and unlike the base no photo is
 * drawn into it. In erase mode it is the photo itself, and in other modes it is left as it is.
 */
#include "factory/tools/FacDoodleView.h"

#include "platform/ui/ImageView.h"
#include "shell/image/ImageData.h"

void FacDoodleView::resetBackImage() {
    platform::ImageView* back = backView();
    if (!back) {
        return;
    }
    if (operationType() == kPaint) {
        QImage fill = MyCreateBitmapContext(srcImage().width(), srcImage().height());
        if (fill.isNull()) {
            return;
        }
        fill.fill(drawDataSource() ? drawDataSource()->drawingColorForView(this)
                                   : QColor(Qt::white));
        back->setImage(fill);
    } else if (operationType() == kErase) {
        back->setImage(srcImage());
    }
}
