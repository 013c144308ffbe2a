/*
 * Animates the browser's two panels and its search bar, acting on the controls of an
 * AlbumBrowserBars held by reference, so that object must outlive this one. Showing a panel
 * unhides its clipping switch view and the hide button, slides the panel to its out position and
 * selects its bar button. Hiding slides it back to y 440 and deselects the button, and only when
 * the slide ends hides the switch view, unless the panel was reopened meanwhile. Opening and
 * closing the search slide its bar under the top bar and move the layout's top by 44 points one
 * way or the other.
 */
#include "album/browser/AlbumBrowserPanels.h"

#include <QPointer>

#include "album/browser/AlbumBrowserBars.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

// The platform's default duration of a block animation.
constexpr double kPanelSeconds = 0.2;
constexpr double kSearchSeconds = 0.3;

// Moves the view to top y and keeps its size.
void moveY(View* view, qreal y) {
    QRectF frame = view->frame();
    frame.moveTop(y);
    view->setFrame(frame);
}

// Only the top moves, so the bottom stays put and the height changes: top 52, height 388 becomes
// top 96, height 344 for dy 44. A null layout is skipped.
void moveTopBy(View* layout, qreal dy) {
    if (layout != nullptr) {
        QRectF frame = layout->frame();
        frame.adjust(0, dy, 0, 0);
        layout->setFrame(frame);
    }
}

// Slides a panel out of sight; once there, hides it unless its button was chosen again
// meanwhile, and the hide button with it unless the other panel still shows.
void hidePanel(View* panel, View* panelView, Button* button, View* otherPanelView,
               Button* hideButton) {
    // Guarded pointers let the completion skip the work when any of these has been destroyed
    // before the slide ends.
    const QPointer<View> shown = panelView;
    const QPointer<Button> chosen = button;
    const QPointer<View> other = otherPanelView;
    const QPointer<Button> hide = hideButton;
    Animation::animate(
        kPanelSeconds, [panel] { moveY(panel, AlbumBrowserBars::kPanelHiddenY); },
        [shown, chosen, other, hide](bool) {
            // The panel's button is selected again only by a new show, so a panel reopened during
            // the slide stays shown. The hide button then follows the other panel's switch view:
            // hidden when that one is hidden too.
            if (shown && chosen && other && hide && !chosen->isSelected()) {
                shown->setHidden(true);
                hide->setHidden(other->isHidden());
            }
        });
    button->setSelected(false);
}

}  // namespace

AlbumBrowserPanels::AlbumBrowserPanels(AlbumBrowserBars& bars) : m_bars(bars) {
    // While a switch view is shown it holds the keys, and Escape hides its panel; the lambdas
    // capture this, so this object must outlive those holds.
    CoveringView::hold(m_bars.styleSwitchView, [this] { hideStylePanel(); });
    CoveringView::hold(m_bars.sortSwitchView, [this] { hideSortPanel(); });
}

void AlbumBrowserPanels::showStylePanel() {
    // The switch view is unhidden before the slide, or the panel would move unseen inside the
    // hidden clip.
    m_bars.styleSwitchView->setHidden(false);
    m_bars.hiddenButtonInBottomBar->setHidden(false);
    View* panel = m_bars.styleButtonView;
    Animation::animate(kPanelSeconds, [panel] { moveY(panel, AlbumBrowserBars::kStylePanelOutY); });
    m_bars.styleButton->setSelected(true);
}

void AlbumBrowserPanels::hideStylePanel() {
    hidePanel(m_bars.styleButtonView, m_bars.styleSwitchView, m_bars.styleButton,
              m_bars.sortSwitchView, m_bars.hiddenButtonInBottomBar);
}

void AlbumBrowserPanels::showSortPanel() {
    m_bars.sortSwitchView->setHidden(false);
    m_bars.hiddenButtonInBottomBar->setHidden(false);
    View* panel = m_bars.sortButtonView;
    Animation::animate(kPanelSeconds, [panel] { moveY(panel, AlbumBrowserBars::kSortPanelOutY); });
    m_bars.sortButton->setSelected(true);
}

void AlbumBrowserPanels::hideSortPanel() {
    hidePanel(m_bars.sortButtonView, m_bars.sortSwitchView, m_bars.sortButton,
              m_bars.styleSwitchView, m_bars.hiddenButtonInBottomBar);
}

// layout is called inside the animation block, so it moves whatever view it returns then. Each
// open shifts the layout down 44 and shrinks it, so each open needs exactly one close to undo it.
void AlbumBrowserPanels::openSearch(const std::function<View*()>& layout) {
    m_bars.searchView->setHidden(false);
    View* bar = m_bars.searchBar;
    Animation::animate(kSearchSeconds, [bar, layout] {
        moveY(bar, AlbumBrowserBars::kSearchBarShownY);
        moveTopBy(layout(), AlbumBrowserBars::kSearchHeight);
    });
    // The field takes the keyboard focus right away, while the bar is still sliding.
    m_bars.searchField->becomeFirstResponder();
    m_bars.searchButton->setSelected(true);
}

// The bar slides back to y 0, under the top bar, and the layout regains its 44 points. The search
// view hides and the search button deselects only after the slide ends, and only if both still
// exist.
void AlbumBrowserPanels::closeSearch(const std::function<View*()>& layout) {
    View* bar = m_bars.searchBar;
    const QPointer<View> search = m_bars.searchView;
    const QPointer<Button> button = m_bars.searchButton;
    Animation::animate(
        kSearchSeconds,
        [bar, layout] {
            moveY(bar, 0);
            moveTopBy(layout(), -AlbumBrowserBars::kSearchHeight);
        },
        [search, button](bool) {
            if (search && button) {
                search->setHidden(true);
                button->setSelected(false);
            }
        });
    m_bars.searchField->resignFirstResponder();
}
