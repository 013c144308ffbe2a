/*
 * Finds where a label's and a text field's baselines fall within each view's own bounds, and moves
 * the field vertically so that the two meet. placeOnLabelBaseline converts both baselines into the
 * field's superview and shifts the field's frame by the difference. lineTop holds the vertical
 * alignment rule that fieldBaseline relies on.
 */
#include "platform/ui/BaselineLayout.h"

#include <QFontMetricsF>

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace platform {

void BaselineLayout::placeOnLabelBaseline(TextField* input, const Label* label) {
    // If either view is missing, the input stays where it is.
    if (!input || !label) {
        return;
    }
    // Both baselines in the coordinates the input's frame is given in.
    const View* frameSpace = input->superview();
    const qreal target =
        label->convertPointToView(QPointF(0, labelBaseline(*label)), frameSpace).y();
    const qreal current =
        input->convertPointToView(QPointF(0, fieldBaseline(*input)), frameSpace).y();
    // For example, a label baseline at 30 and a field baseline at 24 in the superview move the
    // field down 6.
    input->setFrame(input->frame().translated(0, target - current));
}

qreal BaselineLayout::lineTop(const QRectF& textArea, qreal lineHeight,
                              ContentVerticalAlignment alignment) {
    switch (alignment) {
        case ContentVerticalAlignment::Top:
            break;
        case ContentVerticalAlignment::Bottom:
            return textArea.bottom() - lineHeight;
        case ContentVerticalAlignment::Center:
        case ContentVerticalAlignment::Fill:
            return textArea.center().y() - lineHeight / 2;
    }
    // Top, and any value outside the enum, starts the line at the top of the text area.
    return textArea.top();
}

qreal BaselineLayout::labelBaseline(const Label& label) {
    // As the label lays its lines out: centred in its bounds, each a line spacing high.
    const QFont font = label.fontForDrawing();
    // Counts at least one line, so an empty label still reports where its first line would sit.
    const qreal lines = std::max<qsizetype>(1, label.visibleLines().size());
    const QRectF bounds = label.bounds();
    const qreal height = Font::lineHeight(font) * lines;
    return bounds.top() + (bounds.height() - height) / 2 + QFontMetricsF(font).ascent();
}

qreal BaselineLayout::fieldBaseline(const TextField& field) {
    const QFontMetricsF metrics(field.font());
    const QRectF area = field.textRectForBounds(field.bounds());
    return lineTop(area, metrics.height(), field.contentVerticalAlignment()) + metrics.ascent();
}

}  // namespace platform
