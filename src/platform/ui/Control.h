// Control: the phone framework's target-action base for buttons, switches, sliders and the like.
//
// A control tracks one touch the phone's way: TouchDown when it begins (plus TouchDownRepeat when
// the touch's tap count is above one); while it moves, the control is highlighted when the touch
// lies within the bounds grown by `kTrackingMargin` points on every side, with TouchDragInside /
// TouchDragOutside on each move and TouchDragEnter / TouchDragExit when crossing that edge; on
// release TouchUpInside or TouchUpOutside by the same area; TouchCancel when the touch is taken
// away. Subclasses refine tracking through the begin/continue/end/cancel hooks.
//
// A disabled control still answers hit tests (the touch falls to it, not to what lies beneath) but
// ignores the touch: it sends nothing and passes the touch on to its superview, as a view that
// does not handle touches does.
//
// Not reproduced: selector-based actions (an action is a callable), event objects, several
// events in one mask.
#pragma once

#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <functional>
#include <optional>

#include "platform/ui/View.h"

namespace platform {

enum class ControlEvent {
    TouchDown,
    TouchDownRepeat,
    TouchDragInside,
    TouchDragOutside,
    TouchDragEnter,
    TouchDragExit,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
    EditingDidBegin,
    EditingChanged,
    EditingDidEnd,
    EditingDidEndOnExit,
};

// One state is a combination of flags; Normal is no flag at all.
enum class ControlState : unsigned { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
Q_DECLARE_FLAGS(ControlStates, ControlState)

// The phone's edge insets (top, left, bottom, right) as Qt margins.
inline QMarginsF edgeInsetsMake(qreal top, qreal left, qreal bottom, qreal right) {
    return QMarginsF(left, top, right, bottom);
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
    Q_OBJECT
public:
    static constexpr qreal kTrackingMargin = 70;

    explicit Control(const QRectF& frame = {}, QObject* parent = nullptr);
    ~Control() override;

    // Runs `action` whenever `event` is sent. The action is skipped (and forgotten) once a
    // non-null `target` is destroyed; a null target means the action always runs.
    void addTarget(QObject* target, std::function<void()> action, ControlEvent event);
    // Forgets the target's actions, for one event or for all.
    void removeTarget(QObject* target, std::optional<ControlEvent> event = std::nullopt);
    int actionCount(ControlEvent event) const;
    // Runs the actions of `event` in the order they were added. Safe if an action deletes this.
    void sendActionsForControlEvents(ControlEvent event);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlStates state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    bool isTracking() const { return m_tracking; }
    // Whether the tracked touch is within the tracking area (bounds grown by the margin).
    bool isTouchInside() const { return m_touchInside; }

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

protected:
    // Tracking hooks. Returning false from begin or continue stops the hook calls for this touch
    // (the touch events above are still sent); a touch declined at begin does not highlight.
    // isTracking() and isTouchInside() describe the touch while the hooks run.
    virtual bool beginTrackingWithTouch(const Touch& touch);
    virtual bool continueTrackingWithTouch(const Touch& touch);
    virtual void endTrackingWithTouch(const Touch& touch);
    virtual void cancelTracking();
    // Called after enabled, selected or highlighted changed; the default repaints.
    virtual void stateDidChange();

private:
    struct Entry {
        QPointer<QObject> target;
        bool hasTarget = false;
        std::function<void()> action;
        ControlEvent event;
    };

    bool inTrackingArea(const Touch& touch) const;
    const Touch* trackedTouch(const TouchList& touches) const;
    void stopTracking();

    QList<Entry> m_entries;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    ContentHorizontalAlignment m_hAlign = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_vAlign = ContentVerticalAlignment::Center;
    std::optional<int> m_touchId;
    bool m_tracking = false;
    bool m_touchInside = false;
    bool m_highlightsTouch = false;
    // The tracked touch was dropped (the control got disabled); its remaining phases are eaten.
    bool m_dropped = false;
};

}  // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::ControlStates)
