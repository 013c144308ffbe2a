// ImageElementMngView: the touch layer of the overlay tools. Its photo view (tapSubview) carries
// the overlays as ZoomRotateEditView wrappers above the subviews it had at the first layout; the
// last one is drawn on top. In operation type 1 one finger edits the overlay it lands on (the
// active one keeps its handles even over another's centre); in type 0 it pans the photo. An
// opacity panel follows the active overlay. The photo view's zoom carries the overlays along,
// and getCurrentLayerImage flattens photo and overlays into an image of any size.
//
// After an overlay deletes itself no overlay is active, so the hidden handles of another overlay
// never take a touch. The text layer builds on this one. Main thread only.
#pragma once

#include <QPointer>

#include "factory/editor/TapDetectingView.h"
#include "platform/ui/Slider.h"

namespace platform {
class ImageView;
}

class ZoomRotateEditView;

class ImageElementMngView : public TapDetectingView {
    Q_OBJECT
public:
    static constexpr qreal kPanelHeight = 60;
    static constexpr qreal kPanelWidth = 320;
    // Overlays are first fitted into this square when a side is shorter.
    static constexpr qreal kSmallElementSide = 108;

    using TapDetectingView::TapDetectingView;

    void reloadData() override;
    void layoutSubviews() override;
    void switchOperationType(int type) { m_operationType = type; }
    int operationType() const { return m_operationType; }
    void setBottomView(platform::View* view);

    void addNewElement(platform::View* view);
    // Index among the photo view's subviews of the overlay a point (in this layer) is for;
    // elementStartIndex() - 1 when none.
    int getCurrentTouched(const QPointF& point);
    void clearSelected();
    void clearAllElements();
    int getTotalElementsCount() const;
    void refreshZoomTimes();
    QImage getCurrentLayerImage(const QSize& size);

    int curActiveElement() const { return m_curActiveElement; }
    int elementStartIndex() const { return m_elementStartIndex; }
    // The active overlay, or nothing.
    ZoomRotateEditView* activeElement() const;
    ZoomRotateEditView* elementAt(int index) const;
    platform::View* alphaSliderView() const { return m_alphaSliderView; }
    platform::Slider* alphaSlider() const { return m_alphaSlider; }
    void alphaSliderAction(platform::Slider* sender);

    void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    void twoFingersMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void handleDoubleTap() override {}

protected:
    // Shows the panel above the bottom view with the active overlay's opacity.
    void showAlphaPanel();
    void reportChanged();
    // Wraps `view` at `size`, centred on the layer, on top of the photo view's overlays; the
    // new overlay is active and the opacity panel shows. The delegate is not told.
    ZoomRotateEditView* placeNewElement(platform::View* view, const QSizeF& size);
    int noElement() const { return m_elementStartIndex - 1; }
    QPointF inPhoto(const QPointF& point) const;

private:
    void placePanelAboveBottom();

    int m_curActiveElement = -2;
    int m_elementStartIndex = -1;
    QPointer<platform::View> m_alphaSliderView;
    QPointer<platform::ImageView> m_alphaSliderBGImageView;
    QPointer<platform::Slider> m_alphaSlider;
    int m_operationType = 1;
    QPointer<platform::View> m_bottomView;
};
