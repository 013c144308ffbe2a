/*
 * Implements the cell: labels and the image view are made on first use inside the content view,
 * styled by the cell style, and built-in controls (accessory, editing circle, reorder handle,
 * Delete button) are added or discarded whenever the state behind them changes. Setters store
 * their state and then call refreshAccessory, refreshHighlight or setEditingControls, which bring
 * the subviews in line and request layout. layoutSubviews then places controls inward from both
 * edges, gives the content view the span left between them, and hands that span to layoutLabels.
 * drawRect paints the selection and either the plain separator or this row's part of a rounded
 * group. Taps on controls reach the table only while m_table is set.
 */
#include "platform/ui/TableViewCell.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableCellControl.h"
#include "platform/ui/TableView.h"

namespace platform {
namespace {

// Gap between the cell's parts and between the content edges and the first or last part.
constexpr qreal kMargin = 10;
constexpr qreal kGroupRadius = 9;
const QColor kGroupBorder(171, 171, 171);
const QColor kDetailBlue(56, 84, 135);
const QColor kValue2Blue(82, 102, 145);

// Labels start clear and turn white when highlighted, so a selected row's text reads on the blue
// or grey fill.
Label* makeLabel(const QFont& font, const QColor& color, TextAlignment alignment) {
    auto* label = new Label;
    label->setBackgroundColor(QColor());  // clear: the cell's background shows through
    label->setFont(font);
    label->setTextColor(color);
    label->setHighlightedTextColor(Qt::white);
    label->setTextAlignment(alignment);
    return label;
}

// Vertical gradient from the box's top to its bottom. Gray gets a grey ramp and any other style a
// blue one. Filling `shape` rather than the box keeps a grouped row's rounded corners.
void fillSelection(QPainter& painter, const QPainterPath& shape, const QRectF& box,
                   TableViewCellSelectionStyle style) {
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    if (style == TableViewCellSelectionStyle::Gray) {
        fill.setColorAt(0, QColor(190, 190, 190));
        fill.setColorAt(1, QColor(140, 140, 140));
    } else {
        fill.setColorAt(0, QColor(5, 140, 245));
        fill.setColorAt(1, QColor(1, 93, 230));
    }
    painter.fillPath(shape, fill);
}

// Parts may be dropped from inside their own tap action: let them finish first.
void discard(View* view) {
    // Hiding and detaching take effect at once, so layout and drawing stop seeing the part
    // straight away.
    view->setHidden(true);
    view->removeFromSuperview();
    view->deleteLater();
}

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier,
                             QObject* parent)
    : View(QRectF(0, 0, 320, 44), parent), m_style(style), m_reuseIdentifier(reuseIdentifier) {
    // Added before any control, so controls added later lie above the content view.
    m_contentView = new View(bounds(), this);
    addSubview(m_contentView);
    // A default only; setPlacement replaces it with the table's colour.
    m_separatorColor = QColor(224, 224, 224);
}

TableViewCell::~TableViewCell() = default;

Label* TableViewCell::textLabel() {
    if (!m_textLabel) {
        // Point sizes by style: Default 20, Subtitle 18, Value2 12, otherwise (Value1) 17. Value2
        // puts a right-aligned blue label in a narrow left column.
        const qreal size = m_style == TableViewCellStyle::Default    ? 20
                           : m_style == TableViewCellStyle::Subtitle ? 18
                           : m_style == TableViewCellStyle::Value2   ? 12
                                                                     : 17;
        const bool value2 = m_style == TableViewCellStyle::Value2;
        m_textLabel = makeLabel(Font::boldSystemFontOfSize(size), value2 ? kValue2Blue : Qt::black,
                                value2 ? TextAlignment::Right : TextAlignment::Left);
        m_contentView->addSubview(m_textLabel);
        // A label made while the cell is already selected starts out white.
        refreshHighlight();
        setNeedsLayout();
    }
    return m_textLabel;
}

Label* TableViewCell::detailTextLabel() {
    // The Default style never gets a detail label, so every call returns null. Value1 is blue and
    // right-aligned, Value2 bold and black, and the remaining style (Subtitle) grey at 14.
    if (!m_detailTextLabel && m_style != TableViewCellStyle::Default) {
        switch (m_style) {
            case TableViewCellStyle::Value1:
                m_detailTextLabel =
                    makeLabel(Font::systemFontOfSize(17), kDetailBlue, TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2:
                m_detailTextLabel =
                    makeLabel(Font::boldSystemFontOfSize(15), Qt::black, TextAlignment::Left);
                break;
            default:
                m_detailTextLabel = makeLabel(Font::systemFontOfSize(14), QColor(128, 128, 128),
                                              TextAlignment::Left);
                break;
        }
        m_contentView->addSubview(m_detailTextLabel);
        refreshHighlight();
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

ImageView* TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = new ImageView;
        // Index 0 puts the image beneath the labels and anything the row adds to the content view.
        m_contentView->insertSubviewAtIndex(m_imageView, 0);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setBackgroundView(View* view) {
    // Nothing is placed or repainted unless replaceKeptSubview reports a change.
    if (!replaceKeptSubview(m_backgroundView, view)) {
        return;
    }
    if (view) {
        // The background view goes below everything and covers the whole bounds. drawRect skips
        // the group's white fill while one is set, so a repaint is needed.
        insertSubviewAtIndex(view, 0);
        view->setFrame(bounds());
    }
    update();
}

void TableViewCell::setSelectedBackgroundView(View* view) {
    if (!replaceKeptSubview(m_selectedBackgroundView, view)) {
        return;
    }
    if (view) {
        // Sits above the background view but under the content view. refreshHighlight hides it
        // whenever the cell is not lit.
        insertSubviewBelowSubview(view, m_contentView);
        view->setFrame(bounds());
    }
    refreshHighlight();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    m_accessoryType = type;
    refreshAccessory();
}

void TableViewCell::setAccessoryView(View* view) {
    if (!replaceKeptSubview(m_accessoryView, view)) {
        return;
    }
    if (view) {
        // A custom accessory goes on top; refreshAccessory then drops any built-in one, because a
        // custom view wins.
        addSubview(view);
    }
    refreshAccessory();
}

TableCellControl* TableViewCell::addControl(TableCellControl::Kind kind,
                                            void (TableView::*tapped)(TableViewCell*)) {
    // The lambda checks m_table on each tap, so a cell not attached to a table, or whose table is
    // gone, ignores taps. Without `tapped` the control gets no target at all; the reorder handle,
    // checkmark and indicator are made this way.
    auto* control = new TableCellControl(kind, this);
    addSubview(control);
    if (tapped) {
        control->addTarget(
            this,
            [this, tapped] {
                if (m_table) {
                    (m_table.data()->*tapped)(this);
                }
            },
            ControlEvent::TouchUpInside);
    }
    return control;
}

void TableViewCell::refreshAccessory() {
    using Kind = TableCellControl::Kind;
    // A built-in control exists only with no custom view and a type other than None. Any type
    // other than Checkmark and DetailDisclosureButton maps to the disclosure indicator.
    const bool builtIn = !m_accessoryView && m_accessoryType != TableViewCellAccessoryType::None;
    const Kind kind = m_accessoryType == TableViewCellAccessoryType::Checkmark ? Kind::Checkmark
                      : m_accessoryType == TableViewCellAccessoryType::DetailDisclosureButton
                          ? Kind::DetailDisclosureButton
                          : Kind::DisclosureIndicator;
    // A control of the wrong kind is replaced. For example, switching Checkmark to
    // DisclosureIndicator discards the checkmark and adds an indicator. Only the detail disclosure
    // button forwards taps.
    if (m_builtInAccessory && (!builtIn || m_builtInAccessory->kind() != kind)) {
        discard(m_builtInAccessory);
        m_builtInAccessory = nullptr;
    }
    if (builtIn && !m_builtInAccessory) {
        m_builtInAccessory = addControl(kind, kind == Kind::DetailDisclosureButton
                                                  ? &TableView::accessoryButtonTapped
                                                  : nullptr);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    m_selectionStyle = style;
    refreshHighlight();
}

void TableViewCell::setSelectedAnimated(bool selected, bool) {
    // Returning early on an unchanged value skips a needless repaint. The animated flag is not
    // used.
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    refreshHighlight();
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool) {
    if (highlighted == m_highlighted) {
        return;
    }
    m_highlighted = highlighted;
    refreshHighlight();
}

void TableViewCell::refreshHighlight() {
    // SelectionStyle None keeps labels, image and selected background unlit even on a selected
    // row.
    const bool lit =
        (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    if (m_textLabel) {
        m_textLabel->setHighlighted(lit);
    }
    if (m_detailTextLabel) {
        m_detailTextLabel->setHighlighted(lit);
    }
    if (m_imageView) {
        m_imageView->setHighlighted(lit);
    }
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->setHidden(!lit);
    }
    update();
}

void TableViewCell::setEditingAnimated(bool editing, bool) {
    if (editing == m_editing) {
        return;
    }
    m_editing = editing;
    if (!editing) {
        // The Delete button is dropped before rebuilding the controls. The rebuild reuses the
        // stored style and flag, and since m_editing is now false it removes the circle and
        // handle.
        setDeleteConfirmation(false, {});
    }
    setEditingControls(m_editingStyle, m_showsReorderControl);
}

void TableViewCell::setEditingControls(TableViewCellEditingStyle style, bool showsReorder) {
    using Kind = TableCellControl::Kind;
    // Stored even when not editing, so the controls appear once editing turns on. For example,
    // switching Delete to Insert while editing discards the delete circle and adds an insert
    // circle.
    m_editingStyle = style;
    m_showsReorderControl = showsReorder;
    const bool circle = m_editing && style != TableViewCellEditingStyle::None;
    const Kind kind =
        style == TableViewCellEditingStyle::Insert ? Kind::InsertCircle : Kind::DeleteCircle;
    if (m_editingControl && (!circle || m_editingControl->kind() != kind)) {
        discard(m_editingControl);
        m_editingControl = nullptr;
    }
    if (circle && !m_editingControl) {
        m_editingControl = addControl(kind, &TableView::editingControlTapped);
    }
    const bool handle = m_editing && showsReorder;
    if (m_reorderControl && !handle) {
        discard(m_reorderControl);
        m_reorderControl = nullptr;
    }
    if (handle && !m_reorderControl) {
        // The handle has no tap target; only the table reads it, through reorderControl.
        m_reorderControl = addControl(Kind::ReorderHandle);
    }
    setNeedsLayout();
}

void TableViewCell::setDeleteConfirmation(bool shown, const QString& title) {
    if (m_editingControl) {
        // The editing circle's active look follows the confirmation in both directions.
        m_editingControl->setActive(shown);
    }
    if (!shown) {
        if (m_confirmation) {
            discard(m_confirmation);
            m_confirmation = nullptr;
        }
        setNeedsLayout();
        return;
    }
    // Showing again with another title reuses the button, then retitles and resizes it.
    if (!m_confirmation) {
        m_confirmation = addControl(TableCellControl::Kind::DeleteConfirmation,
                                    &TableView::deleteConfirmationTapped);
    }
    m_confirmation->setTitle(title);
    m_confirmation->sizeToFit();
    setNeedsLayout();
}

void TableViewCell::setPlacement(GroupPosition position, TableViewCellSeparatorStyle separator,
                                 const QColor& separatorColor) {
    m_position = position;
    m_separatorStyle = separator;
    m_separatorColor = separatorColor;
    setNeedsLayout();
    update();
}

void TableViewCell::prepareForReuse() {
    // Editing controls and accessory are left as they are; only transient touch state is cleared.
    setHighlighted(false);
    setSelected(false);
    setDeleteConfirmation(false, {});
}

QRectF TableViewCell::groupRect() const {
    const QRectF box = bounds();
    // Grouped rows are inset by kGroupInset on each side. Plain rows use the full bounds.
    return m_position == GroupPosition::Plain ? box : box.adjusted(kGroupInset, 0, -kGroupInset, 0);
}

void TableViewCell::layoutSubviews() {
    const QRectF box = bounds();
    const QRectF group = groupRect();
    const qreal height = box.height();
    // Plain rows, and grouped Top or Middle rows, give up one pixel at the bottom for the
    // separator. Bottom and Single rows end on the group's stroked border instead.
    const bool separator = m_separatorStyle != TableViewCellSeparatorStyle::None &&
                           m_position != GroupPosition::Bottom &&
                           m_position != GroupPosition::Single;
    qreal left = group.left();
    qreal right = group.right();
    // The view keeps its own size and is only moved, centred vertically in the cell.
    auto centreAt = [height](View* view, qreal x) {
        const QSizeF size = view->frame().size();
        view->setFrame(QRectF(x, (height - size.height()) / 2, size.width(), size.height()));
    };
    if (m_editingControl) {
        centreAt(m_editingControl, left);
        left += kEditingIndent;
    }
    if (m_reorderControl) {
        const QSizeF size = TableCellControl::sizeForKind(TableCellControl::Kind::ReorderHandle);
        // The handle sits flush right at full height. The Delete button and then the accessory
        // stack leftward from it, each after a kMargin gap.
        m_reorderControl->setFrame(QRectF(right - size.width(), 0, size.width(), height));
        right -= size.width();
    }
    if (m_confirmation) {
        const QSizeF size = m_confirmation->frame().size();
        centreAt(m_confirmation, right - kMargin - size.width());
        right -= kMargin + size.width();
    }
    // A custom accessory view wins over the built-in control.
    View* accessory = m_accessoryView ? m_accessoryView.data() : m_builtInAccessory;
    if (accessory) {
        // Accessories make way while editing or confirming.
        const bool shown = !m_editing && !m_confirmation;
        accessory->setHidden(!shown);
        if (shown) {
            const qreal width = accessory->frame().width();
            centreAt(accessory, right - kMargin - width);
            right -= kMargin + width;
        }
    }
    // Clamped at zero so a crowded cell never gets a negative width. For example, a 320-wide plain
    // row with a 20-wide accessory gives a content span from 0 to 290.
    m_contentView->setFrame(QRectF(left, 0, std::max<qreal>(0, right - left),
                                   std::max<qreal>(0, height - (separator ? 1 : 0))));
    if (m_backgroundView) {
        m_backgroundView->setFrame(box);
    }
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->setFrame(box);
    }
    layoutLabels(m_contentView->bounds());
}

void TableViewCell::layoutLabels(const QRectF& area) {
    qreal x = area.left() + kMargin;
    // The image keeps its own size, each side capped at the area height; aspect is not kept. For
    // example, 60×30 in a 43-high area becomes 43×30. An image view without an image collapses to
    // zero size.
    if (m_imageView && !m_imageView->image().isNull()) {
        QSizeF size = m_imageView->image().deviceIndependentSize();
        size = size.boundedTo(QSizeF(area.height(), area.height()));
        m_imageView->setFrame(QRectF(x, area.top() + (area.height() - size.height()) / 2,
                                     size.width(), size.height()));
        x += size.width() + kMargin;
    } else if (m_imageView) {
        m_imageView->setFrame(QRectF(x, area.top(), 0, 0));
    }
    const qreal width = std::max<qreal>(0, area.right() - kMargin - x);
    const qreal top = area.top();
    const qreal height = area.height();
    switch (m_style) {
        case TableViewCellStyle::Default:
            if (m_textLabel) {
                m_textLabel->setFrame(QRectF(x, top, width, height));
            }
            break;
        case TableViewCellStyle::Subtitle: {
            const qreal textHeight = m_textLabel ? Font::lineHeight(m_textLabel->font()) : 0;
            const qreal detailHeight =
                m_detailTextLabel ? Font::lineHeight(m_detailTextLabel->font()) : 0;
            // Both lines are stacked by font line height and centred as one block.
            const qreal y = top + (height - textHeight - detailHeight) / 2;
            if (m_textLabel) {
                m_textLabel->setFrame(QRectF(x, y, width, textHeight));
            }
            if (m_detailTextLabel) {
                m_detailTextLabel->setFrame(QRectF(x, y + textHeight, width, detailHeight));
            }
            break;
        }
        case TableViewCellStyle::Value1: {
            qreal textWidth = 0;
            if (m_textLabel) {
                // The text label takes its fitted width, capped at the space left. The detail
                // fills the rest after a margin, or starts at x when there is no text.
                textWidth =
                    std::min(width, m_textLabel->sizeThatFits(QSizeF(width, height)).width());
                m_textLabel->setFrame(QRectF(x, top, textWidth, height));
            }
            if (m_detailTextLabel) {
                const qreal detailX = x + textWidth + (textWidth > 0 ? kMargin : 0);
                m_detailTextLabel->setFrame(
                    QRectF(detailX, top, std::max<qreal>(0, x + width - detailX), height));
            }
            break;
        }
        case TableViewCellStyle::Value2: {
            // A fixed 67-wide column for the text label, then a 6 gap, then the detail.
            constexpr qreal kColumn = 67;
            constexpr qreal kGap = 6;
            if (m_textLabel) {
                m_textLabel->setFrame(QRectF(x, top, std::min(kColumn, width), height));
            }
            if (m_detailTextLabel) {
                m_detailTextLabel->setFrame(QRectF(
                    x + kColumn + kGap, top, std::max<qreal>(0, width - kColumn - kGap), height));
            }
            break;
        }
    }
}

void TableViewCell::drawRect(QPainter& painter, const QRectF&) {
    const QRectF box = bounds();
    // Without a selectedBackgroundView the cell paints the selection itself; with one, that view
    // shows instead.
    const bool lit = (m_selected || m_highlighted) &&
                     m_selectionStyle != TableViewCellSelectionStyle::None &&
                     !m_selectedBackgroundView;
    painter.save();
    if (m_position == GroupPosition::Plain) {
        if (lit) {
            QPainterPath shape;
            shape.addRect(box);
            fillSelection(painter, shape, box, m_selectionStyle);
        }
        if (m_separatorStyle != TableViewCellSeparatorStyle::None) {
            painter.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1),
                             m_separatorColor);
        }
        painter.restore();
        return;
    }
    // This row's share of a rounded group: only the group's outer corners are round.
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset puts the 1-pixel antialiased stroke on pixel centres.
    const QRectF group = groupRect().adjusted(0.5, 0.5, -0.5, -0.5);
    const bool roundTop = m_position == GroupPosition::Top || m_position == GroupPosition::Single;
    const bool roundBottom =
        m_position == GroupPosition::Bottom || m_position == GroupPosition::Single;
    const qreal r = kGroupRadius;
    // Clockwise from the top; a row below another leaves its top edge to that row's bottom.
    QPainterPath shape;
    if (roundTop) {
        shape.moveTo(group.left(), group.top() + r);
        // Qt arc angles run counterclockwise from three o'clock, so a -90 sweep turns clockwise.
        // This one goes from the left edge to the top.
        shape.arcTo(QRectF(group.left(), group.top(), 2 * r, 2 * r), 180, -90);
        shape.lineTo(group.right() - r, group.top());
        shape.arcTo(QRectF(group.right() - 2 * r, group.top(), 2 * r, 2 * r), 90, -90);
    } else {
        shape.moveTo(group.right(), group.top());
    }
    if (roundBottom) {
        shape.lineTo(group.right(), group.bottom() - r);
        shape.arcTo(QRectF(group.right() - 2 * r, group.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        shape.lineTo(group.left() + r, group.bottom());
        shape.arcTo(QRectF(group.left(), group.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    } else {
        shape.lineTo(group.right(), group.bottom());
        shape.lineTo(group.left(), group.bottom());
    }
    // The path stays open, so a row without a round top strokes no top edge. fillPath closes it
    // implicitly, so the fill still covers the whole rect.
    shape.lineTo(group.left(), group.top() + (roundTop ? r : 0));
    // White is skipped when a background view is set, so that view shows through. The selection
    // gradient is clipped to the same shape.
    if (!m_backgroundView) {
        painter.fillPath(shape, Qt::white);
    }
    if (lit) {
        fillSelection(painter, shape, group, m_selectionStyle);
    }
    const QColor border =
        m_separatorStyle == TableViewCellSeparatorStyle::None ? kGroupBorder : m_separatorColor;
    painter.strokePath(shape, QPen(border, 1));
    painter.restore();
}

}  // namespace platform
