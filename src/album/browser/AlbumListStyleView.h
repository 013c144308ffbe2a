// AlbumListStyleView: the photo list, one photo a row (80 points), with the photo menu row (105
// points) under the row of the photo whose menu is open; the row above the menu shows the
// highlighted background. Tapping a row tells the delegate which photo. Main thread only.
#pragma once

#include "album/browser/AlbumView.h"

class AlbumListStyleView : public AlbumView {
    Q_OBJECT
public:
    explicit AlbumListStyleView(const QRectF& frame = {}, QObject* parent = nullptr);

    void selectRow(int row) override;
    void unselectRow(int row) override;

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

private:
    void setRowBackground(int row, const QImage& image);

    QImage m_rowBackground;
    QImage m_highlightedRowBackground;
    QImage m_iconFrame;
    QImage m_menuBackground;
};
