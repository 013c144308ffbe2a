/*
 * Tracks fingers on a view and turns their motion into a transform for the transform view. Each
 * phase sorts the incoming touches into those this view tracks and the rest, updates the stored
 * start points and newest touches, and reports both sets to the delegate. The shown transform is
 * m_originalTransform followed by transformForTouch. Whenever the tracked set changes,
 * updateOriginalTransform bakes that product into m_originalTransform and updateTouches moves
 * every start point to its newest location, so the gesture restarts from identity without a jump.
 */
#include "jigsaw/canvas/MTView.h"

#include <vector>

#include "jigsaw/canvas/MTGesture.h"

MTView::MTView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    loadData();
}

// Resets the gesture state: the current transform of the transform view, if one is set, becomes
// the base, and no finger is tracked.
void MTView::loadData() {
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
    if (m_transformView) {
        m_originalTransform = m_transformView->viewTransform();
    }
    m_startPoints.clear();
    m_latest.clear();
    m_bProcess = true;
}

void MTView::setTransformView(platform::View* view) {
    if (view == m_transformView) {
        return;
    }
    m_transformView = view;
    if (view) {
        m_originalTransform = view->viewTransform();
    }
}

bool MTView::respondsToTouch(const platform::Touch&) const {
    return true;
}

void MTView::splitTouchesCheckRespondedContainedTouchesUnContainedTouches(
    const platform::TouchList& touches, bool checkResponded, platform::TouchList& containedTouches,
    platform::TouchList& unContainedTouches) const {
    for (const platform::Touch& touch : touches) {
        // A touch already tracked stays handled in every phase; an untracked one counts only when
        // checkResponded is set, which only touchesBegan does.
        if (m_startPoints.count(touch.id) || (checkResponded && respondsToTouch(touch))) {
            containedTouches.append(touch);
        } else {
            unContainedTouches.append(touch);
        }
    }
}

// Points are measured in the transform view's superview, which the gesture transform does not
// move, so a finger held still keeps a still position while the view turns under it; without a
// transform view the own superview is used.
QPointF MTView::locationOf(const platform::Touch& touch) const {
    const platform::View* space = m_transformView ? m_transformView->superview() : superview();
    return touch.locationInView(space);
}

void MTView::noteLatest(const platform::TouchList& touches) {
    for (const platform::Touch& touch : touches) {
        // Only tracked ids are stored, so an untracked touch never enters m_latest.
        if (m_startPoints.count(touch.id)) {
            m_latest.insert(touch.id, touch);
        }
    }
}

QTransform MTView::transformForTouch() const {
    std::vector<MTTouchTrack> tracks;
    tracks.reserve(m_startPoints.size());
    // The std::map iterates by ascending id, so the two lowest ids are the pair the similarity is
    // built from; a finger with no newest touch contributes no motion because its current point
    // equals its start.
    for (const auto& [id, start] : m_startPoints) {
        const auto latest = m_latest.constFind(id);
        tracks.push_back({start, latest == m_latest.constEnd() ? start : locationOf(*latest)});
    }
    // Without a transform view the centre falls back to the origin.
    const QPointF center = m_transformView ? m_transformView->center() : QPointF();
    return transformForTouchTracks(tracks, center);
}

void MTView::updateOriginalTransform() {
    const QTransform result = m_originalTransform * transformForTouch();
    if (m_transformView) {
        m_transformView->setViewTransform(result);
    }
    m_originalTransform = result;
}

void MTView::cacheTouches(const platform::TouchList& touches) {
    for (const platform::Touch& touch : touches) {
        // A repeated id overwrites its start point, restarting that finger from where it is now.
        m_startPoints[touch.id] = locationOf(touch);
        m_latest.insert(touch.id, touch);
    }
}

// Called right after a bake: moving each start to its newest location makes transformForTouch the
// identity again, otherwise the baked motion would count twice, e.g. a finger that moved 10 points
// right would add another 10 on the next move.
void MTView::updateTouches() {
    for (auto& [id, start] : m_startPoints) {
        const auto latest = m_latest.constFind(id);
        if (latest != m_latest.constEnd()) {
            start = locationOf(*latest);
        }
    }
}

void MTView::removeTouches(const platform::TouchList& touches) {
    for (const platform::Touch& touch : touches) {
        m_startPoints.erase(touch.id);
        m_latest.remove(touch.id);
    }
}

void MTView::touchesBegan(const platform::TouchList& touches) {
    // The gesture so far is baked before new fingers join, so the earlier motion is kept and the
    // new finger set starts from identity.
    updateOriginalTransform();
    updateTouches();
    platform::TouchList contained;
    platform::TouchList remaining;
    splitTouchesCheckRespondedContainedTouchesUnContainedTouches(touches, true, contained,
                                                                 remaining);
    // The delegate may destroy this view; self tells whether it still exists before the second
    // call.
    QPointer<MTView> self(this);
    // With m_bProcess off the contained touches are neither tracked nor reported to either
    // delegate method.
    if (!contained.isEmpty() && m_bProcess) {
        cacheTouches(contained);
        if (MTViewDelegate* delegate = m_delegate.get()) {
            delegate->MTViewTouchesBeganRespondingSetWithEvent(this, contained);
        }
    }
    if (self && !remaining.isEmpty()) {
        if (MTViewDelegate* delegate = m_delegate.get()) {
            delegate->MTViewTouchesBeganRemainingSetWithEvent(this, remaining);
        }
    }
}

void MTView::touchesMoved(const platform::TouchList& touches) {
    platform::TouchList contained;
    platform::TouchList remaining;
    splitTouchesCheckRespondedContainedTouchesUnContainedTouches(touches, false, contained,
                                                                 remaining);
    QPointer<MTView> self(this);
    if (!contained.isEmpty()) {
        noteLatest(contained);
        if (m_transformView) {
            // m_originalTransform is left unchanged, so each move recomputes from the same base
            // and per-event results do not accumulate.
            m_transformView->setViewTransform(m_originalTransform * transformForTouch());
        }
        if (MTViewDelegate* delegate = m_delegate.get()) {
            delegate->MTViewTouchesMovedRespondingSetWithEvent(this, contained);
        }
    }
    if (self && !remaining.isEmpty()) {
        if (MTViewDelegate* delegate = m_delegate.get()) {
            delegate->MTViewTouchesMovedRemainingSetWithEvent(this, remaining);
        }
    }
}

void MTView::touchesEnded(const platform::TouchList& touches) {
    const platform::TouchList copy = touches;
    platform::TouchList contained;
    platform::TouchList remaining;
    splitTouchesCheckRespondedContainedTouchesUnContainedTouches(copy, false, contained, remaining);
    QPointer<MTView> self(this);
    if (!contained.isEmpty()) {
        // Final positions are recorded and baked before the ended fingers are dropped, so their
        // last motion is kept and any fingers still down continue from their current points.
        noteLatest(contained);
        updateOriginalTransform();
        updateTouches();
        removeTouches(contained);
        if (MTViewDelegate* delegate = m_delegate.get()) {
            delegate->MTViewTouchesEndedRespondingSetWithEvent(this, contained);
        }
    }
    if (self && !remaining.isEmpty()) {
        if (MTViewDelegate* delegate = m_delegate.get()) {
            delegate->MTViewTouchesEndedRemainingSetWithEvent(this, remaining);
        }
    }
}

void MTView::touchesCancelled(const platform::TouchList& touches) {
    touchesEnded(touches);
}
