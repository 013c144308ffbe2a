/*
 * Answers a PJControlBar from the held list of ControlButton entries. It gives the count, a new
 * custom button with the entry's icon, the entry's gap and a fixed height, and on a tap it runs
 * the entry's action.
 */
#include "jigsaw/screen/PJControlBarSource.h"

#include "jigsaw/screen/PJUIImage.h"
#include "platform/ui/Button.h"

using namespace platform;

namespace {

constexpr float kButtonHeight = 33;

}  // namespace

int PJControlBarSource::controlBarNumberOfButtons(PJControlBar* bar) {
    Q_UNUSED(bar);
    return int(m_buttons.size());
}

Button* PJControlBarSource::controlBarCellAtIndex(PJControlBar* bar, int index) {
    Q_UNUSED(bar);
    auto* button = new Button(ButtonType::Custom);
    // QList::value returns a default ControlButton for an index out of range rather than failing.
    button->setImageForState(getUIImageByName(m_buttons.value(index).iconName()),
                             ControlState::Normal);
    return button;
}

float PJControlBarSource::controlBarIntervalForCellAtIndex(PJControlBar* bar, int index) {
    Q_UNUSED(bar);
    return m_buttons.value(index).interval();
}

float PJControlBarSource::controlBarHeightForCellAtIndex(PJControlBar* bar, int index) {
    Q_UNUSED(bar);
    Q_UNUSED(index);
    return kButtonHeight;
}

void PJControlBarSource::controlBarDidSelectCellAtIndex(PJControlBar* bar, int index) {
    Q_UNUSED(bar);
    // Taps at indexes outside the list are ignored.
    if (index >= 0 && index < m_buttons.size()) {
        // A copy: the action may rebuild the list.
        const ControlButton button = m_buttons.at(index);
        button.perform();
    }
}
