// QmvImagePreviewCell: one picked photo in the picker's strip, 64 x 64 points: the photo with
// rounded corners and a close button in its top left corner. Main thread only.
#pragma once

#include <QImage>

#include "jigsaw/screen/QmvImagePreviewCellDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class ImageView;
}  // namespace platform

class QmvImagePreviewCell : public platform::View {
    Q_OBJECT
public:
    static constexpr qreal kSide = 64;

    explicit QmvImagePreviewCell(const QRectF& frame = {}, QObject* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QmvImagePreviewCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QmvImagePreviewCellDelegate* delegate) { m_delegate.reset(delegate); }

    platform::ImageView* imageView() const { return m_imageView; }
    platform::Button* closeButton() const { return m_closeButton; }

private:
    QImage m_image;
    platform::ImageView* m_imageView = nullptr;
    platform::Button* m_closeButton = nullptr;
    platform::DelegatePointer<QmvImagePreviewCellDelegate> m_delegate;
};
