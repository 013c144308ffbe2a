// PJControlBarSource: what the collage screen's control bar shows and does. It holds the screen's
// list of control buttons (name, art, action, gap above) and answers the bar: one button per
// entry, 33 points high, a tap runs the entry's action. The screen sets a new list when its mode
// or editing state changes. A child of the screen; main thread only.
#pragma once

#include <QList>
#include <QObject>

#include "jigsaw/screen/ControlButton.h"
#include "jigsaw/screen/PJControlBarDataSource.h"
#include "jigsaw/screen/PJControlBarDelegate.h"

class PJControlBarSource : public QObject,
                           public PJControlBarDataSource,
                           public PJControlBarDelegate {
public:
    explicit PJControlBarSource(QObject* parent = nullptr) : QObject(parent) {}

    const QList<ControlButton>& buttons() const { return m_buttons; }
    void setButtons(QList<ControlButton> buttons) { m_buttons = std::move(buttons); }

    int controlBarNumberOfButtons(PJControlBar* bar) override;
    platform::Button* controlBarCellAtIndex(PJControlBar* bar, int index) override;
    float controlBarIntervalForCellAtIndex(PJControlBar* bar, int index) override;
    float controlBarHeightForCellAtIndex(PJControlBar* bar, int index) override;
    void controlBarDidSelectCellAtIndex(PJControlBar* bar, int index) override;

private:
    QList<ControlButton> m_buttons;
};
