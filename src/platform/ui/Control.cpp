/*
 * Target-action list plus tracking of a single touch for controls. touchesBegan stores the touch
 * id, and the moved, ended and cancelled handlers find that touch by id, passing every other touch
 * on to View. The subclass hooks run only while m_tracking holds, and each hook or action may
 * delete the control, so a QPointer is checked after every call. Disabling during a touch sets
 * m_dropped, so the later phases of that touch are swallowed until stopTracking resets everything.
 */
#include "platform/ui/Control.h"

namespace platform {

Control::Control(const QRectF& frame, QObject* parent) : View(frame, parent) {}

Control::~Control() = default;

void Control::addTarget(QObject* target, std::function<void()> action, ControlEvent event) {
    // An empty callable is never stored.
    if (!action) {
        return;
    }
    // hasTarget is kept apart because a null QPointer can't tell "no target given" from "target
    // destroyed".
    m_entries.append(Entry{target, target != nullptr, std::move(action), event});
}

void Control::removeTarget(QObject* target, std::optional<ControlEvent> event) {
    m_entries.removeIf([&](const Entry& entry) {
        // A null target matches only actions added without a target, never every action.
        const bool sameTarget = target ? entry.target.data() == target : !entry.hasTarget;
        return sameTarget && (!event || entry.event == *event);
    });
}

int Control::actionCount(ControlEvent event) const {
    int count = 0;
    for (const Entry& entry : m_entries) {
        // Actions whose target is gone but not yet purged are not counted.
        count += entry.event == event && (!entry.hasTarget || entry.target) ? 1 : 0;
    }
    return count;
}

void Control::sendActionsForControlEvents(ControlEvent event) {
    // Forget actions of destroyed targets first, then run a copy: an action may add or remove
    // actions, or delete this control.
    m_entries.removeIf([](const Entry& entry) { return entry.hasTarget && !entry.target; });
    QList<Entry> toRun;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.event == event) {
            toRun.append(entry);
        }
    }
    for (const Entry& entry : std::as_const(toRun)) {
        // A target an earlier action destroyed gets no call.
        if (!entry.hasTarget || entry.target) {
            entry.action();
        }
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    // Only while a touch is tracked; m_touchId stays set so the rest of that touch is recognised
    // and eaten.
    if (!enabled && m_touchId) {
        // The touch in progress ends without events, as new touches would be ignored.
        m_tracking = false;
        m_touchInside = false;
        m_dropped = true;
        m_highlighted = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) {
        return;
    }
    m_highlighted = highlighted;
    stateDidChange();
}

ControlStates Control::state() const {
    // Flags combine: highlighted and disabled gives 1 | 2 = 3.
    ControlStates state = ControlState::Normal;
    if (m_highlighted) {
        state |= ControlState::Highlighted;
    }
    if (!m_enabled) {
        state |= ControlState::Disabled;
    }
    if (m_selected) {
        state |= ControlState::Selected;
    }
    return state;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    m_hAlign = alignment;
    setNeedsLayout();
    update();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    m_vAlign = alignment;
    setNeedsLayout();
    update();
}

void Control::stateDidChange() {
    update();
}

bool Control::beginTrackingWithTouch(const Touch&) {
    // By default every touch is accepted, so the control highlights.
    return true;
}

bool Control::continueTrackingWithTouch(const Touch&) {
    return true;
}

void Control::endTrackingWithTouch(const Touch&) {}

void Control::cancelTracking() {}

bool Control::inTrackingArea(const Touch& touch) const {
    const qreal m = kTrackingMargin;
    // A 100×40 control accepts points from -70 to 170 across and from -70 to 110 down, so a touch
    // at x 150 still counts as inside.
    return bounds().adjusted(-m, -m, m, m).contains(touch.locationInView(this));
}

const Touch* Control::trackedTouch(const TouchList& touches) const {
    if (!m_touchId) {
        return nullptr;
    }
    for (const Touch& touch : touches) {
        if (touch.id == *m_touchId) {
            return &touch;
        }
    }
    return nullptr;
}

void Control::stopTracking() {
    m_touchId.reset();
    m_tracking = false;
    m_touchInside = false;
    m_highlightsTouch = false;
    m_dropped = false;
}

void Control::touchesBegan(const TouchList& touches) {
    // Only the first touch of the list is tracked; any touch while one is tracked goes to View.
    if (!m_enabled || m_touchId || touches.isEmpty()) {
        View::touchesBegan(touches);
        return;
    }
    const Touch& touch = touches.first();
    m_touchId = touch.id;
    // The touch began on the control, so it starts inside.
    m_touchInside = true;
    QPointer<Control> self(this);
    m_tracking = beginTrackingWithTouch(touch);
    if (!self) {
        return;
    }
    // A control that declines the touch (a slider touched off its thumb) does not light up.
    m_highlightsTouch = m_tracking;
    setHighlighted(m_highlightsTouch);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    // The TouchDown action may have deleted the control.
    if (self && touch.tapCount > 1) {
        sendActionsForControlEvents(ControlEvent::TouchDownRepeat);
    }
}

void Control::touchesMoved(const TouchList& touches) {
    const Touch* touch = trackedTouch(touches);
    if (!touch) {
        View::touchesMoved(touches);
        return;
    }
    // A dropped touch sends nothing more.
    if (m_dropped) {
        return;
    }
    // Kept to detect crossing the tracking edge for Enter/Exit.
    const bool wasInside = m_touchInside;
    m_touchInside = inTrackingArea(*touch);
    QPointer<Control> self(this);
    if (m_tracking) {
        m_tracking = continueTrackingWithTouch(*touch);
        if (!self) {
            return;
        }
    }
    // Lights only if the touch was accepted at begin and is inside now.
    setHighlighted(m_highlightsTouch && m_touchInside);
    if (m_touchInside != wasInside) {
        sendActionsForControlEvents(m_touchInside ? ControlEvent::TouchDragEnter
                                                  : ControlEvent::TouchDragExit);
        if (!self) {
            return;
        }
    }
    sendActionsForControlEvents(m_touchInside ? ControlEvent::TouchDragInside
                                              : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const TouchList& touches) {
    const Touch* found = trackedTouch(touches);
    if (!found) {
        View::touchesEnded(touches);
        return;
    }
    if (m_dropped) {
        stopTracking();
        return;
    }
    const Touch touch = *found;
    m_touchInside = inTrackingArea(touch);
    // Taken before stopTracking, which clears m_touchInside.
    const bool inside = m_touchInside;
    QPointer<Control> self(this);
    if (m_tracking) {
        endTrackingWithTouch(touch);
        if (!self) {
            return;
        }
    }
    // Reset before the actions, so an action sees an idle control and a new touch can begin.
    stopTracking();
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside
                                       : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchList& touches) {
    if (!trackedTouch(touches)) {
        View::touchesCancelled(touches);
        return;
    }
    if (m_dropped) {
        stopTracking();
        return;
    }
    QPointer<Control> self(this);
    if (m_tracking) {
        cancelTracking();
        if (!self) {
            return;
        }
    }
    stopTracking();
    setHighlighted(false);
    // Sent after the reset, the same way as TouchUp.
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace platform
