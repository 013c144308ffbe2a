// FacDrawBaseView: the brush tools' canvas. The picture view (tapSubview) shows a paint layer; a
// back image view lies exactly under it with the same frame. A stroke clears the paint layer
// along the finger's path, so the back image shows through; what the back image holds decides
// what the brush does (a solid colour, a grey copy, a pixelated copy, the untouched photo for the
// eraser). The layer lives in two bitmaps: one at the photo's pixel size and one at two thirds of
// it; while the finger moves only the small one is shown, the full one when it lifts. The
// cleared band is the data source's width in screen points at any zoom.
//
// Modes: 0 zoom (one finger pans, two zoom, no painting), 1 paint, 2 erase. Switching to 1 or 2
// first bakes the back image into the layer, so what is visible stays. Subclasses change what the
// layer and the back image start as through the hooks. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "factory/editor/TapDetectingView.h"
#include "factory/tools/DrawingViewDataSource.h"
#include "factory/tools/FacColorDO.h"

#include "factory/tools/FingerCircleView.h"
#include "platform/ui/ImageView.h"

class FacDrawBaseView : public TapDetectingView {
    Q_OBJECT
public:
    enum OperationType { kZoom = 0, kPaint = 1, kErase = 2 };

    explicit FacDrawBaseView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~FacDrawBaseView() override;

    // Makes the bitmaps and the back view when absent, then fills the layer
    // (copySourceImageToDraw). Existing bitmaps are reused, so a reset only refills them.
    void reloadData() override;
    void initBackImage();

    // Hooks.
    // Fills both bitmaps with the layer's starting picture (base: the photo).
    virtual void copySourceImageToDraw();
    virtual void switchOperationType(int type);
    // The back image of the present mode.
    virtual void resetBackImage();

    // One stroke segment from lastPoint to `point` (canvas coordinates) into `context`, whose
    // pixels are `zoomTimes` screen points each.
    void drawWithContextPointZoomTimes(QImage& context, const QPointF& point, double zoomTimes);
    // Bakes the back image into the full bitmap and returns the composite at the photo's size.
    QImage makeCurrentImage();
    // The picture view shows makeCurrentImage().
    void drawBigImage();

    void zoomAndMoveWithMiddlePointWithTimes(const QPointF& middlePoint, double times) override;
    void showFingerCircle(bool show);
    void setFingerRadius(float radius);

    void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;

    int operationType() const { return m_operationType; }
    DrawingViewDataSource* drawDataSource() const { return m_drawDataSource; }
    void setDrawDataSource(DrawingViewDataSource* source) { m_drawDataSource = source; }
    QImage srcImage() const { return m_srcImage; }
    void setSrcImage(const QImage& image) { m_srcImage = image; }
    QImage drawImage() const { return m_drawImage; }
    void setDrawImage(const QImage& image) { m_drawImage = image; }
    QImage smallImage() const { return m_smallImage; }
    QSizeF smallSize() const { return m_smallSize; }
    QImage& drawingContext() { return m_drawingContext; }
    QImage& smallContext() { return m_smallContext; }
    platform::ImageView* backView() const { return m_backView; }
    FingerCircleView* fingerCircle() const { return m_fingerCircle; }
    float pencilWidth() const { return m_pencilWidth; }
    void setPencilWidth(float width) { m_pencilWidth = width; }
    FacColorDO pencilColor() const { return m_pencilColor; }
    void setPencilColor(const FacColorDO& color) { m_pencilColor = color; }
    float alphaValue() const { return m_alphaValue; }
    void setAlphaValue(float alpha) { m_alphaValue = alpha; }
    QImage bufferImage() const { return m_bufferImage; }
    void setBufferImage(const QImage& image) { m_bufferImage = image; }
    int currentBlendMode() const { return m_currentBlendMode; }
    void setCurrentBlendMode(int mode) { m_currentBlendMode = mode; }
    // The picture the picture view shows.
    QImage shownImage() const;
    void showImage(const QImage& image);

protected:
    void setOperationType(int type) { m_operationType = type; }
    // Draws `image` over the whole of both bitmaps (replacing what was there), then snapshots.
    void fillLayerWith(const QImage& image);
    // The back image drawn under the layer in both bitmaps (destination over), then snapshots.
    void bakeBackImage();

private:
    int m_operationType = kZoom;
    DrawingViewDataSource* m_drawDataSource = nullptr;
    float m_alphaValue = 1;
    QImage m_bufferImage;
    QImage m_srcImage;
    QImage m_drawImage;
    float m_pencilWidth = 15;
    FacColorDO m_pencilColor;
    QPointer<FingerCircleView> m_fingerCircle;
    int m_currentBlendMode = 0;
    QPointer<platform::ImageView> m_backView;
    QImage m_drawingContext;
    QImage m_smallContext;
    QImage m_smallImage;
    QSizeF m_smallSize;
};
