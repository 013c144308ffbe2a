/*
 * Draws and measures the label's text: each setter stores a value and asks for a repaint.
 * layoutText turns bounds, font and line settings into the lines and their rectangle, which
 * drawRect, visibleLines and textRect all share. fontForDrawing picks the shrunk font for one-line
 * labels first, so layout and drawing use the same size, while sizeThatFits measures with the
 * unshrunk font.
 */
#include "platform/ui/Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// A label never shrinks its font below this, even with a minimum size of zero.
constexpr qreal kSmallestFontSize = 4;

}  // namespace

Label::Label(const QRectF& frame, QObject* parent)
    : View(frame, parent), m_font(Font::systemFontOfSize(17)) {
    // Starts with the 17-point system font, an opaque white background and no touches.
    setBackgroundColor(Qt::white);
    setUserInteractionEnabled(false);
}

void Label::changed() {
    update();
}

void Label::setText(const QString& text) {
    // Setting the same text again asks for no repaint.
    if (text != m_text) {
        m_text = text;
        changed();
    }
}

void Label::setFont(const QFont& font) {
    m_font = font;
    changed();
    // Emitted on every call, even with an equal font.
    emit fontChanged();
}

void Label::setTextColor(const QColor& color) {
    m_textColor = color;
    changed();
}

void Label::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines) {
    // A negative count is stored as 0.
    m_numberOfLines = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    m_lineBreakMode = mode;
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    m_adjustsFontSize = adjusts;
    changed();
}

void Label::setMinimumFontSize(qreal size) {
    m_minimumFontSize = std::max<qreal>(0, size);
    changed();
}

void Label::setShadowColor(const QColor& color) {
    m_shadowColor = color;
    changed();
}

void Label::setShadowOffset(const QPointF& offset) {
    m_shadowOffset = offset;
    changed();
}

void Label::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    changed();
}

void Label::setHighlightedTextColor(const QColor& color) {
    m_highlightedTextColor = color;
    changed();
}

QFont Label::fontForDrawing() const {
    // Only a non-empty one-line label with shrinking on changes size; any other returns the font
    // as set.
    if (!m_adjustsFontSize || m_numberOfLines != 1 || m_text.isEmpty()) {
        return m_font;
    }
    const qreal width = bounds().width();
    const qreal floor = std::max(m_minimumFontSize, kSmallestFontSize);
    QFont font = m_font;
    // Each turn tests the font from the previous step and builds one a point smaller, never below
    // the floor. Example: 17 points with a minimum of 12 tests 17 down to 13; the last turn builds
    // 12, which is returned untested, leaving any cut to the wrapping. A font already at or below
    // the floor is returned as set.
    for (qreal size = Font::pointSize(m_font); size > floor; size -= 1) {
        if (QFontMetricsF(font).horizontalAdvance(m_text) <= width) {
            return font;
        }
        font = Font::fontWithSize(m_font, std::max(floor, size - 1));
    }
    return font;
}

Label::TextLayout Label::layoutText() const {
    TextLayout layout;
    layout.font = fontForDrawing();
    const QRectF b = bounds();
    const qreal line = Font::lineHeight(layout.font);
    if (!m_text.isEmpty()) {
        // Only whole lines that fit the height are drawn, but always at least one.
        int maxLines = line > 0 ? std::max(1, int(std::floor(b.height() / line))) : 1;
        // Example: bounds 50 high with 20-point lines allow 2 lines; numberOfLines 1 lowers that
        // to 1, while 0 keeps 2.
        if (m_numberOfLines > 0) {
            maxLines = std::min(maxLines, m_numberOfLines);
        }
        layout.lines = Font::wrapText(m_text, layout.font, b.width(), maxLines, m_lineBreakMode);
    }
    // Empty text gives no lines and a zero-height rect at the vertical centre; a line taller than
    // the bounds gives a negative offset, centring it over them.
    const qreal height = line * layout.lines.size();
    layout.rect = QRectF(b.left(), b.top() + (b.height() - height) / 2, b.width(), height);
    return layout;
}

QStringList Label::visibleLines() const {
    return layoutText().lines;
}

QRectF Label::textRect() const {
    return layoutText().rect;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const {
    if (m_text.isEmpty()) {
        return QSizeF(0, 0);
    }
    const qreal line = Font::lineHeight(m_font);
    // The width offered limits wrapping only for labels of several lines.
    const qreal width = m_numberOfLines == 1 || size.width() <= 0
                            ? std::numeric_limits<qreal>::max() / 4
                            : size.width();
    const QStringList lines =
        Font::wrapText(m_text, m_font, width, m_numberOfLines, m_lineBreakMode);
    // The widest line and the whole line count give the size, rounded up to whole points.
    const QFontMetricsF metrics(m_font);
    qreal widest = 0;
    for (const QString& l : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(l));
    }
    return QSizeF(std::ceil(widest), std::ceil(line * lines.size()));
}

void Label::drawRect(QPainter& painter, const QRectF& rect) {
    const TextLayout layout = layoutText();
    const QStringList& lines = layout.lines;
    if (lines.isEmpty()) {
        return;
    }
    const QFontMetricsF metrics(layout.font);
    const qreal line = metrics.lineSpacing();
    const QRectF& area = layout.rect;
    // The highlighted colour applies only while highlighted and valid; otherwise the plain text
    // colour is used.
    const QColor color =
        m_highlighted && m_highlightedTextColor.isValid() ? m_highlightedTextColor : m_textColor;
    // save and restore keep this font, pen and clip from reaching later drawing.
    painter.save();
    painter.setFont(layout.font);
    // Clip mode cuts text at the bounds; truncated or wrapped lines fit them anyway.
    painter.setClipRect(rect, Qt::IntersectClip);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal width = metrics.horizontalAdvance(lines[i]);
        qreal x = area.left();
        // Left alignment keeps x at the area's left; a line wider than the area moves left of it
        // when centred or right-aligned.
        if (m_alignment == TextAlignment::Center) {
            x += (area.width() - width) / 2;
        } else if (m_alignment == TextAlignment::Right) {
            x += area.width() - width;
        }
        const QPointF baseline(x, area.top() + i * line + metrics.ascent());
        // The shadow goes first so the text covers it, and only for a valid, not fully transparent
        // colour.
        if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0) {
            painter.setPen(m_shadowColor);
            painter.drawText(baseline + m_shadowOffset, lines[i]);
        }
        painter.setPen(color);
        painter.drawText(baseline, lines[i]);
    }
    painter.restore();
}

}  // namespace platform
