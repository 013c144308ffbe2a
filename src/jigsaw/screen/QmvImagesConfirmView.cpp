/*
 * Lays out a fixed strip: background art, a 220-point scrolling row of 64-point cells starting 50
 * points in, Back at the left edge, Confirm at x 267, and the count label over its own art box.
 * m_cells keeps the cells in display order, and a cell's position in it is the index the delegate
 * gets when that cell is closed. addImage places a cell after the last one, and a close or a clear
 * lays the rest out again through layoutCells, which also resets the content size and the count.
 */
#include "jigsaw/screen/QmvImagesConfirmView.h"

#include <utility>

#include "jigsaw/screen/PJUIImage.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace platform;

namespace {

const QRectF kRowFrame(50, 0, QmvImagesConfirmView::kRowWidth, 64);
const QRectF kBackFrame(0, 0, 53, 64);
const QRectF kConfirmFrame(267, 0, 53, 64);
const QRectF kCountFrame(50, 46, 117, 18);
constexpr qreal kButtonFontSize = 16;
constexpr qreal kMinimumButtonFontSize = 9;
constexpr qreal kCountFontSize = 14;

// Back and Confirm share this look: stretched art behind a bold white title at the bottom, gray
// while pressed.
Button* stripButton(const QRectF& frame, const QString& art, const QString& titleKey) {
    auto* button = new Button(frame);
    button->setBackgroundImageForState(StretchableImage(getUIImageByName(art)),
                                       ControlState::Normal);
    button->setTitleForState(localizedString(titleKey), ControlState::Normal);
    button->setTitleColorForState(Qt::white, ControlState::Normal);
    button->setTitleColorForState(Qt::gray, ControlState::Highlighted);
    button->setContentVerticalAlignment(ContentVerticalAlignment::Bottom);
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(kButtonFontSize));
    // A title longer than the narrow button ("Confirm") shrinks to fit whole, never cut.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumFontSize(kMinimumButtonFontSize);
    return button;
}

QString countText(int count) {
    return localizedString(QStringLiteral("  %d photos")).arg(count);
}

}  // namespace

QmvImagesConfirmView::QmvImagesConfirmView(const QRectF& frame, QObject* parent)
    : View(kFrame, parent) {
    Q_UNUSED(frame);
    // Added first, so every later subview draws over the art.
    auto* background = new ImageView(bounds());
    background->setImage(getUIImageByName(QStringLiteral("psxt_bg")));
    addSubview(background);

    m_previewScrollView = new ScrollView(kRowFrame);
    m_previewScrollView->setBackgroundColor(Qt::transparent);
    m_previewScrollView->setShowsHorizontalScrollIndicator(false);
    m_previewScrollView->setShowsVerticalScrollIndicator(false);
    addSubview(m_previewScrollView);

    m_backButton = stripButton(kBackFrame, QStringLiteral("psqx_btn"), QStringLiteral("Back"));
    m_backButton->addTarget(
        this,
        [this] {
            if (QmvImagesConfirmViewDelegate* delegate = m_delegate.get()) {
                delegate->imagesConfirmViewBackButtonPressed(this);
            }
        },
        ControlEvent::TouchUpInside);
    addSubview(m_backButton);
    m_confirmButton =
        stripButton(kConfirmFrame, QStringLiteral("psjx_btn"), QStringLiteral("Confirm"));
    m_confirmButton->addTarget(
        this,
        [this] {
            if (QmvImagesConfirmViewDelegate* delegate = m_delegate.get()) {
                delegate->imagesConfirmViewConfirmButtonPressed(this);
            }
        },
        ControlEvent::TouchUpInside);
    addSubview(m_confirmButton);

    auto* countBox = new ImageView(kCountFrame);
    countBox->setImage(getUIImageByName(QStringLiteral("tmt_bg")));
    addSubview(countBox);
    // Same frame as the art box under it, and it takes no touches.
    m_selectedCountLabel = new Label(kCountFrame);
    m_selectedCountLabel->setBackgroundColor(Qt::transparent);
    m_selectedCountLabel->setTextColor(Qt::white);
    m_selectedCountLabel->setFont(Font::boldSystemFontOfSize(kCountFontSize));
    m_selectedCountLabel->setUserInteractionEnabled(false);
    addSubview(m_selectedCountLabel);
}

void QmvImagesConfirmView::addImage(const QImage& image) {
    // n is the count before this photo. With three cells the new one goes at x 192, the content
    // becomes 256 wide and the row scrolls to 36 so its right edge shows; below 220 wide the
    // offset stays 0.
    const int n = int(m_cells.size());
    auto* cell = new QmvImagePreviewCell(QRectF(
        QmvImagePreviewCell::kSide * n, 0, QmvImagePreviewCell::kSide, QmvImagePreviewCell::kSide));
    cell->setImage(image);
    cell->setDelegate(this);
    m_previewScrollView->addSubview(cell);
    m_cells.append(cell);
    const qreal width = QmvImagePreviewCell::kSide * (n + 1);
    m_previewScrollView->setContentSize(QSizeF(width, QmvImagePreviewCell::kSide));
    // The newest thumbnail comes into view.
    m_previewScrollView->setContentOffsetAnimated(
        QPointF(width >= kRowWidth ? width - kRowWidth : 0, 0), true);
    m_selectedCountLabel->setText(countText(n + 1));
}

void QmvImagesConfirmView::removeAllImages() {
    // m_cells is emptied before the loop, so layoutCells below sees no cells and sets a zero
    // content width and a count of 0.
    for (QmvImagePreviewCell* cell : std::exchange(m_cells, {})) {
        cell->removeFromSuperview();
        cell->deleteLater();
    }
    layoutCells();
    m_previewScrollView->setContentOffsetAnimated(QPointF(0, 0), false);
}

void QmvImagesConfirmView::previewCellCloseButtonPressed(QmvImagePreviewCell* cell) {
    // A cell not in the list is ignored, so no index is reported for it.
    const int index = int(m_cells.indexOf(cell));
    if (index < 0) {
        return;
    }
    m_cells.removeAt(index);
    cell->removeFromSuperview();
    // Deleted later because this runs inside the cell's own button handler; deleting it now would
    // destroy the object whose callback is still running.
    cell->deleteLater();
    // Later cells move left one slot: closing index 1 of four moves the cells at x 128 and 192 to
    // 64 and 128, and the content width drops to 192.
    layoutCells();
    // The delegate hears of it after the strip is updated, with the index the photo had before
    // removal.
    if (QmvImagesConfirmViewDelegate* delegate = m_delegate.get()) {
        delegate->imagesConfirmViewCloseImageAtIndex(this, index);
    }
}

void QmvImagesConfirmView::layoutCells() {
    for (int i = 0; i < m_cells.size(); ++i) {
        m_cells.at(i)->setFrame(QRectF(QmvImagePreviewCell::kSide * i, 0,
                                       QmvImagePreviewCell::kSide, QmvImagePreviewCell::kSide));
    }
    m_previewScrollView->setContentSize(
        QSizeF(QmvImagePreviewCell::kSide * qreal(m_cells.size()), QmvImagePreviewCell::kSide));
    m_selectedCountLabel->setText(countText(int(m_cells.size())));
}
