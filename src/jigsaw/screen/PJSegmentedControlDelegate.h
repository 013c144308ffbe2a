// Told when the user picks another segment of a PJSegmentedControl. Required.
#pragma once

class PJSegmentedControl;

class PJSegmentedControlDelegate {
public:
    virtual ~PJSegmentedControlDelegate() = default;
    virtual void thePJSegmentedControlValueChanged(PJSegmentedControl* control) = 0;
};
