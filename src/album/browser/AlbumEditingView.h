// AlbumEditingView: the multi-select list, one photo a row (80 points) with a check button, and
// no menu row. A row is ticked when the browser's choice holds its photo's identifier (the choice
// is kept by identifier, so a reload that reorders the photos keeps the ticks on the same photos).
// Main thread only.
#pragma once

#include <QSet>

#include <memory>

#include "album/browser/AlbumView.h"

class AlbumEditingView : public AlbumView {
    Q_OBJECT
public:
    // Identifiers (pID) of the chosen photos.
    using PhotoChoice = QSet<qint32>;

    explicit AlbumEditingView(const QRectF& frame = {}, QObject* parent = nullptr);

    // The browser's choice, shared with it.
    std::shared_ptr<const PhotoChoice> editPhotoList() const { return m_editPhotoList; }
    void setEditPhotoList(std::shared_ptr<const PhotoChoice> list) {
        m_editPhotoList = std::move(list);
    }

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<platform::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<const PhotoChoice> m_editPhotoList;
    QImage m_rowBackground;
    QImage m_iconFrame;
};
