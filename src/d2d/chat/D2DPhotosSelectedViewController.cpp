/*
 * Keeps the list of album photos the user collects and drives a two-column CrossTableView from it:
 * one cell per photo plus, while fewer than kPickLimit are chosen, a trailing add cell. Tapping
 * the add cell presents the album picker, whose photoSelected appends one photo and closes it. A
 * cell's delete button removes its photo by the position stored in its tag. After each change the
 * grid reloads and the title is redone. Send hands the list to the delegate, then pops this screen
 * from its navigation stack if it has one.
 */
#include "d2d/chat/D2DPhotosSelectedViewController.h"

#include <algorithm>

#include "d2d/chat/D2DAlbumPicker.h"
#include "d2d/chat/D2DChatArt.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/CrossTableViewCell.h"

using platform::localizedString;

namespace {

constexpr qreal kWidth = 320;
constexpr qreal kHeight = 416;
constexpr qreal kButtonBarHeight = 44;
constexpr qreal kPhotoInset = 10;
constexpr int kPhoneColumns = 2;
const QString kAddCellIdentifier = QStringLiteral("AddButtonCell");
const QString kPhotoCellIdentifier = QStringLiteral("PhotoCell");

}  // namespace

D2DPhotosSelectedViewController::D2DPhotosSelectedViewController(QObject* parent)
    : ViewController(parent) {}

void D2DPhotosSelectedViewController::loadView() {
    auto* root = new platform::View(QRectF(0, 0, kWidth, kHeight), this);
    // The grid leaves kButtonBarHeight free at the bottom, where the Send button is centred both
    // ways.
    m_crossTableView = new CrossTableView(QRectF(0, 0, kWidth, kHeight - kButtonBarHeight), root);
    m_crossTableView->setTheDataSource(this);
    m_crossTableView->setTheDelegate(this);
    root->addSubview(m_crossTableView);
    const QSizeF send = d2dChatArt("D2D/dr_btn").deviceIndependentSize();
    m_button = new platform::Button(
        platform::ButtonType::Custom,
        QRectF((kWidth - send.width()) / 2, kHeight - (kButtonBarHeight + send.height()) / 2,
               send.width(), send.height()),
        root);
    m_button->addTarget(
        this, [this] { buttonPressed(); }, platform::ControlEvent::TouchUpInside);
    root->addSubview(m_button);
    setView(root);
}

void D2DPhotosSelectedViewController::viewDidLoad() {
    loadUI();
    m_crossTableView->setBackgroundColor(QColor());
    // Starts from an empty selection each time the view loads, before the title counts it.
    m_selectedImages.clear();
    updateTitle();
}

void D2DPhotosSelectedViewController::loadUI() {
    m_button->setBackgroundImageForState(d2dChatArt("D2D/dr_btn"), platform::ControlState::Normal);
    m_button->setTitleForState(localizedString(QStringLiteral("Send")),
                               platform::ControlState::Normal);
}

void D2DPhotosSelectedViewController::updateTitle() {
    setTitle(localizedString(QStringLiteral("选择照片%d/%d"))
                 .arg(m_selectedImages.size())
                 .arg(kPickLimit));
}

quint32 D2DPhotosSelectedViewController::crossTableViewNumberOfCells(CrossTableView*) {
    // Counts the photos plus the add cell, capped at kPickLimit: 2 photos give 3 cells, and 5
    // photos give 5 cells with no add cell.
    return quint32(std::min<qsizetype>(m_selectedImages.size() + 1, kPickLimit));
}

quint32 D2DPhotosSelectedViewController::crossTableViewColumnsPerRow(CrossTableView*) {
    return kPhoneColumns;
}

qreal D2DPhotosSelectedViewController::crossTableViewHeightForRowAtIndex(CrossTableView*, quint32) {
    return kRowHeight;
}

CrossTableViewCell* D2DPhotosSelectedViewController::crossTableViewCellForRowAtIndex(
    CrossTableView* grid, quint32 index) {
    const QSizeF d = d2dChatArt("D2D/del_btn").deviceIndependentSize();
    // The cell right after the last photo is the add cell while the limit is not reached; a pooled
    // one needs no setup, since it holds only the fixed add picture.
    if (index == quint32(m_selectedImages.size()) && m_selectedImages.size() < kPickLimit) {
        if (CrossTableViewCell* pooled =
                grid->dequeueReusableCrossCellWithIdentifier(kAddCellIdentifier)) {
            return pooled;
        }
        const QImage add = d2dChatArt("D2D/zj1");
        const QSizeF z = add.deviceIndependentSize();
        auto* cell = new CrossTableViewCell(
            QRectF(d.width() / 2, d.height() / 2, z.width(), z.height() + 1), kAddCellIdentifier);
        cell->setBackgroundColor(QColor());
        auto* picture = new platform::ImageView(add, cell);
        cell->addSubview(picture);
        return cell;
    }
    CrossTableViewCell* cell = grid->dequeueReusableCrossCellWithIdentifier(kPhotoCellIdentifier);
    if (!cell) {
        const QImage frame = d2dChatArt("D2D/xk");
        const QSizeF k = frame.deviceIndependentSize();
        // Photo cells are built once with their subviews in a fixed order (photo, frame, delete
        // button), which the code below relies on to find the first and the last.
        cell = new CrossTableViewCell(
            QRectF(0, 0, k.width() + d.width(), k.height() + d.height() + 1), kPhotoCellIdentifier);
        cell->setBackgroundColor(QColor());
        auto* photo = new platform::ImageView(
            QRectF(d.width() / 2 + kPhotoInset, d.height() / 2 + kPhotoInset,
                   k.width() - 2 * kPhotoInset, k.height() - 2 * kPhotoInset),
            cell);
        photo->setContentMode(platform::ContentMode::ScaleAspectFill);
        photo->setClipsToBounds(true);
        cell->addSubview(photo);
        auto* frameView = new platform::ImageView(frame, cell);
        frameView->setFrame(QRectF(d.width() / 2, d.height() / 2, k.width(), k.height() + 1));
        cell->addSubview(frameView);
        auto* remove = new platform::Button(platform::ButtonType::Custom,
                                            QRectF(0, 0, d.width(), d.height()), cell);
        remove->setImageForState(d2dChatArt("D2D/del_btn"), platform::ControlState::Normal);
        remove->addTarget(
            this, [this, remove] { deleteImage(remove); }, platform::ControlEvent::TouchUpInside);
        cell->addSubview(remove);
    }
    const auto& subviews = cell->subviews();
    // A reused cell gets its tag and picture redone for the current index, so its delete button
    // names the photo it now shows: index 3 gets tag 8203, which deleteImage turns back into
    // position 3.
    if (subviews.size() >= 3 && index < quint32(m_selectedImages.size())) {
        subviews.last()->setTag(int(index) + kDeleteTagBase);
        if (auto* photo = qobject_cast<platform::ImageView*>(subviews.first())) {
            photo->setImage(
                loadImageFromDocWithFullPath(m_selectedImages.at(index)->getIconImagePath()));
        }
    }
    return cell;
}

void D2DPhotosSelectedViewController::crossTableViewDidSelectRowAtIndex(CrossTableView* grid,
                                                                        quint32 index) {
    // Deselects first so that the cell does not stay highlighted; only the add cell opens the
    // picker, and the picker's cancel runs close.
    grid->deselectCellAtIndex(index);
    if (index != quint32(m_selectedImages.size()) || m_selectedImages.size() >= kPickLimit) {
        return;  // a photo cell
    }
    m_picker = D2DAlbumPicker::present(this, this, [this] { close(); });
}

void D2DPhotosSelectedViewController::photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) {
    // A null photo, or one past the limit, is dropped, but the picker still closes and the grid
    // still reloads.
    if (photo && m_selectedImages.size() < kPickLimit) {
        m_selectedImages.append(photo);
    }
    updateTitle();
    close();
    m_crossTableView->reloadData();
    // Scrolls to the last cell: with 3 photos that is index 3, the add cell; with 5 photos it is
    // index 4, the last photo.
    const int last = int(std::min<qsizetype>(m_selectedImages.size() + 1, kPickLimit)) - 1;
    m_crossTableView->scrollToRowAtIndexAtScrollPositionAnimated(
        quint32(last), platform::TableViewScrollPosition::Bottom, true);
}

void D2DPhotosSelectedViewController::close() {
    if (m_picker) {
        m_picker->dismissModalViewControllerAnimated(true);
    }
}

void D2DPhotosSelectedViewController::deleteImage(platform::View* button) {
    // A missing button gives -1, and any tag outside the list's positions is ignored.
    const int position = button ? button->tag() - kDeleteTagBase : -1;
    if (position < 0 || position >= m_selectedImages.size()) {
        return;
    }
    m_selectedImages.removeAt(position);
    m_crossTableView->reloadData();
    updateTitle();
}

void D2DPhotosSelectedViewController::buttonPressed() {
    // The delegate gets the list before the pop, while this screen is still on the stack.
    if (m_delegate) {
        m_delegate->D2DPhotosSelectedViewControllerDidSelectedImages(this, m_selectedImages);
    }
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}
