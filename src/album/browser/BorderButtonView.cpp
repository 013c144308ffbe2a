/*
 * Builds a view holding a red outline and a horizontal row of image buttons, then lays both out in
 * setBorderViewFrame. The buttons sit kButtonGap below the outline when they fit within the
 * superview's height, otherwise above it. The whole view is centred on the outline but kept inside
 * the superview's width. Each button reports the view's tag and its own index to the delegate.
 */
#include "album/browser/BorderButtonView.h"

#include <QPainter>

#include <algorithm>

#include "platform/ui/Button.h"

using namespace platform;

namespace {

// The outline: a one-point red border round a clear rectangle.
class OutlineView : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF&) override {
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        // Insetting by half a point keeps the whole one-point line inside the bounds instead of
        // half outside them.
        painter.drawRect(bounds().adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}  // namespace

BorderButtonView::BorderButtonView(const QRectF& frame, const QRectF& borderViewFrame,
                                   const QList<QImage>& buttonImages,
                                   BorderButtonViewDelegate* delegate, QObject* parent)
    : View(frame, parent) {
    m_delegate.reset(delegate);
    setBackgroundColor(Qt::transparent);
    // Starts at the origin with the outline's size; setBorderViewFrame at the end of the
    // constructor moves it into place.
    m_borderView = new OutlineView(QRectF(QPointF(0, 0), borderViewFrame.size()));
    m_borderView->setBackgroundColor(Qt::transparent);
    m_borderView->setUserInteractionEnabled(false);
    addSubview(m_borderView);
    // Caps each button at an equal share of the view's width. Example: a 300-point frame with 4
    // images caps buttons at 75 points, and a 60-point image keeps 60. An empty list makes no
    // buttons.
    const qreal widest = buttonImages.isEmpty() ? 0 : frame.width() / buttonImages.size();
    for (int tag = 0; tag < buttonImages.size(); ++tag) {
        const QImage& image = buttonImages.at(tag);
        const QSizeF size = image.deviceIndependentSize();
        // Only the width is capped; the height stays the image's own.
        auto* button = new Button(QRectF(0, 0, std::min(size.width(), widest), size.height()));
        button->setTag(tag);
        button->setBackgroundImageForState(image, ControlState::Normal);
        button->addTarget(
            this,
            [this, tag] {
                if (m_delegate) {
                    // this->tag() is read at tap time, so a tag set after construction is what
                    // gets reported; the captured tag is the button's index.
                    m_delegate->buttonClickButtonIndex(this->tag(), tag);
                }
            },
            ControlEvent::TouchUpInside);
        addSubview(button);
        m_buttons.append(button);
    }
    setBorderViewFrame(borderViewFrame);
}

QSizeF BorderButtonView::buttonRowSize() const {
    qreal width = 0;
    qreal height = 0;
    for (const Button* button : m_buttons) {
        width += button->frame().width();
        height = std::max(height, button->frame().height());
    }
    return {width, height};
}

void BorderButtonView::setBorderViewFrame(const QRectF& rect) {
    const QSizeF row = buttonRowSize();
    const qreal width = std::max(row.width(), rect.width());
    // Without a superview, the outline's right edge stands in for the width and its bottom plus
    // 480 for the height. The buttons then go below unless the gap plus the row height exceeds
    // 480.
    const qreal superWidth = superview() ? superview()->bounds().width() : rect.right();
    const qreal superHeight = superview() ? superview()->bounds().height() : rect.bottom() + 480;
    // Example: in a 320-wide superview, a 100-wide outline centred at x 300 would start at 250,
    // but is clamped to 220. The width used is the larger of the button row and the outline.
    const qreal x =
        std::clamp(rect.center().x() - width / 2, 0.0, std::max(0.0, superWidth - width));
    const bool below = rect.bottom() + kButtonGap + row.height() <= superHeight;
    m_buttonPosition = below ? kButtonsBelow : kButtonsAbove;
    const qreal top = below ? rect.top() : rect.top() - kButtonGap - row.height();
    // The view spans the outline, the gap and the button row. Its top is the outline's top when
    // the buttons go below, and higher by the gap plus the row height when they go above.
    setFrame(QRectF(x, top, width, rect.height() + kButtonGap + row.height()));

    const qreal borderTop = below ? 0 : row.height() + kButtonGap;
    // The outline's offset from the view's left is rect.left - x, so it stays at rect's position
    // in the superview even when x was clamped.
    m_borderView->setFrame(QRectF(QPointF(rect.left() - x, borderTop), rect.size()));
    // The buttons are centred in the view's width and laid left to right with no spacing between
    // them.
    qreal left = (width - row.width()) / 2;
    const qreal buttonsTop = below ? rect.height() + kButtonGap : 0;
    for (Button* button : m_buttons) {
        button->setFrame(QRectF(QPointF(left, buttonsTop), button->frame().size()));
        left += button->frame().width();
    }
}
