// TableView: a vertically scrolling list of rows in sections, standing in for the phone
// framework's table view (plain or grouped).
//
// The data source gives the counts and the cells; the delegate the heights, header and footer
// views, and hears about selection. The first layout loads the data (or reloadData does). Only
// the rows on screen hold cells: a cell that scrolls away goes into a pool by its reuse
// identifier, for dequeueReusableCellWithIdentifier to hand out again. Cells off screen stay
// hidden in the table (a touch that began on one keeps reaching the table); cells without an
// identifier are not reused but stay with the table until it goes, so rows that come and go
// should have an identifier.
//
// Touches: a tap highlights and selects a row (willSelect / didDeselect of the old row /
// didSelect); a drag scrolls. While editing, rows show delete or insert circles and, when the
// data source moves rows, reorder handles (rows move within their section); a circle's tap shows
// the Delete button, whose tap commits the deletion. Outside editing a sideways swipe on a
// deletable row shows the Delete button; the next touch elsewhere hides it.
//
// Row updates (insert, delete, reload, also batched between beginUpdates and endUpdates) apply
// at once without animation; when the data source's new counts disagree with them, the table
// logs it and reloads everything. Not reproduced: section updates, index titles, editing during
// selection, floating footers, automatic scrolling while reordering.
#pragma once

#include <QHash>
#include <QMap>
#include <QPointer>
#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableLayout.h"
#include "platform/ui/TableSectionViews.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {

class TableRowInteraction;
class TableRowUpdate;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableView : public ScrollView {
    Q_OBJECT
public:
    static constexpr qreal kDefaultRowHeight = 44;

    explicit TableView(const QRectF& frame = {}, TableViewStyle style = TableViewStyle::Plain,
                       QObject* parent = nullptr);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    // Both not retained (forgotten when they are QObjects and destroyed).
    TableViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return m_tableDelegate.get(); }
    void setDelegate(TableViewDelegate* delegate);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(qreal height);
    qreal sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(qreal height);
    View* tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(View* view);
    View* tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(View* view);
    View* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View* view);
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    void setEditingAnimated(bool editing, bool animated);

    // The queries below load the data first when it was not loaded yet.
    void reloadData();
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QList<TableViewCell*> visibleCells() const;
    // The cell showing that row, or nullptr when the row is off screen.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    void scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath,
                                                        TableViewScrollPosition position,
                                                        bool animated);

    // Programmatic selection tells the delegate nothing.
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPathAnimatedScrollPosition(const IndexPath& indexPath, bool animated,
                                                    TableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated);

    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& indexPaths,
                                                TableViewRowAnimation animation);
    void deleteRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& indexPaths,
                                                TableViewRowAnimation animation);
    void reloadRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& indexPaths,
                                                TableViewRowAnimation animation);

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void boundsDidChange() override;

private:
    friend class TableViewCell;
    friend class TableRowInteraction;
    // Loading fills caches only, so const queries may do it.
    void loadIfNeeded() const;
    void rebuildLayout();
    void buildLayout();
    void replaceTableHeaderOrFooter(QPointer<View>& slot, View* view);
    void layoutContents();
    void layoutCells();
    void placeSectionViews();
    TableViewCell* obtainCell(const IndexPath& indexPath);
    void configureCell(TableViewCell* cell, const IndexPath& indexPath);
    void recycle(TableViewCell* cell);
    void applyUpdates(const TableRowUpdate& update);
    void setSelectionTo(const std::optional<IndexPath>& indexPath);
    void userSelectRow(const IndexPath& indexPath);
    bool canSwipeToDelete(const IndexPath& indexPath);
    void showDeleteConfirmation(const IndexPath& indexPath);
    void hideDeleteConfirmation();
    // The row at `from` was dragged to `to`: the table follows and tells the data source.
    void commitMove(const IndexPath& from, const IndexPath& to);

    // Called by cells when their parts are tapped.
    void editingControlTapped(TableViewCell* cell);
    void deleteConfirmationTapped(TableViewCell* cell);
    void accessoryButtonTapped(TableViewCell* cell);

    TableViewStyle m_style;
    DelegatePointer<TableViewDataSource> m_dataSource;
    DelegatePointer<TableViewDelegate> m_tableDelegate;
    qreal m_rowHeight = kDefaultRowHeight;
    qreal m_sectionHeaderHeight;
    qreal m_sectionFooterHeight;
    QPointer<View> m_tableHeaderView;
    QPointer<View> m_tableFooterView;
    QPointer<View> m_backgroundView;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    QColor m_separatorColor;
    bool m_allowsSelection = true;
    bool m_editing = false;

    TableLayout m_layout;
    bool m_needsReload = true;
    bool m_layingOut = false;
    QList<TableLayout::Section> m_sections;  // what the data source and delegate answered
    QMap<IndexPath, QPointer<TableViewCell>> m_visibleCells;
    QHash<QString, QList<QPointer<TableViewCell>>> m_reusePool;
    TableSectionViews m_sectionViews;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_confirmationRow;

    int m_updateDepth = 0;
    QList<IndexPath> m_pendingDeletes;
    QList<IndexPath> m_pendingInserts;
    QList<IndexPath> m_pendingReloads;

    std::unique_ptr<TableRowInteraction> m_rows;
};

}  // namespace platform
