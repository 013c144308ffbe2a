/*
 * Implements a row of equal-width segments holding a title or an image, with a selection and, for
 * momentary controls, a separately lit segment. Insertions and removals keep the selected index
 * pointing at the same segment, and every change requests a redraw. Touch tracking selects the
 * touched segment and sends ValueChanged; ending or cancelling a touch clears a momentary control.
 * Drawing fills a rounded body with the normal gradient, overlays the lit gradient on selected or
 * lit segments, then draws dividers and the border.
 */
#include "platform/ui/SegmentedControl.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Font.h"

namespace platform {
namespace {

constexpr qreal kSegmentPadding = 10;
constexpr qreal kMinimumSegmentWidth = 44;
// Used for the bar style whenever no valid tint colour has been set.
const QColor kDefaultTint(110, 132, 162);

QFont titleFont(SegmentedControlStyle style) {
    return Font::boldSystemFontOfSize(style == SegmentedControlStyle::Bar ? 12 : 13);
}

qreal cornerRadius(SegmentedControlStyle style) {
    return style == SegmentedControlStyle::Bar ? 5 : 7;
}

}  // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, QObject* parent)
    : Control(QRectF(), parent) {
    for (const QString& title : titles) {
        m_segments.append({title, {}});
    }
    // The frame starts empty, so sizing here gives the control the width of its segments and the
    // height of its style.
    sizeToFit();
}

SegmentedControl::SegmentedControl(const QList<QImage>& images, QObject* parent)
    : Control(QRectF(), parent) {
    for (const QImage& image : images) {
        m_segments.append({{}, image});
    }
    sizeToFit();
}

qreal SegmentedControl::heightForStyle(SegmentedControlStyle style) {
    switch (style) {
        case SegmentedControlStyle::Plain:
            return 44;
        case SegmentedControlStyle::Bordered:
            return 40;
        case SegmentedControlStyle::Bar:
            return 30;
    }
    // Reached only for a value outside the enum's named styles.
    return 44;
}

void SegmentedControl::insertSegment(const Segment& segment, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    m_segments.insert(index, segment);
    // kNoSegment is -1 and the clamped index is never negative, so an unselected control stays
    // unselected; a selection at 2 with an insert at 1 moves to 3.
    if (m_selected >= index) {
        ++m_selected;
    }
    update();
}

void SegmentedControl::insertSegmentWithTitleAtIndexAnimated(const QString& title, int index,
                                                             bool animated) {
    Q_UNUSED(animated);
    insertSegment({title, {}}, index);
}

void SegmentedControl::insertSegmentWithImageAtIndexAnimated(const QImage& image, int index,
                                                             bool animated) {
    Q_UNUSED(animated);
    insertSegment({{}, image}, index);
}

void SegmentedControl::removeSegmentAtIndexAnimated(int index, bool animated) {
    Q_UNUSED(animated);
    if (index < 0 || index >= numberOfSegments()) {
        return;
    }
    m_segments.removeAt(index);
    if (m_selected == index) {
        m_selected = kNoSegment;
    } else if (m_selected > index) {
        --m_selected;
    }
    // Any lit segment is dropped because its index may now name a different segment.
    m_lit = kNoSegment;
    update();
}

void SegmentedControl::removeAllSegments() {
    m_segments.clear();
    m_selected = kNoSegment;
    m_lit = kNoSegment;
    update();
}

void SegmentedControl::setTitleForSegmentAtIndex(const QString& title, int index) {
    if (index >= 0 && index < numberOfSegments()) {
        // The whole segment is replaced, so a title drops any image; drawing would otherwise
        // prefer the image.
        m_segments[index] = {title, {}};
        update();
    }
}

QString SegmentedControl::titleForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? m_segments[index].title : QString();
}

void SegmentedControl::setImageForSegmentAtIndex(const QImage& image, int index) {
    if (index >= 0 && index < numberOfSegments()) {
        // Likewise an image drops the title, which then no longer appears in displayedText.
        m_segments[index] = {{}, image};
        update();
    }
}

QImage SegmentedControl::imageForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? m_segments[index].image : QImage();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    m_selected = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    update();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style) {
    m_style = style;
    const QRectF f = frame();
    setFrame(QRectF(f.topLeft(), QSizeF(f.width(), heightForStyle(style))));
    update();
}

void SegmentedControl::setTintColor(const QColor& color) {
    m_tint = color;
    update();
}

QRectF SegmentedControl::rectForSegmentAtIndex(int index) const {
    const int count = numberOfSegments();
    if (index < 0 || index >= count) {
        return {};
    }
    const QRectF b = bounds();
    // Widths are shared equally: bounds 300 wide with 3 segments give 100 each, and index 2 starts
    // at x = 200.
    const qreal width = b.width() / count;
    return QRectF(b.left() + index * width, b.top(), width, b.height());
}

int SegmentedControl::segmentAtPoint(const QPointF& point) const {
    const int count = numberOfSegments();
    const QRectF b = bounds();
    // The width check keeps the division below from dividing by zero.
    if (count == 0 || !b.contains(point) || b.width() <= 0) {
        return kNoSegment;
    }
    // The clamp maps a point on the right edge, which would compute count, onto the last segment.
    return std::clamp(int((point.x() - b.left()) / (b.width() / count)), 0, count - 1);
}

QSizeF SegmentedControl::sizeThatFits(const QSizeF& size) const {
    Q_UNUSED(size);
    const QFontMetricsF metrics(titleFont(m_style));
    qreal widest = kMinimumSegmentWidth;
    for (const Segment& segment : m_segments) {
        const qreal content = segment.image.isNull()
                                  ? metrics.horizontalAdvance(segment.title)
                                  : segment.image.deviceIndependentSize().width();
        // Every segment gets the widest one's width: titles 30 and 61.3 wide give ceil(61.3) + 20
        // = 82, above the minimum of 44, so two segments need 164. An image's own width replaces
        // the title's width.
        widest = std::max(widest, std::ceil(content) + 2 * kSegmentPadding);
    }
    // With no segments the width is 0 while the height still follows the style.
    return QSizeF(m_segments.isEmpty() ? 0 : widest * numberOfSegments(), heightForStyle(m_style));
}

QString SegmentedControl::displayedText() const {
    QStringList titles;
    for (const Segment& segment : m_segments) {
        // Image segments have empty titles and so contribute empty lines.
        titles.append(segment.title);
    }
    return titles.join(QLatin1Char('\n'));
}

bool SegmentedControl::beginTrackingWithTouch(const Touch& touch) {
    const int index = segmentAtPoint(touch.locationInView(this));
    if (index == kNoSegment) {
        return false;
    }
    // A momentary control sends ValueChanged on every touch, even on the same segment, because its
    // selection was cleared after the last one.
    if (m_momentary) {
        m_lit = index;
        m_selected = index;
        update();
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    } else if (index != m_selected) {
        m_selected = index;
        update();
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
    // Returning true keeps the touch tracked so that its end reaches endTrackingWithTouch.
    return true;
}

void SegmentedControl::endTrackingWithTouch(const Touch& touch) {
    Q_UNUSED(touch);
    cancelTracking();
}

void SegmentedControl::cancelTracking() {
    // A normal control keeps its new selection once the touch ends or is cancelled.
    if (m_momentary) {
        m_lit = kNoSegment;
        m_selected = kNoSegment;
        update();
    }
}

void SegmentedControl::drawSegment(QPainter& painter, int index, const QRectF& rect,
                                   bool lit) const {
    const Segment& segment = m_segments[index];
    const bool bar = m_style == SegmentedControlStyle::Bar;
    if (!segment.image.isNull()) {
        const QSizeF size = segment.image.deviceIndependentSize();
        // The image is drawn at its own size centred in the segment, not scaled to fit it.
        const QRectF at(rect.center() - QPointF(size.width(), size.height()) / 2, size);
        painter.drawImage(at, segment.image);
        return;
    }
    painter.setFont(titleFont(m_style));
    // Half the padding on each side is left free, and longer titles end in an ellipsis.
    const QString text =
        QFontMetricsF(painter.font())
            .elidedText(segment.title, Qt::ElideRight, rect.width() - kSegmentPadding);
    if (bar || lit) {
        // Light text gets a dark engraving above it.
        painter.setPen(QColor(0, 0, 0, 90));
        // The shadow copy is drawn one point higher before the white text goes on top of it.
        painter.drawText(rect.translated(0, -1), Qt::AlignCenter, text);
        painter.setPen(Qt::white);
    } else {
        painter.setPen(QColor(75, 80, 90));
    }
    painter.drawText(rect, Qt::AlignCenter, text);
}

void SegmentedControl::drawRect(QPainter& painter, const QRectF& rect) {
    const int count = numberOfSegments();
    if (count == 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool bar = m_style == SegmentedControlStyle::Bar;
    const qreal borderWidth = m_style == SegmentedControlStyle::Bordered ? 2 : 1;
    // Insetting by half the border width keeps the whole stroke inside the painted rectangle.
    const QRectF body =
        rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    const qreal radius = cornerRadius(m_style);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    const QColor tint = m_tint.isValid() ? m_tint : kDefaultTint;

    QLinearGradient normal(body.topLeft(), body.bottomLeft());
    QLinearGradient lit(body.topLeft(), body.bottomLeft());
    // Stops at 0.5 and 0.51 make a sharp step halfway down, splitting each gradient into an upper
    // and lower band.
    if (bar) {
        normal.setColorAt(0, tint.lighter(135));
        normal.setColorAt(0.5, tint.lighter(110));
        normal.setColorAt(0.51, tint);
        normal.setColorAt(1, tint.darker(105));
        lit.setColorAt(0, tint.darker(150));
        lit.setColorAt(1, tint.darker(120));
    } else {
        normal.setColorAt(0, Qt::white);
        normal.setColorAt(0.5, QColor(243, 243, 243));
        normal.setColorAt(0.51, QColor(232, 232, 232));
        normal.setColorAt(1, QColor(222, 222, 222));
        lit.setColorAt(0, QColor(35, 120, 225));
        lit.setColorAt(0.5, QColor(40, 110, 220));
        lit.setColorAt(0.51, QColor(20, 90, 205));
        lit.setColorAt(1, QColor(30, 105, 225));
    }
    // Clipping to the rounded shape rounds the outer corners of the lit fills on the first and
    // last segments.
    painter.setClipPath(shape);
    painter.fillRect(body, normal);
    for (int i = 0; i < count; ++i) {
        const bool on = i == m_selected || i == m_lit;
        const QRectF segment = rectForSegmentAtIndex(i);
        if (on) {
            painter.fillRect(segment, lit);
        }
        drawSegment(painter, i, segment, on);
    }
    // Clipping is turned off before the border is stroked so that its outer half is not cut away.
    painter.setClipping(false);

    const QColor line = bar ? tint.darker(170) : QColor(140, 140, 140);
    painter.setPen(QPen(line, 1));
    for (int i = 1; i < count; ++i) {
        // Rounding and adding half a point puts each 1-point divider on a pixel centre so that it
        // draws crisply.
        const qreal x = std::round(rectForSegmentAtIndex(i).left()) + 0.5;
        painter.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
    }
    painter.setPen(QPen(line, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

}  // namespace platform
