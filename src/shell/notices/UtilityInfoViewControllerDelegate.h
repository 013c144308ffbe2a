// What the notice web page tells the service that opened it.
#pragma once

class UtilityInfoViewController;

class UtilityInfoViewControllerDelegate {
public:
    virtual ~UtilityInfoViewControllerDelegate() = default;
    // The page has gone (Cancel, or closed otherwise).
    virtual void didClickCancel(UtilityInfoViewController* controller) {}
};
