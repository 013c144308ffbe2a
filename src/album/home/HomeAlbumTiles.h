// HomeAlbumTiles: what the home screen's tiles show. Item 0 promotes the photo-sharing
// application, items 1..n are the albums in the list's order, and item n + 1 adds an album while
// there are fewer than the limit. An album's tile shows a photo model kept per album: its chosen
// cover photo, else its first photo, else the theme's empty-album picture; while the password
// lock is on and not yet answered, every album shows the locked picture instead.
//
// Owned by HomeController (a value member), which serves the tile view through it and is both the
// tiles' delegate and the cover photos' delegate (it refills the tiles when a thumbnail arrives).
// The album list is shared: the album list editor changes it in place. Main thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

#include "album/store/AlbumDBService.h"

class AlbumFolderDO;
class AlbumHomeGridStyleView;
class AlbumItemButton;
class AlbumItemViewDelegate;
class COImage;
class COImageDelegate;

class HomeAlbumTiles {
public:
    using AlbumList = AlbumDBService::AlbumList;
    enum class Item { Promotion, Album, AddAlbum };

    static constexpr int kMaxAlbumNumber = 24;

    // Both delegates must outlive the tiles.
    HomeAlbumTiles(AlbumItemViewDelegate* tileDelegate, COImageDelegate* coverDelegate)
        : m_tileDelegate(tileDelegate), m_coverDelegate(coverDelegate) {}

    // Reads every album with its photos; the covers are looked up again.
    void readAlbums();
    std::shared_ptr<AlbumList> albums() const { return m_albums; }
    int maxAlbumNumber() const { return m_maxAlbumNumber; }
    // Shown by an album without photos; set once the theme is loaded.
    void setDefaultAlbumImage(const QImage& image) { m_defaultAlbumImage = image; }

    int numberOfItems() const;
    // What item `index` is; any index that is neither the promotion nor the add tile counts as an
    // album (fillTile leaves a tile past the list empty).
    Item itemAt(int index) const;
    // Fills `tile` for item `index`; `tileView` gives an album's tile its frame style.
    void fillTile(AlbumItemButton* tile, int index, const AlbumHomeGridStyleView* tileView);
    // The photo model behind an album's tile, or nullptr before the tile was filled.
    std::shared_ptr<COImage> coImageForAlbum(const AlbumFolderDO& album) const;
    // Covers asked for while held wait (each load runs on a thread of its own) until released.
    void holdCoverLoads() { m_coverLoadsHeld = true; }
    void releaseCoverLoads();

private:
    std::shared_ptr<COImage> newTileImage() const;
    void chooseCover(const AlbumFolderDO& album, std::shared_ptr<COImage>& image);
    void loadCover(const std::shared_ptr<COImage>& image);

    AlbumItemViewDelegate* m_tileDelegate;
    COImageDelegate* m_coverDelegate;
    std::shared_ptr<AlbumList> m_albums = std::make_shared<AlbumList>();
    QHash<QString, std::shared_ptr<COImage>> m_coImages;
    QImage m_defaultAlbumImage;
    int m_maxAlbumNumber = kMaxAlbumNumber;
    bool m_coverLoadsHeld = false;
    QList<std::weak_ptr<COImage>> m_heldCoverLoads;
};
