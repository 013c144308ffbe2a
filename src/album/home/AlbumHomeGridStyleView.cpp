/*
 * Styles the home screen's grid. viewDidLoad loads the frame, highlighted-frame and mask art for
 * each style before the base makes pages. pages() derives the page count from the data source.
 * extraPageUISetting gives each unstyled tile on the last page in visiableItemPool a random style
 * and the badge art.
 */
#include "album/home/AlbumHomeGridStyleView.h"

#include <QRandomGenerator>

#include "album/home/AlbumHomeGridStyleButtonItemView.h"
#include "album/home/AlbumHomeGridStyleViewPage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

AlbumHomeGridStyleView::AlbumHomeGridStyleView(QObject* parent) : AlbumItemView(parent) {}

void AlbumHomeGridStyleView::viewDidLoad() {
    // The pages made by the base need the art already.
    PublicStyleManager& styles = PublicStyleManager::sharedPublicStyleManager();
    // Art names count styles from 1, so list index i holds style i + 1; the three lists stay the
    // same length.
    for (int style = 1; style <= kFrameStyleCount; ++style) {
        m_frameImages.append(styles.getStyledImage(QStringLiteral("Home/ma_xc%1_btn").arg(style)));
        m_frameHighLightedImages.append(
            styles.getStyledImage(QStringLiteral("Home/ma_xc%1_btn1").arg(style)));
        m_maskImages.append(styles.getStyledImage(QStringLiteral("Home/ma_xc%1_bg").arg(style)));
    }
    m_countFrameImage = styles.getStyledImage(QStringLiteral("Home/ma_sz_bg"));
    AlbumItemView::viewDidLoad();
}

int AlbumHomeGridStyleView::pages() {
    const int items = dataSource() ? dataSource()->numberOfItems() : 0;
    // Rounds up: zero items give zero pages, and one item more than a full page gives 2.
    const int count = (items + kItemsPerPage - 1) / kItemsPerPage;
    // The page control is only shown here, and only for two or more pages.
    if (count > 1) {
        pageControl()->setHidden(false);
    }
    return count;
}

AlbumItemPage* AlbumHomeGridStyleView::pageClass(const QRectF& frame) {
    return new AlbumHomeGridStyleViewPage(frame);
}

void AlbumHomeGridStyleView::applyFrameStyle(AlbumHomeGridStyleButtonItemView* tile,
                                             int frameIndex) const {
    // An index outside the loaded styles leaves the tile unchanged.
    if (frameIndex < 0 || frameIndex >= m_frameImages.size()) {
        return;
    }
    tile->setFrameIndex(frameIndex);
    tile->frameButton()->setImageForState(m_frameImages.at(frameIndex), ControlState::Normal);
    tile->frameButton()->setImageForState(m_frameHighLightedImages.at(frameIndex),
                                          ControlState::Highlighted);
    tile->setMastImage(m_maskImages.at(frameIndex));
}

void AlbumHomeGridStyleView::extraPageUISetting() {
    if (visiableItemPool().isEmpty()) {
        return;
    }
    for (AlbumItemButton* item : visiableItemPool().last()->itemPool()) {
        auto* tile = qobject_cast<AlbumHomeGridStyleButtonItemView*>(item);
        // A tile that already has a normal-state frame image is styled, so it is skipped and keeps
        // its style.
        if (!tile || !tile->frameButton()->imageForState(ControlState::Normal).isNull()) {
            continue;
        }
        // Until its owner fills it, a tile wears a style of chance.
        applyFrameStyle(tile, int(QRandomGenerator::global()->bounded(kFrameStyleCount)));
        tile->countFrameImageView()->setImage(m_countFrameImage);
    }
}
