/*
 * Lays out one page of the home tile view. The constructor makes six tiles, places each by its
 * position in two rows of three, hides it and hands it to the page, so the page's pool holds them
 * in position order.
 */
#include "album/home/AlbumHomeGridStyleViewPage.h"

#include <array>

#include "album/home/AlbumHomeGridStyleButtonItemView.h"
#include "platform/ui/View.h"

namespace {

// Two rows of three tiles: the columns' and the rows' top-left corners.
constexpr std::array<qreal, 3> kColumnX = {5, 110, 215};
constexpr std::array<qreal, 2> kRowY = {10, 150};
constexpr int kColumns = 3;
constexpr int kTiles = 6;

}  // namespace

AlbumHomeGridStyleViewPage::AlbumHomeGridStyleViewPage(const QRectF& frame, QObject* parent)
    : AlbumItemPage(frame, parent) {
    for (int position = 0; position < kTiles; ++position) {
        auto* tile = new AlbumHomeGridStyleButtonItemView;
        platform::View* tileView = tile->view();
        QRectF tileFrame = tileView->frame();
        // Position p takes column p % 3 and row p / 3, so position 4 lands at (110, 150).
        tileFrame.moveTopLeft(QPointF(kColumnX[position % kColumns], kRowY[position / kColumns]));
        tileView->setFrame(tileFrame);
        tileView->setHidden(true);
        appendItem(tile);
    }
}
