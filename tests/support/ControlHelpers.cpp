/*
 * Turns each control event into a readable name, and keeps a recorder that subscribes to every
 * event of one control and appends the event's name to a list each time the control sends it.
 * Counts are read back by matching names, so the recorder and the name table must agree.
 */
#include "support/ControlHelpers.h"

namespace testsupport {

using platform::ControlEvent;

QString controlEventName(ControlEvent event) {
    switch (event) {
        case ControlEvent::TouchDown:
            return QStringLiteral("TouchDown");
        case ControlEvent::TouchDownRepeat:
            return QStringLiteral("TouchDownRepeat");
        case ControlEvent::TouchDragInside:
            return QStringLiteral("TouchDragInside");
        case ControlEvent::TouchDragOutside:
            return QStringLiteral("TouchDragOutside");
        case ControlEvent::TouchDragEnter:
            return QStringLiteral("TouchDragEnter");
        case ControlEvent::TouchDragExit:
            return QStringLiteral("TouchDragExit");
        case ControlEvent::TouchUpInside:
            return QStringLiteral("TouchUpInside");
        case ControlEvent::TouchUpOutside:
            return QStringLiteral("TouchUpOutside");
        case ControlEvent::TouchCancel:
            return QStringLiteral("TouchCancel");
        case ControlEvent::ValueChanged:
            return QStringLiteral("ValueChanged");
        case ControlEvent::EditingDidBegin:
            return QStringLiteral("EditingDidBegin");
        case ControlEvent::EditingChanged:
            return QStringLiteral("EditingChanged");
        case ControlEvent::EditingDidEnd:
            return QStringLiteral("EditingDidEnd");
        case ControlEvent::EditingDidEndOnExit:
            return QStringLiteral("EditingDidEndOnExit");
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an int.
    return QStringLiteral("?");
}

ControlEventRecorder::ControlEventRecorder(platform::Control* control) {
    // Every integer from TouchDown's value to EditingDidEndOnExit's value is registered, so any
    // value in that range without a case above would be recorded as "?".
    for (int e = int(ControlEvent::TouchDown); e <= int(ControlEvent::EditingDidEndOnExit); ++e) {
        const auto event = ControlEvent(e);
        // Each lambda captures its own copy of the event, so the recorded name is the event that
        // fired and not the loop's last value.
        control->addTarget(
            this, [this, event] { m_names.append(controlEventName(event)); }, event);
    }
}

// Counts by name, so count(e) is how often controlEventName(e) appears in the log; after clear()
// it is zero.
int ControlEventRecorder::count(ControlEvent event) const {
    return int(m_names.count(controlEventName(event)));
}

}  // namespace testsupport
