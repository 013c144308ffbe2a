/*
 * Base page: appending makes the page the tile's parent, adds the tile's view as a subview and
 * adds the tile to the pool in order.
 */
#include "album/home/AlbumItemPage.h"

#include "album/home/AlbumItemButton.h"

AlbumItemPage::AlbumItemPage(const QRectF& frame, QObject* parent) : View(frame, parent) {}

void AlbumItemPage::appendItem(AlbumItemButton* tile) {
    tile->setParent(this);
    addSubview(tile->view());
    m_itemPool.append(tile);
}
