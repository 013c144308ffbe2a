/*
 * Builds both subviews once: a 50-point image view inset 8 points that fills and clips its frame,
 * and a 28-point close button at the cell's origin that overlaps the image's corner. Presses reach
 * the delegate through the button's target.
 */
#include "jigsaw/screen/QmvImagePreviewCell.h"

#include "album/edit/AlbumEditSupport.h"
#include "jigsaw/screen/PJUIImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

const QRectF kImageFrame(8, 8, 50, 50);
constexpr qreal kCornerRadius = 5;
const QRectF kCloseFrame(0, 0, 28, 28);

}  // namespace

QmvImagePreviewCell::QmvImagePreviewCell(const QRectF& frame, QObject* parent)
    : View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    m_imageView = new ImageView(kImageFrame);
    m_imageView->setContentMode(ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    addSubview(m_imageView);
    m_closeButton = new Button(kCloseFrame);
    m_closeButton->setImageForState(getUIImageByName(QStringLiteral("gb_bg")),
                                    ControlState::Normal);
    m_closeButton->addTarget(
        this,
        [this] {
            // With no delegate set, a press does nothing.
            if (QmvImagePreviewCellDelegate* delegate = m_delegate.get()) {
                delegate->previewCellCloseButtonPressed(this);
            }
        },
        ControlEvent::TouchUpInside);
    addSubview(m_closeButton);
}

void QmvImagePreviewCell::setImage(const QImage& image) {
    // A null image is shown as given, which clears the view instead of being rounded.
    m_image = image;
    // The corners are cut into the shown copy; the cell keeps the photo itself.
    m_imageView->setImage(
        image.isNull() ? image
                       : albumedit::roundedSquareImage(image, kImageFrame.width(), kCornerRadius));
}
