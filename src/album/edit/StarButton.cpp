/*
 * A view holding one full-size button whose art shows the rating: setStar stores the value at any
 * time, initButton makes the button once and applies that stored value, and each tap advances the
 * rating and then tells the delegate.
 */
#include "album/edit/StarButton.h"

#include "album/edit/AlbumEditSupport.h"
#include "platform/ui/Button.h"

using namespace platform;

StarButton::StarButton(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(Qt::transparent);
}

void StarButton::initButton() {
    if (m_button) {
        return;
    }
    m_button = new Button(bounds());
    m_button->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_button->addTarget(
        this, [this] { buttonClicked(); }, ControlEvent::TouchUpInside);
    addSubview(m_button);
    // Shows a rating that was set before the button existed.
    setStar(m_star);
}

void StarButton::setStar(int star) {
    m_star = star;
    if (!m_button) {
        return;
    }
    static const char* const kArt[kStarCount] = {
        "AlbumBrowser/al_xpsz_xxk", "AlbumBrowser/al_xpsz_xx1", "AlbumBrowser/al_xpsz_xx2",
        "AlbumBrowser/al_xpsz_xx3"};
    m_button->setImageForState(star >= 0 && star < kStarCount
                                   ? albumedit::styledImage(QLatin1String(kArt[star]))
                                   : QImage(),
                               ControlState::Normal);
}

void StarButton::buttonClicked() {
    // Wraps after the last art: from 3, (3 + 1) % 4 gives 0.
    setStar((m_star + 1) % kStarCount);
    if (m_delegate) {
        m_delegate->starClicked(m_star);
    }
}
