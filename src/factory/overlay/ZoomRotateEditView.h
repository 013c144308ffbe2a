// ZoomRotateEditView: the wrapper of one overlay element (an image or a text label) on a photo
// view. It is 54 points larger than the element on every side, holds the element and, on top, the
// handle view. It takes no touches itself: the layer that owns it forwards the active element's
// touch as points in the wrapper's parent (the photo view), and the wrapper moves, stretches,
// rotates about its centre or deletes itself. It rescales with the photo view (setZoomTimes) and
// refits a label's font to its box. Main thread only.
#pragma once

#include <QPointer>

#include "factory/overlay/ZoomRotateEditFrameView.h"
#include "platform/ui/Font.h"

namespace platform {
class Label;
}

class ZoomRotateEditView : public platform::View {
    Q_OBJECT
public:
    static constexpr qreal kMargin = ZoomRotateEditFrameView::kMargin;
    // An element is never stretched below this side, so it can always be seen, hit and moved.
    static constexpr qreal kMinElementSide = 18;
    // Fitted fonts stay below this size.
    static constexpr int kMaxFontSize = 200;

    explicit ZoomRotateEditView(platform::View* element, QObject* parent = nullptr);
    ~ZoomRotateEditView() override;

    // One step of a drag; `point` is in the wrapper's parent.
    void touchBegan(const QPointF& point);
    void touchMoved(const QPointF& point);
    void touchEnded(const QPointF& point);
    bool isTouchIn(const QPointF& point);
    bool isSelected(const QPointF& point);

    bool selected() const { return m_selected; }
    void setBeenSelected(bool selected);
    void setZoomTimes(float times);
    float zoomTimes() const { return m_zoomTimes; }
    float startFrameWidth() const { return m_startFrameWidth; }
    void setStartFrameWidth(float width) { m_startFrameWidth = width; }
    float zoomFrameAngle() const { return m_zoomFrameAngle; }
    int curEditType() const { return m_curEditType; }

    float imageAlphaValue() const;
    void setImageAlpha(float alpha);

    void setLableTextAlignment(platform::TextAlignment alignment);
    void setLableTextColor(const QColor& colour);
    void setLableTextFont(const QString& fontName);
    void resizeLable();
    // The largest whole point size below kMaxFontSize at which `text`, wrapped at word boundaries
    // into size's width, is no taller than size's height and, where any size lets it, breaks no
    // word: the longest word fits the width whole.
    static QFont findFitFontToSize(const QString& text, const QString& fontName,
                                   const QSizeF& size);

    platform::View* elementView() const { return m_elementView; }
    void setElementView(platform::View* view) { m_elementView = view; }
    QString curFontName() const { return m_curFontName; }
    void setCurFontName(const QString& name) { m_curFontName = name; }
    ZoomRotateEditFrameView* frameView() const { return m_frameView; }

private:
    platform::Label* label() const;
    QPointF pointInWrapper(const QPointF& point) const;
    void snapshot();
    void stretch(const QPointF& point);
    // Gives the wrapper the element's size plus the margins about `centre`, unrotated.
    void placeAbout(const QPointF& centre, const QSizeF& elementSize);

    QPointer<ZoomRotateEditFrameView> m_frameView;
    QPointer<platform::View> m_elementView;
    int m_curEditType = 0;
    float m_clipStartOffsetX = 0;
    float m_clipStartOffsetY = 0;
    float m_clipStartAngleOffset = 0;
    float m_zoomFrameAngle = 0;
    float m_zoomStartAngleOffset = 0;
    QPointF m_startFingerPoint;
    float m_startFrameWidth = 0;
    float m_clipFrameAngle = 0;
    QTransform m_startTransform;
    bool m_selected = false;
    float m_zoomTimes = 1.0F;
    float m_startTimes = 0;
    QRectF m_imageViewStartRect;
    QPointF m_startCenterPoint;
    QString m_curFontName;
};
