// DistortView: the distort tool's canvas. It holds the screen's photo view (the undistorted
// photo), above it the GL view with the warped photo (DistortEAGLView) and above that the handle
// (DistortOperation). Touches on the canvas go to the handle; each move and lift redraws the warp
// with the handle's centre and radius.
//
// The GL view's texture is the photo fitted into 1024 x 1024 (sides whole multiples of 4); the GL
// view is made once, on the first reloadData, and hidden until distort mode shows it. When the
// renderer cannot start or a draw fails, renderFailed is emitted. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "factory/editor/FacImageView.h"
#include "factory/tools/DistortEAGLView.h"
#include "factory/tools/DistortOperation.h"
#include "platform/ui/View.h"

class SaveImageDelegate;

class DistortView : public platform::View {
    Q_OBJECT
public:
    enum OperatorType { Preview = 0, Distort = 1 };
    static constexpr int kMaxTextureSide = 1024;

    explicit DistortView(const QRectF& frame = {}, QObject* parent = nullptr);

    // Makes the GL view and the handle when missing, hides the GL view, resets the handle and
    // redraws the warp.
    void reloadData();
    // Distort shows the handle and the GL view; Preview hides the handle only.
    void setOperatorType(int type);
    int operatorType() const { return m_operatorType; }

    void resetPower(float power);
    // Readies the photo view's full-size picture for requestBigImage, so that Apply only draws.
    void prepareBigImage();
    // The photo view's full-size picture, warped, delivered to the delegate (not retained).
    void requestBigImage(SaveImageDelegate* delegate);
    // The warped picture at screen size.
    QImage makeCurrentImage() const;
    // The texture picture made from a photo: fitted into 1024 x 1024, sides multiples of 4.
    [[nodiscard]] static QImage texturePicture(const QImage& photo);

    FacImageView* srcImageView() const { return m_srcImageView; }
    void setSrcImageView(FacImageView* imageView) { m_srcImageView = imageView; }
    DistortEAGLView* distortEAGLView() const { return m_distortEAGLView; }
    DistortOperation* operationView() const { return m_operationView; }

    void touchesBegan(const platform::TouchList& touches) override;
    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;
    void touchesCancelled(const platform::TouchList& touches) override;

signals:
    void renderFailed();

private:
    void redrawWarp();

    QPointer<FacImageView> m_srcImageView;
    QPointer<DistortEAGLView> m_distortEAGLView;
    QPointer<DistortOperation> m_operationView;
    int m_operatorType = Preview;
};
