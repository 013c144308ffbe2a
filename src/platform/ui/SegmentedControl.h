// SegmentedControl: the phone framework's row of segments, one of which is selected.
//
// Segments show a title or a picture and share the width equally. Touching a segment selects it at
// once and sends ValueChanged (nothing when it was already selected); a momentary control lights
// the segment only while the finger is down and then returns to no selection. Styles plain,
// bordered and bar; the bar style is tinted with tintColor. The height follows the style, as on
// the phone (44, 40 and 30 points). Setting the selection in code sends nothing.
//
// Not reproduced: per-segment widths, content offsets, disabled segments, animated insertion.
#pragma once

#include <QImage>

#include "platform/ui/Control.h"

namespace platform {

enum class SegmentedControlStyle { Plain, Bordered, Bar };

class SegmentedControl : public Control {
    Q_OBJECT
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const QStringList& titles = {}, QObject* parent = nullptr);
    explicit SegmentedControl(const QList<QImage>& images, QObject* parent = nullptr);

    int numberOfSegments() const { return int(m_segments.size()); }
    void insertSegmentWithTitleAtIndexAnimated(const QString& title, int index, bool animated);
    void insertSegmentWithImageAtIndexAnimated(const QImage& image, int index, bool animated);
    void removeSegmentAtIndexAnimated(int index, bool animated);
    void removeAllSegments();
    void setTitleForSegmentAtIndex(const QString& title, int index);
    QString titleForSegmentAtIndex(int index) const;
    void setImageForSegmentAtIndex(const QImage& image, int index);
    QImage imageForSegmentAtIndex(int index) const;

    int selectedSegmentIndex() const { return m_selected; }
    // Out of range means no selection.
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }
    SegmentedControlStyle segmentedControlStyle() const { return m_style; }
    void setSegmentedControlStyle(SegmentedControlStyle style);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);

    QRectF rectForSegmentAtIndex(int index) const;
    // The segment under a point of the bounds, or kNoSegment.
    int segmentAtPoint(const QPointF& point) const;
    static qreal heightForStyle(SegmentedControlStyle style);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    // The titles, one per line.
    QString displayedText() const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    bool beginTrackingWithTouch(const Touch& touch) override;
    void endTrackingWithTouch(const Touch& touch) override;
    void cancelTracking() override;

private:
    struct Segment {
        QString title;
        QImage image;
    };

    void insertSegment(const Segment& segment, int index);
    void drawSegment(QPainter& painter, int index, const QRectF& rect, bool lit) const;

    QList<Segment> m_segments;
    int m_selected = kNoSegment;
    // The segment a momentary control lights while touched.
    int m_lit = kNoSegment;
    bool m_momentary = false;
    SegmentedControlStyle m_style = SegmentedControlStyle::Plain;
    QColor m_tint;
};

}  // namespace platform
