/*
 * Drives the picker's grid. reloadLibrary lists the pictures and builds a path-to-index map on
 * each appearance. The table then asks for the row count and for cells, and fill turns each slot's
 * path into that slot's state from the loader, asking for thumbnails only as rows are drawn. When
 * the loader reports a thumbnail, thumbnailLoaded refills just that picture's row if it is on
 * screen. m_shown keeps late results from changing the grid after the screen is gone. loadView
 * must create the table and label before viewDidLoad wires them.
 */
#include "platform/services/PhotoLibraryGridController.h"

#include <QImage>

#include "platform/core/Log.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/PhotoLibraryGridCell.h"
#include "platform/services/PhotoThumbnailLoader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace platform {
namespace {

const QColor kBackground(0xf4, 0xf4, 0xf6);
const QColor kEmptyTextColor(0x80, 0x80, 0x88);
constexpr QRectF kEmptyLabelFrame(20, 150, 280, 40);

}  // namespace

PhotoLibraryGridController::PhotoLibraryGridController(ImagePickerController* picker)
    : ViewController(nullptr), m_picker(picker) {
    setTitle(QStringLiteral("Photos"));
}

void PhotoLibraryGridController::loadView() {
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(kBackground);

    m_table = new TableView(root->bounds());
    m_table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_table->setBackgroundColor(kBackground);
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // Selection is off because picking goes through the cells' buttons, not row selection.
    m_table->setAllowsSelection(false);
    m_table->setRowHeight(kRowHeight);
    root->addSubview(m_table);

    m_emptyLabel = new Label(kEmptyLabelFrame);
    m_emptyLabel->setFont(Font::boldSystemFontOfSize(17));
    m_emptyLabel->setTextColor(kEmptyTextColor);
    m_emptyLabel->setTextAlignment(TextAlignment::Center);
    m_emptyLabel->setBackgroundColor(Qt::transparent);
    m_emptyLabel->setHidden(true);
    root->addSubview(m_emptyLabel);
}

void PhotoLibraryGridController::viewDidLoad() {
    auto* cancel = new BarButtonItem(BarButtonItem::SystemItem::Cancel, this);
    // m_picker is a guarded pointer, so Cancel does nothing once the picker is deleted.
    cancel->setTargetAction(this, [this] {
        if (m_picker) {
            m_picker->cancel();
        }
    });
    navigationItem()->setRightBarButtonItem(cancel);
    // This relies on loadView having created m_table before viewDidLoad runs.
    m_table->setDataSource(this);
    m_table->setDelegate(this);
}

void PhotoLibraryGridController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // m_shown is set before the reload, so thumbnails that arrive for the new listing are
    // accepted.
    m_shown = true;
    reloadLibrary();
}

void PhotoLibraryGridController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    m_shown = false;
    if (m_picker) {
        // Pending requests are dropped, but the loader keeps its cache, so a later appearance
        // shows already-made thumbnails at once.
        m_picker->thumbnailLoader()->cancelAll();
    }
}

void PhotoLibraryGridController::reloadLibrary() {
    // Touching view() forces loadView, so m_table and m_emptyLabel exist even if this runs before
    // the screen has loaded.
    view();
    const bool library =
        m_picker && m_picker->sourceType() == ImagePickerController::SourceType::PhotoLibrary;
    // With any other source type the list is empty and the label reads "No Camera".
    m_paths = library ? PhotoLibrary::picturePaths(PhotoLibrary::libraryPath()) : QStringList();
    m_indexOf.clear();
    m_indexOf.reserve(m_paths.size());
    for (int i = 0; i < m_paths.size(); ++i) {
        // A repeated path would map to its last index.
        m_indexOf.insert(m_paths[i], i);
    }
    if (m_picker) {
        // UniqueConnection keeps repeated reloads from connecting the signal more than once.
        connect(m_picker->thumbnailLoader(), &PhotoThumbnailLoader::thumbnailLoaded, this,
                &PhotoLibraryGridController::thumbnailLoaded, Qt::UniqueConnection);
    }
    m_emptyLabel->setText(library ? QStringLiteral("No Photos") : QStringLiteral("No Camera"));
    m_emptyLabel->setHidden(!m_paths.isEmpty());
    m_table->reloadData();
}

PhotoLibraryGridCell* PhotoLibraryGridController::cellForPath(const QString& path) const {
    const auto found = m_indexOf.constFind(path);
    if (found == m_indexOf.constEnd() || !m_table) {
        return nullptr;
    }
    // A picture's row is its index divided by four, so index 9 is in row 2.
    return qobject_cast<PhotoLibraryGridCell*>(m_table->cellForRowAtIndexPath(
        IndexPath::indexPathForRowInSection(*found / PhotoLibraryGridCell::kSlots, 0)));
}

int PhotoLibraryGridController::tableViewNumberOfRowsInSection(TableView*, int) {
    const int perRow = PhotoLibraryGridCell::kSlots;
    // Rounds up: 9 pictures give (9 + 3) / 4 = 3 rows, the last with one slot filled.
    return int((m_paths.size() + perRow - 1) / perRow);
}

std::optional<qreal> PhotoLibraryGridController::tableViewHeightForRowAtIndexPath(
    TableView*, const IndexPath&) {
    return kRowHeight;
}

TableViewCell* PhotoLibraryGridController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<PhotoLibraryGridCell*>(
        tableView->dequeueReusableCellWithIdentifier(PhotoLibraryGridCell::kReuseIdentifier));
    if (!cell) {
        // The cell captures a guarded copy of the picker rather than this controller, so a tap
        // after the picker is deleted does nothing.
        const QPointer<ImagePickerController> picker = m_picker;
        cell = new PhotoLibraryGridCell([picker](const QString& path) {
            if (picker) {
                picker->pickPictureAtPath(path);
            }
        });
    }
    fill(cell, indexPath.row);
    return cell;
}

void PhotoLibraryGridController::fill(PhotoLibraryGridCell* cell, int row) {
    PhotoThumbnailLoader* loader = m_picker ? m_picker->thumbnailLoader() : nullptr;
    for (int slot = 0; slot < PhotoLibraryGridCell::kSlots; ++slot) {
        const int index = row * PhotoLibraryGridCell::kSlots + slot;
        // Slots past the end of the list get an empty path and become Empty.
        const QString path = index < m_paths.size() ? m_paths[index] : QString();
        const QString shownBefore = cell->pathAt(slot);
        // A reused cell may still carry a path from another row, and cancelling it keeps the
        // loader's queue for rows on screen.
        if (loader && !shownBefore.isEmpty() && shownBefore != path &&
            loader->state(shownBefore) == PhotoThumbnailLoader::State::Loading) {
            loader->cancel(shownBefore);  // scrolled away before it arrived
        }
        if (path.isEmpty() || !loader) {
            cell->setSlot(slot, {}, PhotoLibraryGridCell::SlotState::Empty);
            continue;
        }
        // thumbnail() must be called before state(): for a new path it starts the load, which
        // moves the path from Absent to Loading.
        QImage thumbnail = loader->thumbnail(path);
        switch (loader->state(path)) {
            case PhotoThumbnailLoader::State::Loaded:
                cell->setSlot(slot, path, PhotoLibraryGridCell::SlotState::Shown, thumbnail);
                break;
            case PhotoThumbnailLoader::State::Refused:
                cell->setSlot(slot, path, PhotoLibraryGridCell::SlotState::Refused);
                break;
            case PhotoThumbnailLoader::State::Absent:
            case PhotoThumbnailLoader::State::Loading:
                cell->setSlot(slot, path, PhotoLibraryGridCell::SlotState::Loading);
                break;
        }
    }
}

void PhotoLibraryGridController::thumbnailLoaded(const QString& path) {
    // Results that arrive after the screen has disappeared are ignored.
    if (!m_shown) {
        return;
    }
    const auto found = m_indexOf.constFind(path);
    // A path that is not in the current listing, such as one from an earlier listing, is ignored.
    if (found == m_indexOf.constEnd()) {
        return;
    }
    if (PhotoLibraryGridCell* cell = cellForPath(path)) {
        // The whole row is refilled, but its other slots read the same loader state and keep what
        // they show.
        fill(cell, *found / PhotoLibraryGridCell::kSlots);
    }
}

}  // namespace platform
