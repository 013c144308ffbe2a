/*
 * Decides and fills what each home tile shows. fillTile maps an item number to the promotion, an
 * album or the add tile, and resets what a reused tile showed before. For an album it keeps one
 * photo model per album ID and picks and loads that model's cover. Cover loads can wait in a queue
 * of weak references until releaseCoverLoads starts them together.
 */
#include "album/home/HomeAlbumTiles.h"

#include <utility>

#include "album/home/AlbumHomeGridStyleButtonItemView.h"
#include "album/home/AlbumHomeGridStyleView.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumReadAhead.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// True while a password is set but has not been entered; album tiles then show the locked picture.
bool lockPicturesShown() {
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    return cache.settingDO()->hasPassProtect() && !cache.runtimeStatusDO()->hasInputedPassword();
}

}  // namespace

void HomeAlbumTiles::readAlbums() {
    m_maxAlbumNumber = kMaxAlbumNumber;
    // The launch reads the first list ahead on a worker.
    std::optional<AlbumList> albums = AlbumReadAhead::take();
    m_albums = std::make_shared<AlbumList>(
        albums ? std::move(*albums)
               : AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(true));
    // Clearing the models makes each album's cover be chosen and loaded afresh the next time its
    // tile is filled.
    m_coImages.clear();
}

int HomeAlbumTiles::numberOfItems() const {
    const int albums = int(m_albums->size());
    // Counts the promotion tile, each album, and the add tile while below the limit: 5 albums give
    // 7 items, and 24 give 25.
    return albums + 1 + (albums < m_maxAlbumNumber ? 1 : 0);
}

HomeAlbumTiles::Item HomeAlbumTiles::itemAt(int index) const {
    const int albumCount = int(m_albums->size());
    if (index == 0) {
        return Item::Promotion;
    }
    // With 3 albums, item 4 is the add tile; with 24 albums there is no add tile, and item 25
    // counts as an album past the list.
    if (albumCount < m_maxAlbumNumber && index == albumCount + 1) {
        return Item::AddAlbum;
    }
    return Item::Album;
}

void HomeAlbumTiles::fillTile(AlbumItemButton* tile, int index,
                              const AlbumHomeGridStyleView* tileView) {
    auto* home = qobject_cast<AlbumHomeGridStyleButtonItemView*>(tile);
    if (home) {
        // A reused tile may have shown the promotion before, so its promotion pictures are hidden
        // and cleared before any item is filled.
        for (ImageView* promo : {home->quivraLogo(), home->quivraFrame(), home->quivraText()}) {
            promo->setHidden(true);
            promo->setImage({});
        }
        home->setDelegate(m_tileDelegate);
    }

    const Item item = itemAt(index);
    if (item == Item::Promotion) {
        if (!home) {
            return;
        }
        home->quivraLogo()->setImage(styled(QStringLiteral("Home/mtyt_ic")));
        home->quivraFrame()->setImage(styled(QStringLiteral("Home/ma_xcu_btn1")));
        home->quivraText()->setImage(styled(QStringLiteral("Home/quivra_zi")));
        for (ImageView* promo : {home->quivraLogo(), home->quivraFrame(), home->quivraText()}) {
            promo->setHidden(false);
        }
        home->photoImageView()->setImage({});
        home->frameImageView()->setImage({});
        home->lockerImageView()->setImage({});
        home->titleLabel()->setText({});
        home->countLabel()->setText({});
        home->countFrameImageView()->setImage({});
        return;
    }
    if (item == Item::AddAlbum) {
        tile->setDelegate(m_tileDelegate);
        tile->setName(localizedString(QStringLiteral("Add Album")));
        tile->setCount(0);
        tile->setPhotoImage({});
        tile->setAddIcon(true);
        if (home) {
            home->frameButton()->setImageForState(styled(QStringLiteral("Home/ma_tjaj_btn")),
                                                  ControlState::Normal);
            home->frameButton()->setImageForState(styled(QStringLiteral("Home/ma_tjaj_btn1")),
                                                  ControlState::Highlighted);
        }
        return;
    }
    const int k = index - 1;
    // An album index past the list leaves the tile with only its promotion views cleared.
    if (k < 0 || k >= m_albums->size()) {
        return;
    }

    const AlbumFolderDO& album = *m_albums->at(k);
    tile->setAddIcon(false);
    if (home && tileView) {
        // Frame styles repeat every six albums: the seventh album (k = 6) takes style 0.
        tileView->applyFrameStyle(home, k % AlbumHomeGridStyleView::kFrameStyleCount);
    }

    // The hash slot is taken by reference and is made, with no model, on first use; chooseCover
    // may replace the model held in it.
    std::shared_ptr<COImage>& image = m_coImages[QString::number(album.albumID())];
    if (!image) {
        image = newTileImage();
    }
    chooseCover(album, image);

    tile->setName(album.albumTitle());
    tile->setCount(album.photos() ? int(album.photos()->size()) : 0);
    // The locked picture hides the cover while the lock is on, but the cover model is still chosen
    // and loaded above.
    tile->setPhotoImage(lockPicturesShown() ? styled(QStringLiteral("Home/ma_st_bg"))
                                            : image->iconImage());
}

std::shared_ptr<COImage> HomeAlbumTiles::newTileImage() const {
    auto image = COImage::create();
    image->setDelegate(m_coverDelegate);
    return image;
}

void HomeAlbumTiles::chooseCover(const AlbumFolderDO& album, std::shared_ptr<COImage>& image) {
    const auto photos = album.photos();
    // Taken when the album names no cover, or when the model already has a picture. A model that
    // already has a photo is left alone; otherwise it takes the album's first photo and loads it,
    // or it shows the empty-album picture when the album has no photos.
    if (album.iconID() < 1 || !image->iconImage().isNull()) {
        if (image->photo()) {
            return;
        }
        if (photos && !photos->isEmpty()) {
            image->setPhoto(photos->first());
            loadCover(image);
        } else {
            image->setIconImage(m_defaultAlbumImage);
        }
        return;
    }

    // The cover is looked up by its photo key alone, whichever album holds it now.
    if (image->photo() && image->photo()->pID() != album.iconID()) {
        // A different cover was chosen, so a fresh model takes the old one's place in the hash
        // slot.
        image = newTileImage();
    } else if (image->photo()) {
        return;  // the cover's thumbnail is on its way
    }
    auto cover = AlbumDBService::sharedAlbumDBService().getPhotoByID(album.iconID());
    if (!cover) {
        return;  // a cover that names no stored photo leaves the tile without a picture
    }
    image->setPhoto(std::move(cover));
    loadCover(image);
}

void HomeAlbumTiles::loadCover(const std::shared_ptr<COImage>& image) {
    // Held models are kept as weak references, so a model dropped before the release starts no
    // load.
    if (m_coverLoadsHeld) {
        m_heldCoverLoads.append(image);
    } else {
        image->loadIconImageWithTimer();
    }
}

void HomeAlbumTiles::releaseCoverLoads() {
    // The flag is cleared and the queue swapped out first, so a cover asked for during the loop
    // loads at once instead of joining the list being walked.
    m_coverLoadsHeld = false;
    for (const std::weak_ptr<COImage>& held : std::exchange(m_heldCoverLoads, {})) {
        if (const std::shared_ptr<COImage> image = held.lock()) {
            image->loadIconImageWithTimer();
        }
    }
}

std::shared_ptr<COImage> HomeAlbumTiles::coImageForAlbum(const AlbumFolderDO& album) const {
    return m_coImages.value(QString::number(album.albumID()));
}
