// CrossTableView: a flat list of N cells (indexes 0 to N - 1) shown as a vertically scrolling grid
// of rows with C cells each, with one selected cell and a reuse pool of its own.
//
// It is a plain table acting as its own table data source and delegate: each table row is a
// CrossTableViewRowCell holding that row's CrossTableViewCells side by side. Owners talk to it only
// through CrossTableViewDataSource and CrossTableViewDelegate, in cell indexes. A row that is built
// again hands its cells back to the pool by identifier, so scrolling makes no new cells; the
// selection survives scrolling and ends with reloadData or deselectCellAtIndex. Cells the grid
// gets without a QObject parent belong to the grid; pooled ones it owns go when the pool is
// emptied (reloadData, memory warnings). Main thread only.
#pragma once

#include "platform/core/Application.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/CrossTableViewCell.h"
#include "shell/widgets/CrossTableViewDataSource.h"
#include "shell/widgets/CrossTableViewDelegate.h"

class CrossTableViewRowCell;

class CrossTableView : public platform::TableView,
                       private platform::TableViewDataSource,
                       private platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr quint32 kNoSelection = 0xFFFFFFFF;
    static constexpr const char* kRowCellIdentifier = "__CT_ROW_CELL";
    // When memory runs low the grid lets its pooled cells go.
    static constexpr const char* kMemoryWarningNotification =
        platform::ApplicationDidReceiveMemoryWarningNotification;

    using Pool = QHash<QString, QList<QPointer<CrossTableViewCell>>>;

    explicit CrossTableView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~CrossTableView() override;

    // Both not retained.
    CrossTableViewDataSource* theDataSource() const { return m_dataSource.get(); }
    void setTheDataSource(CrossTableViewDataSource* dataSource) { m_dataSource.reset(dataSource); }
    CrossTableViewDelegate* theDelegate() const { return m_delegate.get(); }
    void setTheDelegate(CrossTableViewDelegate* delegate) { m_delegate.reset(delegate); }

    const Pool& queuePool() const { return m_queuePool; }
    // Reads or sets the index without touching any cell; kNoSelection means none.
    quint32 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(quint32 index) { m_selectedIndex = index; }

    // Empties the pool, clears the selection and builds every row again.
    void reloadData();
    // The most recently pooled cell of that identifier, taken out of the pool; nullptr when the
    // identifier is empty or none is pooled.
    CrossTableViewCell* dequeueReusableCrossCellWithIdentifier(const QString& identifier);
    // The cell at that index while its row is on screen, else nullptr.
    CrossTableViewCell* cellForRowAtIndex(quint32 index) const;
    void scrollToRowAtIndexAtScrollPositionAnimated(quint32 index,
                                                    platform::TableViewScrollPosition position,
                                                    bool animated);
    // Unselects the cell and clears the selection when `index` is the selected one.
    void deselectCellAtIndex(quint32 index);

private:
    // The owner's column count; 0 (the owner's mistake) shows no rows.
    quint32 columns() const;
    qreal heightOfRow(int row);
    CrossTableViewRowCell* reusedRowCell();
    void pool(CrossTableViewCell* cell);
    void emptyPool();

    // platform::TableViewDataSource
    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    // platform::TableViewDelegate
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

    platform::DelegatePointer<CrossTableViewDataSource> m_dataSource;
    platform::DelegatePointer<CrossTableViewDelegate> m_delegate;
    Pool m_queuePool;
    quint32 m_selectedIndex = kNoSelection;
};
