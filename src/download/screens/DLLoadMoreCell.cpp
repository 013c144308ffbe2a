/*
 * Adds a lazily created spinner to a table cell and keeps it 17 points square, centred at x = 30
 * and halfway down the content view.
 */
#include "download/screens/DLLoadMoreCell.h"

#include "platform/ui/ActivityIndicatorView.h"

namespace {

constexpr qreal kSpinnerSize = 17;
constexpr qreal kSpinnerCenterX = 30;

}  // namespace

DLLoadMoreCell::DLLoadMoreCell(platform::TableViewCellStyle style, const QString& reuseIdentifier,
                               QObject* parent)
    : TableViewCell(style, reuseIdentifier, parent) {}

platform::ActivityIndicatorView* DLLoadMoreCell::indiView() {
    if (!m_indiView) {
        m_indiView = new platform::ActivityIndicatorView(
            platform::ActivityIndicatorViewStyle::White, contentView());
        contentView()->addSubview(m_indiView);
        // Lays out at once so a spinner made after the last layout pass still gets its frame.
        layoutSubviews();
    }
    return m_indiView;
}

void DLLoadMoreCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (m_indiView) {
        // With a 44-point-high content view the frame is (21.5, 13.5, 17, 17).
        m_indiView->setFrame(QRectF(kSpinnerCenterX - kSpinnerSize / 2,
                                    contentView()->bounds().height() / 2 - kSpinnerSize / 2,
                                    kSpinnerSize, kSpinnerSize));
    }
}
