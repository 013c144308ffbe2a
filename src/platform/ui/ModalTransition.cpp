/*
 * Runs the three modal animations for presenting and dismissing a screen through
 * Animation::animate. Each path wraps `done` with restoringAfter, which records the leaving view's
 * centre, transform and alpha before anything moves and puts them back after `done` runs, so the
 * animation's end state never stays on that view. Without animation, or without the view to
 * animate, `done` and the restore run at once. A flip chains two half-length animations: the
 * leaving view folds to a thin line, then the arriving one unfolds.
 */
#include "platform/ui/ModalTransition.h"

#include <QPointer>
#include <QTransform>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

// A scale of exactly zero would make the view's transform singular; this is a line on screen.
const QTransform kFolded = QTransform::fromScale(0.001, 1);

// The distance a sliding view travels: its superview's height, or its own height when it has none.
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

    explicit Saved(View* v) : view(v) {
        if (v) {
            center = v->center();
            transform = v->viewTransform();
            alpha = v->alpha();
        }
    }
    void restore() const {
        if (view) {
            view->setCenter(center);
            view->setViewTransform(transform);
            view->setAlpha(alpha);
        }
    }
};

// Runs `done`, then gives `leaving` (the view that went off screen) its model geometry back.
std::function<void()> restoringAfter(View* leaving, std::function<void()> done) {
    // done runs before the restore, so it still sees the view as the animation left it.
    return [saved = Saved(leaving), done = std::move(done)] {
        if (done) {
            done();
        }
        saved.restore();
    };
}

// Folds `out` to a line, then unfolds `in` to `end`, each half of the flip's time; then `done`.
void flip(View* out, View* in, const QTransform& end, std::function<void()> done) {
    const double seconds = ModalTransition::kFlipSeconds / 2;
    // The second half starts from the first's completion whether or not it finished; the QPointer
    // checks skip views destroyed in between.
    Animation::animate(
        seconds,
        [out = QPointer<View>(out)] {
            if (out) {
                out->setViewTransform(kFolded);
            }
        },
        [seconds, in = QPointer<View>(in), end, done = std::move(done)](bool) {
            Animation::animate(
                seconds,
                [in, end] {
                    if (in) {
                        in->setViewTransform(end);
                    }
                },
                [done](bool) { done(); });
        },
        Animation::Curve::EaseIn);
}

}  // namespace

void ModalTransition::present(Style style, View* covered, View* incoming, bool animated,
                              std::function<void()> done) {
    const std::function<void()> finish = restoringAfter(covered, std::move(done));
    if (!animated || !incoming) {
        finish();
        return;
    }
    QPointer<View> in(incoming);
    switch (style) {
        case Style::CoverVertical: {
            // The incoming view starts one travel height below its place. Example: a superview 480
            // high and a centre y of 240 start it at y 720, and it slides back to 240.
            const QPointF end = incoming->center();
            incoming->setCenter(end + QPointF(0, travelHeight(incoming)));
            Animation::animate(
                kCoverVerticalSeconds, [in, end] { in->setCenter(end); },
                [finish](bool) { finish(); });
            return;
        }
        case Style::CrossDissolve: {
            // Fades from transparent up to the alpha the view had, not to 1.
            const qreal end = incoming->alpha();
            incoming->setAlpha(0);
            Animation::animate(
                kCrossDissolveSeconds, [in, end] { in->setAlpha(end); },
                [finish](bool) { finish(); });
            return;
        }
        case Style::FlipHorizontal: {
            const QTransform end = incoming->viewTransform();
            // Folded before the flip starts, so it stays a line while the covered view folds.
            incoming->setViewTransform(kFolded);
            flip(covered, incoming, end, finish);
            return;
        }
    }
}

void ModalTransition::dismiss(Style style, View* outgoing, View* uncovered, bool animated,
                              std::function<void()> done) {
    const std::function<void()> finish = restoringAfter(outgoing, std::move(done));
    if (!animated || !outgoing) {
        finish();
        return;
    }
    QPointer<View> out(outgoing);
    switch (style) {
        case Style::CoverVertical: {
            // Slides down by one travel height; the restore afterwards puts its centre back.
            const QPointF end = outgoing->center() + QPointF(0, travelHeight(outgoing));
            Animation::animate(
                kCoverVerticalSeconds, [out, end] { out->setCenter(end); },
                [finish](bool) { finish(); });
            return;
        }
        case Style::CrossDissolve:
            Animation::animate(
                kCrossDissolveSeconds, [out] { out->setAlpha(0); }, [finish](bool) { finish(); });
            return;
        case Style::FlipHorizontal: {
            // With no uncovered view the second half animates nothing and only its time passes
            // before finish.
            const QTransform end = uncovered ? uncovered->viewTransform() : QTransform();
            if (uncovered) {
                uncovered->setViewTransform(kFolded);
            }
            flip(outgoing, uncovered, end, finish);
            return;
        }
    }
}

}  // namespace platform
