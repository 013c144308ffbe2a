// AlbumItemPage: one page of a paged tile view, holding its tiles in order. The base page holds
// no tiles; subclasses make and place theirs when they are made.
#pragma once

#include <QList>

#include "platform/ui/View.h"

class AlbumItemButton;

class AlbumItemPage : public platform::View {
    Q_OBJECT
public:
    explicit AlbumItemPage(const QRectF& frame = {}, QObject* parent = nullptr);

    // The page's tiles in order; the page owns them.
    const QList<AlbumItemButton*>& itemPool() const { return m_itemPool; }

protected:
    // Adds the tile's view to the page and the tile to the pool; the page takes the tile.
    void appendItem(AlbumItemButton* tile);

private:
    QList<AlbumItemButton*> m_itemPool;
};
