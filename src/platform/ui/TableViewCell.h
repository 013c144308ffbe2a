// TableViewCell: one row of a table, standing in for the phone framework's table cell.
//
// The cell lays out a content view (where rows put their own subviews), the text label, detail
// label and image view of its style (made on first use), its accessory (built in or a view of
// the owner's), and while editing the delete or insert circle, the reorder handle and the red
// Delete button. Selected or highlighted, it draws the blue or grey selection (or shows the
// selectedBackgroundView) and its labels turn white. In a grouped table it draws its part of the
// section's rounded white group; in a plain one the separator line below it.
//
// Touches on a cell (outside its controls) go on to the table, which highlights and selects.
// Not reproduced: indentation levels, editing accessories, the selection fade.
#pragma once

#include <QPointer>
#include <QString>

#include "platform/ui/TableCellControl.h"
#include "platform/ui/View.h"

namespace platform {

class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark
};
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewCell : public View {
    Q_OBJECT
public:
    static constexpr qreal kEditingIndent = 32;
    static constexpr qreal kGroupInset = 10;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           const QString& reuseIdentifier = {}, QObject* parent = nullptr);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    View* contentView() const { return m_contentView; }
    Label* textLabel();
    // Null in the Default style, which has no detail text.
    Label* detailTextLabel();
    ImageView* imageView();

    View* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View* view);
    // Null unless the owner set one; the blue and grey selections are drawn by the cell itself.
    View* selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(View* view);

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Shown instead of the built-in accessory when set.
    View* accessoryView() const { return m_accessoryView; }
    void setAccessoryView(View* view);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { setSelectedAnimated(selected, false); }
    void setSelectedAnimated(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
    void setHighlightedAnimated(bool highlighted, bool animated);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    void setEditingAnimated(bool editing, bool animated);

    // Decided by the table for the row the cell shows.
    TableViewCellEditingStyle editingStyle() const { return m_editingStyle; }
    bool showsReorderControl() const { return m_showsReorderControl; }
    bool showingDeleteConfirmation() const { return m_confirmation != nullptr; }

    // Called by dequeueReusableCellWithIdentifier before the cell is handed out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    friend class TableView;
    enum class GroupPosition { Plain, Single, Top, Middle, Bottom };

    // Set by the table.
    void setTable(TableView* table) { m_table = table; }
    void setPlacement(GroupPosition position, TableViewCellSeparatorStyle separator,
                      const QColor& separatorColor);
    void setEditingControls(TableViewCellEditingStyle style, bool showsReorder);
    void setDeleteConfirmation(bool shown, const QString& title);
    TableCellControl* reorderControl() const { return m_reorderControl; }

    // Adds a control of the cell's own; a tap on it goes to the table's `tapped` when given.
    TableCellControl* addControl(TableCellControl::Kind kind,
                                 void (TableView::*tapped)(TableViewCell*) = nullptr);
    void refreshHighlight();
    void refreshAccessory();
    void layoutLabels(const QRectF& area);
    QRectF groupRect() const;

    TableViewCellStyle m_style;
    QString m_reuseIdentifier;
    QPointer<TableView> m_table;
    View* m_contentView = nullptr;
    Label* m_textLabel = nullptr;
    Label* m_detailTextLabel = nullptr;
    ImageView* m_imageView = nullptr;
    QPointer<View> m_backgroundView;
    QPointer<View> m_selectedBackgroundView;
    QPointer<View> m_accessoryView;
    TableCellControl* m_builtInAccessory = nullptr;
    TableCellControl* m_editingControl = nullptr;
    TableCellControl* m_reorderControl = nullptr;
    TableCellControl* m_confirmation = nullptr;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    TableViewCellEditingStyle m_editingStyle = TableViewCellEditingStyle::None;
    bool m_showsReorderControl = false;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    GroupPosition m_position = GroupPosition::Plain;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    QColor m_separatorColor;
};

}  // namespace platform
