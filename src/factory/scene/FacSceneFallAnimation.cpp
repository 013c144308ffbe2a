/*
 * Plays the drop-in of a freshly loaded category in two stages. play snapshots the old pages into
 * a tagged image view, then in one 0.5-second animation moves that snapshot 480 points down while
 * bringing the page view from 480 points above to its home. The fall's completion calls stop,
 * which removes the snapshot and starts a chain of 0.1-second bounces, each completion calling
 * stop again. m_offsetHeight carries the bounce between calls, flipping sign each time and
 * shrinking by four after each downward move.
 */
#include "factory/scene/FacSceneFallAnimation.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PgvScrollView.h"

using namespace platform;

namespace {

constexpr double kFallSeconds = 0.5;
constexpr double kBounceSeconds = 0.1;
constexpr qreal kFallDistance = 480;
constexpr float kFirstBounce = 10;

}  // namespace

FacSceneFallAnimation::FacSceneFallAnimation(QObject* parent) : QObject(parent) {}

void FacSceneFallAnimation::play(View* chooseView, PgvScrollView* pages, View* content) {
    m_chooseView = chooseView;
    m_pages = pages;
    // A snapshot left by an earlier play that has not finished falling is removed first, so only
    // one ever lies in the choose view.
    if (View* old = chooseView->viewWithTag(kOldPagesTag)) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    auto* oldPages = new ImageView(pages->frame());
    // The snapshot is taken before the page view moves or reloads, so it shows the old pages.
    oldPages->setImage(pages->renderImage(1.0));
    oldPages->setTag(kOldPagesTag);
    chooseView->addSubview(oldPages);
    const QRectF home = chooseView->bounds();
    // home is the choose view's bounds, so the page view starts 480 points above its resting
    // place.
    pages->setFrame(home.translated(0, -kFallDistance));
    if (content != nullptr) {
        content->setAlpha(0);
    }
    m_offsetHeight = kFirstBounce;
    const QPointer<FacSceneFallAnimation> self(this);
    Animation::animate(
        kFallSeconds,
        [pages, oldPages, home] {
            pages->setFrame(home);
            oldPages->setFrame(home.translated(0, kFallDistance));
        },
        [self](bool) {
            if (self) {
                self->stop();
            }
        });
}

void FacSceneFallAnimation::stop() {
    if (View* old = m_chooseView ? m_chooseView->viewWithTag(kOldPagesTag) : nullptr) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    // Starting from 10: up 10, down 10, up 2.5, down 2.5. The next value, 0.625, lies inside (-1,
    // 1) and ends the chain, and the moves cancel, so the page view rests at home.
    if (m_offsetHeight > -1 && m_offsetHeight < 1 && m_offsetHeight != 0) {
        return;
    }
    m_offsetHeight = -m_offsetHeight;
    PgvScrollView* pages = m_pages;
    const QRectF moved = pages->frame().translated(0, m_offsetHeight);
    // Only a downward move shrinks the offset, so each up and down pair has the same size and
    // returns to where it began.
    if (m_offsetHeight > 0) {
        m_offsetHeight /= 4;
    }
    const QPointer<FacSceneFallAnimation> self(this);
    Animation::animate(
        kBounceSeconds, [pages, moved] { pages->setFrame(moved); },
        [self](bool finished) {
            // A newer category load took the page view over.
            if (self && finished) {
                self->stop();
            }
        },
        Animation::Curve::Linear);
}
