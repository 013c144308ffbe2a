/*
 * Runs the modal present and dismiss animations in three styles on top of Animation blocks.
 * present and dismiss each record the view being moved away from (covered or outgoing) in a Saved.
 * They then start the style's animation. Its completion calls the caller's done and then puts that
 * view's center, transform and alpha back, so the view keeps its model geometry whatever the
 * animation did to it. FlipHorizontal folds the old view to a line in one eased-in half and
 * unfolds the new one in the second half.
 */
#include "platform/ModalTransition.h"

#include <QPointer>
#include <QTransform>

#include "platform/Animation.h"
#include "platform/View.h"

namespace platform {
namespace {

// A scale of exactly zero would make the view's transform singular; this is a line on screen.
const QTransform kFolded = QTransform::fromScale(0.001, 1);

// Distance a cover-vertical view travels: its superview's height, or its own height when it has no
// superview. Example: under a 480-high superview, a view centered at y=240 is moved to y=720.
qreal travelHeight(const View* view) {
    const View* up = view ? view->superview() : nullptr;
    return up ? up->bounds().height() : view->bounds().height();
}

// The outgoing view's model geometry, given back once the animation is over.
struct Saved {
    QPointer<View> view;
    QPointF center;
    QTransform transform;
    qreal alpha = 1;

    // A null view leaves the defaults (identity transform, alpha 1), and restore then does
    // nothing.
    explicit Saved(View* v) : view(v) {
        if (v) {
            center = v->center();
            transform = v->viewTransform();
            alpha = v->alpha();
        }
    }
    // The QPointer is null once the view is deleted, so restoring a view that is gone is skipped.
    void restore() const {
        if (view) {
            view->setCenter(center);
            view->setViewTransform(transform);
            view->setAlpha(alpha);
        }
    }
};

// Runs `first` then `second` as two animation blocks of `seconds` each, then `done`.
void twoPhases(double seconds, std::function<void()> first, std::function<void()> second,
               std::function<void()> done) {
    // The second block starts only from the first block's completion, whatever its finished flag
    // says; only the first block is given the EaseIn curve.
    Animation::animate(
        seconds, first,
        [second, done, seconds](bool) {
            Animation::animate(seconds, second, [done](bool) { done(); });
        },
        Animation::Curve::EaseIn);
}

}  // namespace

void ModalTransition::present(Style style, View* covered, View* incoming, bool animated,
                              std::function<void()> done) {
    // Taken before anything moves, so the values restored are the ones from before the transition.
    const Saved savedCovered(covered);
    // done runs before the covered view gets its geometry back.
    auto finish = [savedCovered, done] {
        if (done) {
            done();
        }
        savedCovered.restore();
    };
    // Without animation, or with nothing coming in, done and the restore run at once and no view
    // is touched.
    if (!animated || !incoming) {
        finish();
        return;
    }
    QPointer<View> in(incoming);
    QPointer<View> out(covered);
    switch (style) {
        case Style::CoverVertical: {
            const QPointF end = incoming->center();
            // Starts the incoming view one travel height lower; the block then slides it back up
            // to where it was.
            incoming->setCenter(end + QPointF(0, travelHeight(incoming)));
            Animation::animate(
                kCoverVerticalSeconds, [in, end] { in->setCenter(end); },
                [finish](bool) { finish(); });
            return;
        }
        case Style::CrossDissolve: {
            // Fades in to the view's own alpha, not to 1: a view at 0.8 goes from 0 to 0.8.
            const qreal end = incoming->alpha();
            incoming->setAlpha(0);
            Animation::animate(
                kCrossDissolveSeconds, [in, end] { in->setAlpha(end); },
                [finish](bool) { finish(); });
            return;
        }
        case Style::FlipHorizontal: {
            const QTransform end = incoming->viewTransform();
            // Folded before the first phase so the incoming view stays hidden while the covered
            // one folds away.
            incoming->setViewTransform(kFolded);
            twoPhases(
                kFlipSeconds / 2,
                [out] {
                    if (out) {
                        out->setViewTransform(kFolded);
                    }
                },
                [in, end] {
                    if (in) {
                        in->setViewTransform(end);
                    }
                },
                finish);
            return;
        }
    }
}

void ModalTransition::dismiss(Style style, View* outgoing, View* uncovered, bool animated,
                              std::function<void()> done) {
    // The outgoing view's geometry is restored after done, so it is back in place after it has
    // animated off.
    const Saved savedOutgoing(outgoing);
    auto finish = [savedOutgoing, done] {
        if (done) {
            done();
        }
        savedOutgoing.restore();
    };
    // With no outgoing view there is nothing to animate; finish runs at once.
    if (!animated || !outgoing) {
        finish();
        return;
    }
    QPointer<View> out(outgoing);
    QPointer<View> in(uncovered);
    switch (style) {
        case Style::CoverVertical: {
            // Slides the outgoing view down by its parent's height, off the bottom of the parent.
            const QPointF end = outgoing->center() + QPointF(0, travelHeight(outgoing));
            Animation::animate(
                kCoverVerticalSeconds, [out, end] { out->setCenter(end); },
                [finish](bool) { finish(); });
            return;
        }
        case Style::CrossDissolve:
            // Fades the outgoing view to fully transparent; finish gives it its alpha back
            // afterwards.
            Animation::animate(
                kCrossDissolveSeconds, [out] { out->setAlpha(0); }, [finish](bool) { finish(); });
            return;
        case Style::FlipHorizontal: {
            // With no view being uncovered, the second phase has nothing to unfold and the
            // identity transform is unused.
            const QTransform end = uncovered ? uncovered->viewTransform() : QTransform();
            if (uncovered) {
                uncovered->setViewTransform(kFolded);
            }
            twoPhases(
                kFlipSeconds / 2,
                [out] {
                    if (out) {
                        out->setViewTransform(kFolded);
                    }
                },
                [in, end] {
                    if (in) {
                        in->setViewTransform(end);
                    }
                },
                finish);
            return;
        }
    }
}

}  // namespace platform
