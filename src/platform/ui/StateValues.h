// StateValues: what a control shows in each of its states (titles, colours, art).
#pragma once

#include <QHash>

#include "platform/ui/Control.h"

namespace platform {

// Values kept per control state. A state without its own value shows the Normal state's value,
// as the phone does (Selected|Highlighted falls back to Normal, not to Selected).
template <typename T>
class StateValues {
public:
    void set(ControlStates state, const T& value) { m_values.insert(state.toInt(), value); }
    void remove(ControlStates state) { m_values.remove(state.toInt()); }
    bool has(ControlStates state) const { return m_values.contains(state.toInt()); }
    T exact(ControlStates state) const { return m_values.value(state.toInt()); }
    T value(ControlStates state) const {
        const auto it = m_values.constFind(state.toInt());
        return it != m_values.constEnd() ? *it : exact(ControlState::Normal);
    }

private:
    QHash<unsigned, T> m_values;
};

}  // namespace platform
