// PstActivityCover: the activity display's blocking view. It lies transparent over the whole key
// window while work goes on and swallows every touch meant for the screens beneath, except the
// touches that land on its way out: a view of the screen beneath (a form's bar, whose Cancel gives
// the work up) that stays open to touches while it shows in the same window. Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/View.h"

class PstActivityCover : public platform::View {
    Q_OBJECT
public:
    explicit PstActivityCover(const QRectF& frame);

    platform::View* wayOut() const { return m_wayOut; }
    // nullptr: every touch is swallowed.
    void setWayOut(platform::View* view) { m_wayOut = view; }

    // Inside the cover and not on its way out.
    bool pointInside(const QPointF& point) const override;

private:
    QPointer<platform::View> m_wayOut;
};
