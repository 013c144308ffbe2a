// What an MTView tells its owner for each touch phase: the touches it handled (the responding
// set) and the ones it did not (the remaining set), so that a stack of such views can pass the
// unhandled touches on. Every method is required.
#pragma once

#include "platform/ui/Touch.h"

class MTView;

class MTViewDelegate {
public:
    virtual ~MTViewDelegate() = default;

    virtual void MTViewTouchesBeganRespondingSetWithEvent(MTView* view,
                                                          const platform::TouchList& touches) = 0;
    virtual void MTViewTouchesMovedRespondingSetWithEvent(MTView* view,
                                                          const platform::TouchList& touches) = 0;
    virtual void MTViewTouchesEndedRespondingSetWithEvent(MTView* view,
                                                          const platform::TouchList& touches) = 0;
    virtual void MTViewTouchesBeganRemainingSetWithEvent(MTView* view,
                                                         const platform::TouchList& touches) = 0;
    virtual void MTViewTouchesMovedRemainingSetWithEvent(MTView* view,
                                                         const platform::TouchList& touches) = 0;
    virtual void MTViewTouchesEndedRemainingSetWithEvent(MTView* view,
                                                         const platform::TouchList& touches) = 0;
};
