/*
 * Creates each picture view lazily at the cell's full bounds and adds it on top of whatever the
 * cell already holds.
 */
#include "factory/overlay/TrkScrollViewCell.h"

platform::ImageView* TrkScrollViewCell::made(QPointer<platform::ImageView>& slot) {
    if (!slot) {
        slot = new platform::ImageView(bounds());
        addSubview(slot);
    }
    return slot;
}

platform::ImageView* TrkScrollViewCell::backImageView() {
    return made(m_backImageView);
}

platform::ImageView* TrkScrollViewCell::frontImageView() {
    return made(m_frontImageView);
}
