/*
 * Keeps a static set of the views given to hold, makes them key layers and gives their Escape and
 * Return answers to KeyRouter; setHolding switches the key layer off and on for views already
 * held.
 */
#include "platform/ui/CoveringView.h"

#include <QSet>

#include "platform/ui/KeyRouter.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

QSet<const View*>& heldViews() {
    static QSet<const View*> views;
    return views;
}

}  // namespace

void CoveringView::hold(View* view, std::function<void()> close, std::function<void()> enter) {
    if (!view) {
        return;
    }
    if (!heldViews().contains(view)) {
        heldViews().insert(view);
        // Connected only on first hold, so the set drops a destroyed view; holding again only
        // replaces the answers.
        QObject::connect(view, &QObject::destroyed, [view] { heldViews().remove(view); });
    }
    view->setKeyLayer(true);
    KeyRouter::setAnswers(view, std::move(close), std::move(enter));
}

void CoveringView::setHolding(View* view, bool holding) {
    // Ignores views never held and calls that change nothing.
    if (!view || !heldViews().contains(view) || view->isKeyLayer() == holding) {
        return;
    }
    view->setKeyLayer(holding);
    if (!holding) {
        // Back in sight, it takes keys once it has been drawn again.
        KeyRouter::layerHidden(view);
    }
}

bool CoveringView::isHeld(const View* view) {
    return heldViews().contains(view);
}

}  // namespace platform
