/*
 * Sizes and draws one button of a navigation bar or toolbar, either for a BarButtonItem or as a
 * back button showing a plain title. The item constructor routes TouchUpInside to the item's
 * sendAction, copies the item's enabled flag and sets the frame to the fitted size at the origin.
 * sizeThatFits and drawRect pick content in the same order: title, then image, then system icon.
 * drawRect first draws a bordered shape or, for plain buttons, a glow while pressed, and then the
 * content.
 */
#include "platform/ui/BarButtonView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"

namespace platform {
namespace {

constexpr qreal kTitlePadding = 10;  // on each side of a bordered button's title
constexpr qreal kIconPadding = 8;
constexpr qreal kMinimumBorderedWidth = 40;
constexpr qreal kBackArrowWidth = 12;
constexpr qreal kBackMinimumWidth = 50;

// The width of the title in the bold bar-button font, rounded up to whole points.
qreal titleWidth(const QString& title) {
    return std::ceil(QFontMetricsF(Font::boldSystemFontOfSize(BarDrawing::kButtonFontSize))
                         .horizontalAdvance(title));
}

// True for a system item that has no title and is not one of the two spaces.
bool hasIcon(const BarButtonItem* item) {
    return item && item->systemItem() && item->title().isEmpty() && !item->isFlexibleSpace() &&
           !item->isFixedSpace();
}

// The item's image used as a mask: the bars show pictures as white glyphs.
QImage whiteGlyph(const QImage& image, bool enabled) {
    QImage glyph = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&glyph);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(glyph.rect(), enabled ? QColor(Qt::white) : QColor(255, 255, 255, 110));
    return glyph;
}

}  // namespace

BarButtonView::BarButtonView(BarButtonItem* item, Placement placement, QObject* parent)
    : Control(QRectF(), parent), m_item(item), m_placement(placement) {
    // A null item counts as enabled.
    setEnabled(!item || item->isEnabled());
    addTarget(
        nullptr,
        [this] {
            if (m_item) {
                m_item->sendAction();
            }
        },
        ControlEvent::TouchUpInside);
    setFrame(QRectF(QPointF(0, 0), sizeThatFits({})));
}

BarButtonView::BarButtonView(const QString& title, QObject* parent)
    : Control(QRectF(), parent), m_backTitle(title), m_back(true) {
    setFrame(QRectF(QPointF(0, 0), sizeThatFits({})));
}

BarButtonView* BarButtonView::makeBackButton(const QString& title, QObject* parent) {
    return new BarButtonView(title, parent);
}

void BarButtonView::setBarAppearance(BarStyle style, const QColor& tint) {
    m_barStyle = style;
    m_tint = tint;
    update();
}

// Back buttons and navigation bar buttons are always bordered; toolbar buttons are bordered unless
// the item's style is Plain, and never when there is no item.
bool BarButtonView::isBordered() const {
    if (m_back || m_placement == Placement::NavigationBar) {
        return true;
    }
    return m_item && m_item->style() != BarButtonItem::Style::Plain;
}

QString BarButtonView::displayedText() const {
    return m_back ? m_backTitle : (m_item ? m_item->title() : QString());
}

QSizeF BarButtonView::sizeThatFits(const QSizeF&) const {
    const qreal height = BarDrawing::kButtonHeight;
    if (m_back) {
        // The title plus the arrow plus 8 on each side, and at least 50: a 40-point title gives 40
        // + 12 + 16 = 68.
        return {std::max(kBackMinimumWidth, titleWidth(m_backTitle) + kBackArrowWidth + 2 * 8),
                height};
    }
    if (!m_item) {
        return {kMinimumBorderedWidth, height};
    }
    // A 14-point title gives 14 + 2 × 10 = 34, raised to 40 when bordered. An image or icon uses 8
    // of padding on each side. A positive item width overrides all of this, including the minimum.
    qreal content = 0;
    qreal padding = kTitlePadding;
    if (!m_item->title().isEmpty()) {
        content = titleWidth(m_item->title());
    } else if (!m_item->image().isNull()) {
        content = m_item->image().deviceIndependentSize().width();
        padding = kIconPadding;
    } else if (hasIcon(m_item)) {
        content = BarDrawing::kIconSize;
        padding = kIconPadding;
    }
    qreal width = content + 2 * padding;
    if (isBordered()) {
        width = std::max(width, kMinimumBorderedWidth);
    }
    if (m_item->width() > 0) {
        width = m_item->width();
    }
    return {width, height};
}

void BarButtonView::drawRect(QPainter& painter, const QRectF& rect) {
    const QRectF r = rect;
    const bool enabled = isEnabled();
    if (isBordered()) {
        // Only the Done style uses the done colour; a back button, having no item, never does.
        const bool done = m_item && m_item->style() == BarButtonItem::Style::Done;
        BarDrawing::drawButtonShape(painter, r, BarDrawing::buttonColor(m_barStyle, m_tint, done),
                                    isHighlighted(), m_back);
    } else if (isHighlighted()) {
        // Plain toolbar items glow while pressed.
        painter.save();
        // A white glow of radius 0.7 × height, fading to transparent at its edge.
        QRadialGradient glow(r.center(), r.height() * 0.7);
        glow.setColorAt(0, QColor(255, 255, 255, 150));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(r.center(), r.height() * 0.7, r.height() * 0.7);
        painter.restore();
    }

    if (m_back) {
        // The title sits to the right of the arrow area, with 4 points kept free on the right.
        BarDrawing::drawButtonTitle(painter, r.adjusted(kBackArrowWidth, 0, -4, 0), m_backTitle,
                                    enabled);
        return;
    }
    if (!m_item) {
        return;
    }
    // The title gets 4 points of inset on each side; images and icons are centred on the whole
    // rect instead.
    const QRectF inner = r.adjusted(4, 0, -4, 0);
    if (!m_item->title().isEmpty()) {
        BarDrawing::drawButtonTitle(painter, inner, m_item->title(), enabled);
    } else if (!m_item->image().isNull()) {
        const QSizeF size = m_item->image().deviceIndependentSize();
        const QRectF target(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter.drawImage(target, whiteGlyph(m_item->image(), enabled));
    } else if (hasIcon(m_item)) {
        const qreal s = BarDrawing::kIconSize;
        const QRectF box(r.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
        const QColor color = enabled ? QColor(Qt::white) : QColor(255, 255, 255, 110);
        // The icon is drawn twice: a dark copy 1 point higher as a shadow, then the white or
        // dimmed copy over it.
        BarDrawing::drawSystemIcon(painter, *m_item->systemItem(), box.translated(0, -1),
                                   QColor(0, 0, 0, 90));
        BarDrawing::drawSystemIcon(painter, *m_item->systemItem(), box, color);
    }
}

}  // namespace platform
