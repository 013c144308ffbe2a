/*
 * Draws a section title as a header or footer view, choosing font, inset, colours and vertical
 * placement from the Kind given at construction. Plain kinds get a translucent bar behind the
 * text; grouped kinds draw straight onto the table's background. The static groupedFooterHeight
 * measures a wrapped footer with the same font and inset drawRect uses, so a table can size the
 * view before it is drawn.
 */
#include "platform/ui/TableSectionTitleView.h"

#include <QPainter>

#include "platform/ui/Font.h"

namespace platform {
namespace {

constexpr qreal kPlainInset = 12;
constexpr qreal kGroupedInset = 19;
const QColor kGroupedTitleColor(76, 86, 108);

QFont fontFor(TableSectionTitleView::Kind kind) {
    using Kind = TableSectionTitleView::Kind;
    switch (kind) {
        case Kind::PlainHeader:
        case Kind::PlainFooter:
            return Font::boldSystemFontOfSize(18);
        case Kind::GroupedHeader:
            return Font::boldSystemFontOfSize(17);
        case Kind::GroupedFooter:
            return Font::systemFontOfSize(15);
    }
    // Reached only for a value outside the four enumerators; it falls back to the footer font.
    return Font::systemFontOfSize(15);
}

}  // namespace

TableSectionTitleView::TableSectionTitleView(Kind kind, const QString& title, QObject* parent)
    : View(QRectF(0, 0, 320, 22), parent), m_kind(kind), m_title(title) {
    if (kind == Kind::PlainHeader || kind == Kind::PlainFooter) {
        setBackgroundColor(QColor(152, 166, 178, 235));
    }
}

qreal TableSectionTitleView::groupedFooterHeight(const QString& title, qreal tableWidth) {
    const QSizeF text = Font::sizeWithFontConstrainedToSizeLineBreakMode(
        title, fontFor(Kind::GroupedFooter), QSizeF(tableWidth - 2 * kGroupedInset, 1e6),
        LineBreakMode::WordWrap);
    // Adds 16 to the wrapped text's height, and drawRect starts the text 6 below the top. For a
    // 320-wide table the text may be 320 − 2 × 19 = 282 wide.
    return text.height() + 16;
}

void TableSectionTitleView::drawRect(QPainter& painter, const QRectF&) {
    const QRectF box = bounds();
    const QFont font = fontFor(m_kind);
    const bool plain = m_kind == Kind::PlainHeader || m_kind == Kind::PlainFooter;
    const qreal inset = plain ? kPlainInset : kGroupedInset;
    const QRectF text = box.adjusted(inset, 0, -inset, 0);
    // Grouped footers pass 0 as the line limit and the other kinds pass 1; overflowing text is
    // truncated at the tail.
    const QStringList lines =
        Font::wrapText(m_title, font, text.width(), m_kind == Kind::GroupedFooter ? 0 : 1,
                       LineBreakMode::TailTruncation);
    const qreal lineHeight = Font::lineHeight(font);
    // Headers sit on the bottom of their area (close to their rows), footers on the top.
    qreal y = m_kind == Kind::GroupedHeader   ? box.bottom() - lineHeight * lines.size() - 6
              : m_kind == Kind::GroupedFooter ? box.top() + 6
                                              : box.center().y() - lineHeight * lines.size() / 2;
    painter.save();
    painter.setFont(font);
    const Qt::Alignment align = m_kind == Kind::GroupedFooter ? Qt::AlignHCenter : Qt::AlignLeft;
    for (const QString& line : lines) {
        const QRectF lineRect(text.left(), y, text.width(), lineHeight);
        // An embossed look: a one-point shadow below the lettering.
        painter.setPen(plain ? QColor(80, 90, 100) : QColor(Qt::white));
        // The shadow is drawn first and one point lower, so the lettering drawn next covers all of
        // it but its lower edge.
        painter.drawText(lineRect.translated(0, 1), align | Qt::AlignVCenter, line);
        painter.setPen(plain ? QColor(Qt::white) : kGroupedTitleColor);
        painter.drawText(lineRect, align | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    painter.restore();
}

}  // namespace platform
