// DistortEAGLView: the view that shows a photo warped by ESDistortRenderer. It owns an OpenGL ES
// 1.1 context (DistortGLContext), the photo's texture and a framebuffer object the size of the
// view in pixels (its bounds times contentScaleFactor); each drawView renders the mesh into it and
// reads the pixels back into the picture the view paints.
//
// A full-size rendering (requestBigImage) warps another copy of the photo, at its own size, so the
// warp lands on the same picture content as in the view; it is delivered to the delegate from a
// zero-second timer, so a loading overlay shown just before is drawn first.
//
// Every GL step that can fail is checked: a step that fails is logged, leaves the last good
// picture alone (or none) and is reported through lastFailure() and renderFailed; nothing black
// or half-drawn is ever handed out as a result. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>

#include "factory/tools/DistortGLContext.h"
#include "factory/tools/DistortGLFunctions.h"
#include "factory/tools/ESDistortRenderer.h"
#include "factory/tools/SaveImageDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

class DistortEAGLView : public platform::View {
    Q_OBJECT
public:
    explicit DistortEAGLView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~DistortEAGLView() override;

    // Whether the GL context was made (see lastFailure when not).
    bool isReady() const { return m_context && m_context->isValid(); }
    std::optional<DistortGLStep> lastFailure() const { return m_lastFailure; }

    // Uploads the picture as the texture and draws; false (and renderFailed) when a step failed.
    bool loadImageTexture(const QImage& image);
    // Renders into the framebuffer and reads the frame back; false when a step failed.
    bool drawView();
    void refreshPower(float power);
    void refreshWithOperationRadius(const QPointF& center, float radius);

    // The last frame drawn, at the view's pixel size; null before the first good draw.
    QImage getCurrentLayerImage() const { return m_layerImage; }
    // `source` warped as the view shows its texture, at the source's own size; null on failure.
    [[nodiscard]] QImage getBigImage(const QImage& source);
    // Uploads the full-size picture ahead of getBigImage, which then only draws and reads; false
    // when it cannot be uploaded (getBigImage tries again).
    bool prepareBigImage(const QImage& source);
    // getBigImage from a zero-second timer, answered through the delegate (not retained).
    void requestBigImage(SaveImageDelegate* delegate, const QImage& source);
    bool isBigImageRequested() const { return m_requestBigImage; }

    // Frees the texture, framebuffer, renderbuffer and context; the view draws nothing after.
    void releaseOpenGL();

    // Pixels per point of the rendered frame (1 by default).
    qreal contentScaleFactor() const { return m_contentScale; }
    void setContentScaleFactor(qreal scale);

    ESDistortRenderer* distortRenderer() { return m_distortRenderer.get(); }
    const TextureInfo& input() const { return m_input; }
    const RendererCaps& renderer() const { return m_renderer; }
    // Narrows what the driver is taken to allow (the texture is uploaded again on the next load).
    void setRenderer(const RendererCaps& caps) { m_renderer = caps; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

signals:
    // Loading the texture or a draw failed; lastFailure() says which step. (A full-size
    // rendering reports to its delegate instead.)
    void renderFailed();

private:
    void initEAGLLayer();
    bool failed(DistortGLStep step, const QString& what);
    // Makes the framebuffer hold a colour renderbuffer of the given pixel size and binds it.
    bool ensureFramebuffer(int width, int height);
    // Draws the black ground and the mesh over a frame of `size` points into the bound
    // framebuffer: the part `band` of the frame (GL coordinates, y upward) fills `pixels`.
    void renderScene(const QSizeF& size, const QRectF& band, const QSize& pixels,
                     const TextureInfo& texture);
    // A frame of the texture at width x height pixels, drawn and read band by band.
    QImage renderBands(const TextureInfo& texture, int width, int height);
    // The bound framebuffer's pixels, upright, or a null image when GL reports an error.
    QImage readGLPixelsImageGlHeight(int width, int height);
    // Reads the bound framebuffer's lowest rows as RGBA; false when GL reports an error.
    bool readGLPixelsInto(uchar* rows, int width, int height);
    static QImage uprightImage(QImage glRows);
    QSize pixelSize() const;
    void deliverBigImage();
    // The full-size picture's texture, kept while the same picture is asked for.
    bool uploadBigTexture(const QImage& source);

    std::unique_ptr<ESDistortRenderer> m_distortRenderer;
    platform::DelegatePointer<SaveImageDelegate> m_saveImageDelegate;
    std::unique_ptr<DistortGLContext> m_context;
    GLuint m_defaultFramebuffer = 0;
    GLuint m_colorRenderbuffer = 0;
    int m_backingWidth = 0;
    int m_backingHeight = 0;
    // The band target of full-size renderings, kept for the next one.
    GLuint m_bandFramebuffer = 0;
    GLuint m_bandRenderbuffer = 0;
    int m_bandWidth = 0;
    int m_bandHeight = 0;
    RendererCaps m_renderer;
    TextureInfo m_input;
    TextureInfo m_bigTexture;
    qint64 m_bigTextureKey = 0;
    bool m_requestBigImage = false;
    QImage m_bigImageSource;
    QImage m_layerImage;
    qreal m_contentScale = 1;
    std::optional<DistortGLStep> m_lastFailure;
};
