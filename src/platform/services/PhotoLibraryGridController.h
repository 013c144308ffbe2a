// PhotoLibraryGridController: the screen of the photo picker (ImagePickerController), the
// library's pictures as a grid of square thumbnails, four to a row of 79 points, under the
// title "Photos" and a Cancel button. Each appearance lists the folder anew (names only); a
// thumbnail is asked for only when its row is drawn and fills its slot when it arrives. Once the
// screen has disappeared, pending thumbnails are cancelled and late ones change nothing.
// Main thread only.
#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace platform {

class ImagePickerController;
class PhotoLibraryGridCell;

class PhotoLibraryGridController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kThumbnailSide = 75;
    static constexpr qreal kRowHeight = 79;

    // Made by the picker, which owns it.
    explicit PhotoLibraryGridController(ImagePickerController* picker);

    // The pictures listed at the last appearance, in grid order.
    QStringList picturePaths() const { return m_paths; }
    TableView* tableView() const { return m_table; }
    // "No Photos" (or "No Camera"), shown while there is nothing to pick.
    Label* emptyLabel() const { return m_emptyLabel; }
    // The cell showing that picture, or nullptr while its row is off screen.
    PhotoLibraryGridCell* cellForPath(const QString& path) const;
    // Lists the folder again and refills the grid.
    void reloadLibrary();

    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView,
                                                  const IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(TableView* tableView,
                                                          const IndexPath& indexPath) override;

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void fill(PhotoLibraryGridCell* cell, int row);
    void thumbnailLoaded(const QString& path);

    QPointer<ImagePickerController> m_picker;
    QStringList m_paths;
    QHash<QString, int> m_indexOf;
    QPointer<TableView> m_table;
    QPointer<Label> m_emptyLabel;
    bool m_shown = false;
};

}  // namespace platform
