// ProgressView: the phone framework's progress bar.
//
// The default style is a white rounded track filled with blue from the left; the bar style (for
// toolbars) is a dark track filled with light blue. Progress is kept between 0 and 1. Made with a
// style, the view is 150 points wide and 9 (default) or 11 (bar) tall.
//
// Not reproduced: animated progress changes, tint colours and track images.
#pragma once

#include "platform/ui/View.h"

namespace platform {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
    Q_OBJECT
public:
    explicit ProgressView(const QRectF& frame = {}, QObject* parent = nullptr);
    explicit ProgressView(ProgressViewStyle style, QObject* parent = nullptr);

    ProgressViewStyle progressViewStyle() const { return m_style; }
    void setProgressViewStyle(ProgressViewStyle style);
    float progress() const { return m_progress; }
    // Clamped to 0...1; not a number counts as 0.
    void setProgress(float progress);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    ProgressViewStyle m_style = ProgressViewStyle::Default;
    float m_progress = 0;
};

}  // namespace platform
