/*
 * Lays out one grid row as three fixed-size item views and hands them out by index; the cell only
 * places them and numbers them 0 to 2, leaving the row number and delegate to the code that fills
 * it.
 */
#include "download/screens/DownloadItemCell.h"

#include "download/screens/DownloadImageView.h"

namespace {

constexpr qreal kItemWidth = 103;
constexpr qreal kItemHeight = 131;
constexpr qreal kItemY = 5;
// Each item is 103 wide with 4-point gaps: 3 + 103 + 4 = 110, 110 + 103 + 4 = 217, and 217 + 103 =
// 320 is the right edge.
constexpr qreal kItemX[DownloadItemCell::kItemsPerRow] = {3, 110, 217};

}  // namespace

DownloadItemCell::DownloadItemCell(platform::TableViewCellStyle style,
                                   const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(style, reuseIdentifier, parent),
      m_iconView1(new DownloadImageView(QRectF(kItemX[0], kItemY, kItemWidth, kItemHeight), this)),
      m_iconView2(new DownloadImageView(QRectF(kItemX[1], kItemY, kItemWidth, kItemHeight), this)),
      m_iconView3(new DownloadImageView(QRectF(kItemX[2], kItemY, kItemWidth, kItemHeight), this)) {
    m_iconView1->setIndex(0);
    m_iconView2->setIndex(1);
    m_iconView3->setIndex(2);
    // The views are QObject children of the cell, so they are deleted with it, yet shown inside
    // the content view.
    for (DownloadImageView* view : {m_iconView1, m_iconView2, m_iconView3}) {
        contentView()->addSubview(view);
    }
}

DownloadImageView* DownloadItemCell::itemView(int index) const {
    switch (index) {
        case 0:
            return m_iconView1;
        case 1:
            return m_iconView2;
        case 2:
            return m_iconView3;
        default:
            // Any other index gives null.
            return nullptr;
    }
}

void DownloadItemCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    for (int i = 0; i < kItemsPerRow; ++i) {
        DownloadImageView* view = itemView(i);
        // Frames are set again on every layout pass, undoing any outside change to them.
        view->setFrame(QRectF(kItemX[i], kItemY, kItemWidth, kItemHeight));
        view->layoutIfNeeded();
    }
}
