// ActivityIndicatorView: the phone framework's spinning wheel of spokes.
//
// Styles white-large (37 points), white and gray (20 points); the view is made at its style's
// size. While animating it turns one spoke a tick, driven by a timer that runs only while the view
// is animating, shown and in a scene. With hidesWhenStopped (the default) it is hidden whenever it
// is not animating, so a new indicator is hidden until started.
//
// Not reproduced: custom colours.
#pragma once

#include <QTimer>

#include "platform/ui/View.h"

namespace platform {

// In the phone's order.
enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
    Q_OBJECT
public:
    explicit ActivityIndicatorView(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White,
        QObject* parent = nullptr);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    // Whether the spin timer runs now.
    bool isSpinning() const { return m_timer.isActive(); }

    static qreal sizeForStyle(ActivityIndicatorViewStyle style);
    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void updateTimer();

    ActivityIndicatorViewStyle m_style;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
    QTimer m_timer;
};

}  // namespace platform
