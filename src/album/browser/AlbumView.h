// AlbumView: the base of the photo browser's three layouts (grid, list, multi-select list). It
// holds a plain, transparent table without separators that fills the view, and the state of the
// photo menu row that the grid and the list insert directly under the row of the photo whose menu
// is open: selectedRow (the menu row's table row), selectedCow (the photo's column) and
// selectedImageIndex (the photo's index), each -1 while no menu is open. The browser opens and
// closes the menu; the layouts count, place and fill the rows.
//
// Icon bookkeeping: a row remembers the photos it shows (its tag is 1000 plus the index of its
// first photo); when it is filled for other photos, the ones it no longer shows give up their
// icon renditions, so only the icons of rows on screen stay in memory. A cell larger than the icon
// at the window's scale is drawn from a larger rendition that only the cell holds (cellPicture).
// Main thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>

#include <memory>

#include "album/browser/AlbumViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

class COImage;

class AlbumView : public platform::View,
                  public platform::TableViewDataSource,
                  public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowTagBase = 1000;

    explicit AlbumView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~AlbumView() override;

    platform::TableView* tableView() const { return m_tableView; }
    // Not retained.
    AlbumViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumViewDelegate* delegate) { m_delegate.reset(delegate); }

    int selectedRow() const { return m_selectedRow; }
    void setSelectedRow(int row) { m_selectedRow = row; }
    int selectedCow() const { return m_selectedCow; }
    void setSelectedCow(int column) { m_selectedCow = column; }
    int selectedImageIndex() const { return m_selectedImageIndex; }
    void setSelectedImageIndex(int index) { m_selectedImageIndex = index; }

    void reloadData();
    // Highlight, or plain background, of the photo row shown at that table row; the base and the
    // grid do nothing.
    virtual void selectRow(int row);
    virtual void unselectRow(int row);

    // The row model: photo rows, table rows (one more while a menu is open), and the photo row a
    // table row shows (-1 for the menu row).
    virtual int numberOfPhotoRows();
    int numberOfTableRows();
    int photoRowForTableRow(int tableRow) const;

protected:
    int imageCount();
    // The photo at the index (its icon loaded), or nullptr.
    std::shared_ptr<COImage> photoAt(int index);
    // The photo's picture for a cell of `points`, sharp at the scale of the window showing the
    // layout (the key window's before it is in one).
    QImage pictureForCell(const COImage& photo, const QSizeF& points) const;
    // Records what the row now shows and lets the photos it showed before, and no longer does,
    // give up their icons.
    void rowShowsPhotos(platform::TableViewCell* cell, int firstIndex,
                        const QList<std::shared_ptr<COImage>>& photos);

private:
    platform::TableView* m_tableView = nullptr;
    platform::DelegatePointer<AlbumViewDelegate> m_delegate;
    int m_selectedRow = -1;
    int m_selectedCow = -1;
    int m_selectedImageIndex = -1;
    QHash<const platform::TableViewCell*, QList<std::weak_ptr<COImage>>> m_shownPhotos;
};
