/*
 * Hosts the warp's render view and the handle above it. It passes every touch to the handle and
 * asks the render view to warp again from the handle's centre and radius. The first reloadData
 * call creates both subviews and uploads the texture picture; before that, the touch, warp and
 * image calls do nothing. setOperatorType shows or hides the handle for Distort and Preview.
 */
#include "factory/tools/DistortView.h"

#include <QPainter>

#include <cmath>

#include "platform/ui/Window.h"
#include "shell/image/ImageData.h"
#include "shell/image/ImageFit.h"

namespace {

// Truncates, then rounds up to a multiple of 4: 301.7 becomes 304, and 300.9 becomes 300.
int roundedUpToFour(qreal side) {
    const int whole = static_cast<int>(side);
    return (whole + 3) / 4 * 4;
}

}  // namespace

DistortView::DistortView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setOperatorType(Preview);
}

// The photo is stretched into the rounded size, which can differ slightly from the fitted one. A
// failed bitmap gives a null image.
QImage DistortView::texturePicture(const QImage& photo) {
    const QSizeF fitted = AspectFitImageToSize(photo, kMaxTextureSide, kMaxTextureSide);
    const int width = roundedUpToFour(fitted.width());
    const int height = roundedUpToFour(fitted.height());
    QImage picture = MyCreateBitmapContext(width, height);
    if (picture.isNull()) {
        return {};
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), photo);
    return picture;
}

void DistortView::reloadData() {
    const QRectF photoFrame = m_srcImageView ? m_srcImageView->frame() : bounds();
    // Both subviews are made on the first call only; later calls just hide the render view and
    // reset the handle.
    if (!m_distortEAGLView) {
        m_distortEAGLView = new DistortEAGLView(photoFrame);
        // Touches pass through to the canvas.
        m_distortEAGLView->setUserInteractionEnabled(false);
        if (const platform::Window* screen = window()) {
            m_distortEAGLView->setContentScaleFactor(screen->scale());
        }
        connect(m_distortEAGLView, &DistortEAGLView::renderFailed, this,
                &DistortView::renderFailed);
        addSubview(m_distortEAGLView);
        const QImage photo = m_srcImageView ? m_srcImageView->image() : QImage();
        m_distortEAGLView->loadImageTexture(texturePicture(photo));
    }
    // Hidden on every reload; setOperatorType(Distort) shows it again.
    m_distortEAGLView->setHidden(true);
    if (!m_operationView) {
        m_operationView = new DistortOperation(photoFrame);
        m_operationView->setUserInteractionEnabled(false);
        // Placed above the render view, so the ring is drawn over the warp.
        insertSubviewAboveSubview(m_operationView, m_distortEAGLView);
    }
    m_operationView->reloadData();
    // Warps only when the render view reports ready and holds a texture; texID 0 means none was
    // uploaded.
    if (m_distortEAGLView->isReady() && m_distortEAGLView->input().texID != 0) {
        redrawWarp();
    }
}

void DistortView::setOperatorType(int type) {
    m_operatorType = type;
    if (type == Distort) {
        if (m_operationView) {
            m_operationView->setHidden(false);
        }
        if (m_distortEAGLView && m_distortEAGLView->isHidden()) {
            m_distortEAGLView->setHidden(false);
        }
    } else if (type == Preview) {
        if (m_operationView) {
            m_operationView->setHidden(true);
        }
    }
}

void DistortView::redrawWarp() {
    if (m_distortEAGLView && m_operationView) {
        m_distortEAGLView->refreshWithOperationRadius(m_operationView->operatorCenter(),
                                                      m_operationView->operatorRadius());
    }
}

void DistortView::resetPower(float power) {
    if (m_distortEAGLView) {
        m_distortEAGLView->refreshPower(power);
    }
}

void DistortView::prepareBigImage() {
    if (m_distortEAGLView && m_srcImageView) {
        m_distortEAGLView->prepareBigImage(m_srcImageView->image());
    }
}

void DistortView::requestBigImage(SaveImageDelegate* delegate) {
    if (m_distortEAGLView) {
        m_distortEAGLView->requestBigImage(delegate,
                                           m_srcImageView ? m_srcImageView->image() : QImage());
    }
}

QImage DistortView::makeCurrentImage() const {
    return m_distortEAGLView ? m_distortEAGLView->getCurrentLayerImage() : QImage();
}

void DistortView::touchesBegan(const platform::TouchList& touches) {
    if (m_operationView) {
        m_operationView->touchesBegan(touches);
    }
}

void DistortView::touchesMoved(const platform::TouchList& touches) {
    if (m_operationView) {
        m_operationView->touchesMoved(touches);
        // Warps again on every move so the picture follows the drag. touchesBegan does not, since
        // it changes no centre or radius.
        redrawWarp();
    }
}

void DistortView::touchesEnded(const platform::TouchList& touches) {
    if (m_operationView) {
        m_operationView->touchesEnded(touches);
        redrawWarp();
    }
}

void DistortView::touchesCancelled(const platform::TouchList& touches) {
    touchesEnded(touches);
}
