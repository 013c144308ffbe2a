/*
 * Renders a photo warped by ESDistortRenderer into an offscreen OpenGL ES framebuffer and reads
 * the result back into a QImage. loadImageTexture uploads the view's texture and calls drawView.
 * drawView sizes a framebuffer to the view's pixels, draws the black ground and mesh with
 * renderScene, reads the rows back and flips them upright into m_layerImage for drawRect.
 * getBigImage reuses the same renderer with its centre and radius rescaled to a full-size texture,
 * renders it band by band through a second framebuffer, then restores the renderer. Failures pass
 * through failed, which records the step and logs it.
 */
#include "factory/tools/DistortEAGLView.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace {

// Alpha sits in the top byte; this is the fill colour of the ground rectangle.
constexpr std::uint32_t kOpaqueBlack = 0xff000000u;
// Near and far planes of the orthographic projection: mesh depth outside plus or minus 2000 is
// clipped.
constexpr float kDepthRange = 2000;
// The most pixels one band of a full-size rendering holds (8 MB of colour).
constexpr int kBandPixels = 2 * 1024 * 1024;

// Names the step for log messages. The final empty return only covers values outside the enum's
// three cases.
QString stepText(DistortGLStep step) {
    switch (step) {
        case DistortGLStep::Context:
            return QStringLiteral("context");
        case DistortGLStep::Texture:
            return QStringLiteral("texture");
        case DistortGLStep::ReadBack:
            return QStringLiteral("read-back");
    }
    return {};
}

// A framebuffer object with one colour renderbuffer, bound, of the given pixel size.
bool prepareFramebuffer(DistortGLContext& gl, GLuint& framebuffer, GLuint& renderbuffer, int& width,
                        int& height, int wantedWidth, int wantedHeight) {
    // Drains earlier errors so that the check at the end sees only errors raised here.
    while (glGetError() != GL_NO_ERROR) {
    }
    // A zero id means nothing has been made yet or it was deleted. The remembered size is reset so
    // storage is allocated below.
    if (framebuffer == 0) {
        gl.genFramebuffers(1, &framebuffer);
        gl.genRenderbuffers(1, &renderbuffer);
        width = height = 0;
    }
    if (framebuffer == 0 || renderbuffer == 0) {
        return false;
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
    // Storage is reallocated only when the size changes, so repeated draws at one size reuse the
    // renderbuffer.
    if (width != wantedWidth || height != wantedHeight) {
        gl.renderbufferStorage(GL_RENDERBUFFER_OES, gl.colorFormat(), wantedWidth, wantedHeight);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                   GL_RENDERBUFFER_OES, renderbuffer);
        width = wantedWidth;
        height = wantedHeight;
    }
    // Catches both a GL error from the storage call and an attachment the driver reports as
    // incomplete.
    if (glGetError() != GL_NO_ERROR ||
        gl.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        // Made again on the next use.
        width = height = 0;
        return false;
    }
    return true;
}

// Each id is zeroed after deletion, so a later prepareFramebuffer creates fresh objects.
void deleteFramebuffer(DistortGLContext& gl, GLuint& framebuffer, GLuint& renderbuffer) {
    if (framebuffer != 0) {
        gl.deleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    if (renderbuffer != 0) {
        gl.deleteRenderbuffers(1, &renderbuffer);
        renderbuffer = 0;
    }
}

}  // namespace

// The renderer is created even when the context fails, so distortRenderer() is not null after
// construction.
DistortEAGLView::DistortEAGLView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    initEAGLLayer();
    m_distortRenderer = std::make_unique<ESDistortRenderer>();
}

DistortEAGLView::~DistortEAGLView() {
    releaseOpenGL();
}

// The extension list and maximum texture size are read while the new context is current; they feed
// the caps used by texture uploads. On failure, m_renderer keeps its default.
void DistortEAGLView::initEAGLLayer() {
    m_context = std::make_unique<DistortGLContext>();
    if (!m_context->isValid()) {
        m_lastFailure = DistortGLStep::Context;
        return;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    m_renderer = rendererCapsFromExtensions(extensions, maxTextureSize);
    m_requestBigImage = false;
}

// Always returns false, so callers can return its result directly, as uploadBigTexture does.
bool DistortEAGLView::failed(DistortGLStep step, const QString& what) {
    m_lastFailure = step;
    platform::log(QStringLiteral("Error: distort %1 failed: %2").arg(stepText(step), what));
    return false;
}

// Zero or negative scales are ignored, and the last accepted scale stays.
void DistortEAGLView::setContentScaleFactor(qreal scale) {
    if (scale > 0) {
        m_contentScale = scale;
    }
}

// Bounds are floored to whole points before scaling and the product is rounded up. For example,
// 320.7 points wide gives 640 pixels at scale 2 and 480 at scale 1.5.
QSize DistortEAGLView::pixelSize() const {
    return {static_cast<int>(std::ceil(std::floor(bounds().width()) * m_contentScale)),
            static_cast<int>(std::ceil(std::floor(bounds().height()) * m_contentScale))};
}

// The picture's size is stored in m_input before the upload. On success it goes straight on to
// drawView and returns drawView's result.
bool DistortEAGLView::loadImageTexture(const QImage& image) {
    if (!isReady() || !m_context->makeCurrent()) {
        m_lastFailure = DistortGLStep::Context;
        emit renderFailed();
        return false;
    }
    m_input.wide = image.width();
    m_input.high = image.height();
    if (!loadTexture(image, &m_input, m_renderer)) {
        failed(DistortGLStep::Texture, QStringLiteral("the %1 x %2 picture could not be uploaded")
                                           .arg(image.width())
                                           .arg(image.height()));
        emit renderFailed();
        return false;
    }
    return drawView();
}

void DistortEAGLView::renderScene(const QSizeF& size, const QRectF& band, const QSize& pixels,
                                  const TextureInfo& texture) {
    const float w = static_cast<float>(size.width());
    const float h = static_cast<float>(size.height());
    glViewport(0, 0, pixels.width(), pixels.height());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(1, 1, 1, 1);
    glClearDepthf(1);
    // Drawing uses frame points, origin at the bottom-left; the viewport shows `band` of them.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Maps band.left to right and band.top to bottom onto the viewport. For band (0, 524, 4000,
    // 524), frame rows 524 to 1048 fill the target.
    glOrthof(static_cast<float>(band.left()), static_cast<float>(band.right()),
             static_cast<float>(band.top()), static_cast<float>(band.bottom()), -kDepthRange,
             kDepthRange);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    // Black shows wherever the warp pulls the picture away from the edge.
    glFillRect(0, 0, w, h, kOpaqueBlack);
    // The mesh always gets the whole frame rectangle; only the projection decides which part lands
    // in the target.
    m_distortRenderer->renderFrame(texture, QRectF(0, 0, w, h));
}

// Null when the allocation fails or the read-back reports an error.
QImage DistortEAGLView::readGLPixelsImageGlHeight(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || !readGLPixelsInto(image.bits(), width, height)) {
        return {};
    }
    return uprightImage(std::move(image));
}

bool DistortEAGLView::readGLPixelsInto(uchar* rows, int width, int height) {
    while (glGetError() != GL_NO_ERROR) {
    }
    // RGBA rows are a multiple of 4 bytes, so with alignment 4 the rows land contiguously in the
    // QImage buffer, whose scanlines are 4-byte aligned.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // RGBA with unsigned bytes is the one read-back format every driver must take.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    // A simulated read-back failure turns an otherwise good read into false.
    return glGetError() == GL_NO_ERROR &&
           !DistortGLContext::isFailureSimulated(DistortGLStep::ReadBack);
}

QImage DistortEAGLView::uprightImage(QImage glRows) {
    // GL rows run bottom-up; both steps work in place.
    glRows.mirror(false, true);
    // Converts to the premultiplied ARGB32 layout the rest of the code paints with.
    glRows.convertTo(QImage::Format_ARGB32_Premultiplied);
    return glRows;
}

bool DistortEAGLView::drawView() {
    // drawn stays false on every failure path, so the single renderFailed emit at the end covers
    // them all.
    bool drawn = false;
    if (!isReady() || !m_context->makeCurrent()) {
        m_lastFailure = DistortGLStep::Context;
    } else if (m_input.texID == 0) {
        failed(DistortGLStep::Texture, QStringLiteral("there is no texture to draw"));
    } else {
        const QSize pixels = pixelSize();
        if (pixels.isEmpty()) {
            // An empty pixel size counts as success, without emitting and without touching
            // m_layerImage.
            return true;
        }
        if (!prepareFramebuffer(*m_context, m_defaultFramebuffer, m_colorRenderbuffer,
                                m_backingWidth, m_backingHeight, pixels.width(), pixels.height())) {
            failed(
                DistortGLStep::Context,
                QStringLiteral("no %1 x %2 framebuffer").arg(pixels.width()).arg(pixels.height()));
        } else {
            // Floored the same way pixelSize floors them, so points and pixels keep the scale
            // ratio.
            const QSizeF points(std::floor(bounds().width()), std::floor(bounds().height()));
            renderScene(points, QRectF(QPointF(0, 0), points), pixels, m_input);
            QImage frame = readGLPixelsImageGlHeight(pixels.width(), pixels.height());
            if (frame.isNull()) {
                failed(DistortGLStep::ReadBack, QStringLiteral("the frame could not be read"));
            } else {
                // With the scale set as the device pixel ratio, the frame paints at the view's
                // point size.
                frame.setDevicePixelRatio(m_contentScale);
                m_layerImage = std::move(frame);
                update();
                drawn = true;
            }
        }
    }
    if (!drawn) {
        emit renderFailed();
    }
    return drawn;
}

void DistortEAGLView::refreshPower(float power) {
    // The renderer setting changes first so that the redraw uses it.
    m_distortRenderer->setPower(power);
    drawView();
}

void DistortEAGLView::refreshWithOperationRadius(const QPointF& center, float radius) {
    // Radius and centre are set before the redraw that shows them.
    m_distortRenderer->setRadius(radius);
    m_distortRenderer->setOffsetYoff(static_cast<float>(center.x()),
                                     static_cast<float>(center.y()));
    drawView();
}

QImage DistortEAGLView::getBigImage(const QImage& source) {
    if (source.isNull()) {
        failed(DistortGLStep::Texture, QStringLiteral("there is no picture to render"));
        return {};
    }
    if (!isReady() || !m_context->makeCurrent()) {
        m_lastFailure = DistortGLStep::Context;
        return {};
    }
    if (m_input.texID == 0) {
        failed(DistortGLStep::Texture, QStringLiteral("the view has no texture"));
        return {};
    }
    const int bigWidth = source.width();
    const int bigHeight = source.height();
    if (!uploadBigTexture(source)) {
        return {};
    }

    // The view's centre and radius, carried from the view's placement of its texture onto the
    // full-size picture, so the warp lands on the same picture content.
    ESDistortRenderer& renderer = *m_distortRenderer;
    // This copy is restored after rendering, whatever renderBands returns, so the view's own
    // offset and radius are untouched.
    const ESDistortRenderer saved = renderer;
    const float w = static_cast<float>(std::floor(bounds().width()));
    const float h = static_cast<float>(std::floor(bounds().height()));
    // m is the cover scale: the larger ratio, so the picture fills the view and may overflow on
    // one axis.
    const float m = std::max(w / m_input.pictureWidth(), h / m_input.pictureHeight());
    const float drawnW = m_input.pictureWidth() * m;
    const float drawnH = m_input.pictureHeight() * m;
    // Without an offset, the warp centre is the middle of the view.
    const float x = renderer.hasOffset() ? renderer.xOffset() : w / 2;
    const float y = renderer.hasOffset() ? renderer.yOffset() : h / 2;
    // u and v are the centre's fraction across the drawn picture. Example: a 400 x 300 view
    // showing a 1000 x 1000 picture gives m = 0.4 and a 400 x 400 drawing offset by -50
    // vertically. A centre at (200, 150) then gives u = 0.5 and v = (150 + 50) / 400 = 0.5.
    const float u = (x - (w - drawnW) / 2) / drawnW;
    const float v = (y - (h - drawnH) / 2) / drawnH;
    renderer.setOffsetYoff(u * static_cast<float>(bigWidth), v * static_cast<float>(bigHeight));
    // The radius grows by the same factor the full-size picture has over the drawn one.
    renderer.zoomRadius(static_cast<float>(bigWidth) / drawnW);

    QImage image = renderBands(m_bigTexture, bigWidth, bigHeight);
    renderer = saved;
    return image;
}

bool DistortEAGLView::prepareBigImage(const QImage& source) {
    // Unlike getBigImage, a null source or unusable context here records no failure step.
    if (source.isNull() || !isReady() || !m_context->makeCurrent()) {
        return false;
    }
    return uploadBigTexture(source);
}

bool DistortEAGLView::uploadBigTexture(const QImage& source) {
    // The upload is skipped while the texture already holds an image with the same cacheKey.
    if (m_bigTexture.texID != 0 && m_bigTextureKey == source.cacheKey()) {
        return true;
    }
    m_bigTexture.wide = source.width();
    m_bigTexture.high = source.height();
    if (!loadTexture(source, &m_bigTexture, m_renderer)) {
        // The key is cleared so a later call cannot match a picture whose upload failed.
        m_bigTextureKey = 0;
        return failed(DistortGLStep::Texture,
                      QStringLiteral("the %1 x %2 picture could not be uploaded")
                          .arg(source.width())
                          .arg(source.height()));
    }
    m_bigTextureKey = source.cacheKey();
    return true;
}

QImage DistortEAGLView::renderBands(const TextureInfo& texture, int width, int height) {
    GLint maxSize[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxSize);
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maxRenderbuffer);
    // The widest target both the viewport and renderbuffer limits allow. Each band spans the full
    // width, so a wider picture is refused.
    const int widest = std::min<int>(maxSize[0], maxRenderbuffer);
    if (width > widest) {
        failed(DistortGLStep::ReadBack,
               QStringLiteral("a %1 pixel wide picture exceeds the driver's %2")
                   .arg(width)
                   .arg(widest));
        return {};
    }
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) {
        failed(DistortGLStep::ReadBack,
               QStringLiteral("no memory for a %1 x %2 picture").arg(width).arg(height));
        return {};
    }
    // Whole-width bands of a bounded size: the render target stays small however large the
    // photo, and each band is read straight into its rows of the picture.
    const int bandHeight = std::clamp(kBandPixels / width, 1, std::min<int>(height, maxSize[1]));
    for (int y = 0; y < height; y += bandHeight) {
        const int rows = std::min(bandHeight, height - y);
        // The band framebuffer always has the full bandHeight, so the shorter last band reuses it
        // and only `rows` of it are read.
        if (!prepareFramebuffer(*m_context, m_bandFramebuffer, m_bandRenderbuffer, m_bandWidth,
                                m_bandHeight, width, bandHeight)) {
            failed(DistortGLStep::Context,
                   QStringLiteral("no %1 x %2 framebuffer").arg(width).arg(bandHeight));
            return {};
        }
        // Band y is in GL coordinates, so the first band is the frame's bottom and goes into the
        // image's top scanlines. The whole image comes out bottom-up until uprightImage flips it.
        renderScene(QSizeF(width, height), QRectF(0, y, width, bandHeight),
                    QSize(width, bandHeight), texture);
        if (!readGLPixelsInto(image.scanLine(y), width, rows)) {
            failed(DistortGLStep::ReadBack,
                   QStringLiteral("the %1 x %2 picture could not be read").arg(width).arg(height));
            return {};
        }
    }
    return uprightImage(std::move(image));
}

void DistortEAGLView::requestBigImage(SaveImageDelegate* delegate, const QImage& source) {
    // A new request replaces any earlier delegate and source.
    m_saveImageDelegate.reset(delegate);
    m_bigImageSource = source;
    m_requestBigImage = true;
    // Each request queues one timer call. The flag makes any surplus call for requests already
    // served do nothing.
    QTimer::singleShot(0, this, &DistortEAGLView::deliverBigImage);
}

void DistortEAGLView::deliverBigImage() {
    if (!m_requestBigImage) {
        return;
    }
    // Cleared before rendering, so a second queued call returns at once.
    m_requestBigImage = false;
    const QImage image = getBigImage(m_bigImageSource);
    // The source is released once rendered rather than held until the next request.
    m_bigImageSource = QImage();
    SaveImageDelegate* delegate = m_saveImageDelegate.get();
    // Without a delegate, the result is dropped.
    if (!delegate) {
        return;
    }
    if (image.isNull()) {
        delegate->bigImageFailed();
    } else {
        delegate->bigImageSaved(image);
    }
}

void DistortEAGLView::releaseOpenGL() {
    // GL objects are deleted only if the context can be made current. The ids and sizes are zeroed
    // either way, and the context is destroyed last.
    if (m_context && m_context->isValid() && m_context->makeCurrent()) {
        for (GLuint* texture : {&m_input.texID, &m_bigTexture.texID}) {
            if (*texture != 0) {
                glDeleteTextures(1, texture);
            }
        }
        deleteFramebuffer(*m_context, m_defaultFramebuffer, m_colorRenderbuffer);
        deleteFramebuffer(*m_context, m_bandFramebuffer, m_bandRenderbuffer);
    }
    m_input = TextureInfo{};
    m_bigTexture = TextureInfo{};
    m_bigTextureKey = 0;
    m_backingWidth = m_backingHeight = 0;
    m_bandWidth = m_bandHeight = 0;
    m_context.reset();
}

void DistortEAGLView::drawRect(QPainter& painter, const QRectF& rect) {
    // Paints the last good frame stretched over the bounds; before the first good draw, nothing is
    // painted.
    if (!m_layerImage.isNull()) {
        painter.drawImage(bounds(), m_layerImage);
    }
}
