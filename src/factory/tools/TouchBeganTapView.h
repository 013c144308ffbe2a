// TouchBeganTapView: a canvas that pans and zooms its picture like TapDetectingView and also
// tells its delegate where each touch began (tapDetectingViewGotTouchBeganAtPoint), so a tool
// screen can react to the first touch on the picture. Main thread only.
#pragma once

#include "factory/editor/TapDetectingView.h"
#include "platform/ui/ImageView.h"

class TouchBeganTapView : public TapDetectingView {
    Q_OBJECT
public:
    explicit TouchBeganTapView(const QRectF& frame = {}, QObject* parent = nullptr);

    void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
};
