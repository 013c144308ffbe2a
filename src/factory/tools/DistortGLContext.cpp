/*
 * Creates a headless OpenGL ES 1.1 context on EGL's surfaceless platform, with a 1 x 1 pixel
 * buffer as its surface, and resolves the OES framebuffer-object entry points used for offscreen
 * drawing. All contexts share one display, opened on first use and never terminated. A failing
 * step goes through fail, which logs the reason and destroys whatever surface and context were
 * made, leaving the object without a context. A process-wide simulated step makes the context or a
 * read-back report failure on demand.
 */
#include "factory/tools/DistortGLContext.h"

// EGL's headers pull in X11's unless told not to; X11's macros clash with Qt's names.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "factory/tools/DistortGLFunctions.h"
#include "platform/core/Log.h"

namespace {

// A function-local static shared by every context and set only through simulateFailure.
std::optional<DistortGLStep>& simulatedFailure() {
    static std::optional<DistortGLStep> step;
    return step;
}

QString eglErrorText(EGLint error) {
    // Four hex digits padded with zeros; for example, 255 is written 0x00ff.
    return QStringLiteral("EGL error 0x%1").arg(error, 4, 16, QLatin1Char('0'));
}

// The process's surfaceless display, opened on first use and kept: terminating it would pull it
// from under every other context of the process.
EGLDisplay sharedDisplay(QString* error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static QString failure;
    static bool tried = false;
    // tried makes the lookup happen once. A failed attempt is not retried, and its message goes to
    // every later caller.
    if (!tried) {
        tried = true;
        // Client extensions are queried on EGL_NO_DISPLAY, before any display exists.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!hasGLExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            failure = QStringLiteral("EGL offers no surfaceless platform");
        } else {
            EGLDisplay candidate =
                eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0;
            EGLint minor = 0;
            if (candidate == EGL_NO_DISPLAY) {
                failure = QStringLiteral("no surfaceless EGL display (%1)")
                              .arg(eglErrorText(eglGetError()));
            } else if (!eglInitialize(candidate, &major, &minor)) {
                failure = QStringLiteral("the surfaceless EGL display did not initialise (%1)")
                              .arg(eglErrorText(eglGetError()));
            } else {
                display = candidate;
            }
        }
    }
    // error may be null when the caller needs only the display.
    if (error) {
        *error = failure;
    }
    return display;
}

template <typename Function>
bool resolve(Function& function, const char* name) {
    // Casts the generic address to the member's pointer type; a missing entry point leaves the
    // member null.
    function = reinterpret_cast<Function>(eglGetProcAddress(name));
    return function != nullptr;
}

}  // namespace

DistortGLContext::DistortGLContext() {
    // A forced failure stops here, before any EGL call.
    if (isFailureSimulated(DistortGLStep::Context)) {
        fail(QStringLiteral("the driver refused a context"));
        return;
    }
    QString displayError;
    EGLDisplay display = sharedDisplay(&displayError);
    if (display == EGL_NO_DISPLAY) {
        fail(displayError);
        return;
    }
    // The API binding is per thread, which is why makeCurrent binds it again.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        fail(QStringLiteral("EGL offers no OpenGL ES (%1)").arg(eglErrorText(eglGetError())));
        return;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // Only the first matching configuration is taken.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        fail(QStringLiteral("no OpenGL ES 1 configuration with 8-bit colour"));
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        fail(QStringLiteral("no OpenGL ES 1.1 context (%1)").arg(eglErrorText(eglGetError())));
        return;
    }
    // The 1 x 1 pixel buffer only lets the context be made current; drawing goes to framebuffer
    // objects.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        // Destroyed here because the members are not set yet, so fail would not see this context.
        eglDestroyContext(display, context);
        fail(QStringLiteral("no pixel buffer (%1)").arg(eglErrorText(eglGetError())));
        return;
    }
    m_display = display;
    m_context = context;
    m_surface = surface;
    if (!makeCurrent()) {
        fail(QStringLiteral("the context could not be made current"));
        return;
    }
    // Reading GL_EXTENSIONS needs the context current, hence after makeCurrent.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Stops at the first missing piece; pointers resolved before it stay set.
    if (!hasGLExtension(extensions, "GL_OES_framebuffer_object") ||
        !resolve(genFramebuffers, "glGenFramebuffersOES") ||
        !resolve(deleteFramebuffers, "glDeleteFramebuffersOES") ||
        !resolve(bindFramebuffer, "glBindFramebufferOES") ||
        !resolve(framebufferRenderbuffer, "glFramebufferRenderbufferOES") ||
        !resolve(checkFramebufferStatus, "glCheckFramebufferStatusOES") ||
        !resolve(genRenderbuffers, "glGenRenderbuffersOES") ||
        !resolve(deleteRenderbuffers, "glDeleteRenderbuffersOES") ||
        !resolve(bindRenderbuffer, "glBindRenderbufferOES") ||
        !resolve(renderbufferStorage, "glRenderbufferStorageOES")) {
        fail(QStringLiteral("the OpenGL ES driver has no framebuffer objects"));
        return;
    }
    // Falls back to 4-bit channels when 8-bit renderbuffers are not offered.
    m_colorFormat = hasGLExtension(extensions, "GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4_OES;
}

DistortGLContext::~DistortGLContext() {
    // When no display was obtained, nothing was created. After a later failure, fail has already
    // nulled the context and surface.
    if (!m_display) {
        return;
    }
    if (isCurrent()) {
        doneCurrent();
    }
    if (m_surface) {
        eglDestroySurface(m_display, m_surface);
    }
    if (m_context) {
        eglDestroyContext(m_display, m_context);
    }
}

// Each teardown is guarded by its own handle, so it runs at any stage of construction. The display
// is kept, because other contexts share it.
bool DistortGLContext::fail(const QString& reason) {
    m_error = reason;
    platform::log(QStringLiteral("Error: OpenGL ES is not available: %1").arg(reason));
    if (m_display && isCurrent()) {
        doneCurrent();
    }
    if (m_display && m_surface) {
        eglDestroySurface(m_display, m_surface);
    }
    if (m_display && m_context) {
        eglDestroyContext(m_display, m_context);
    }
    m_surface = nullptr;
    m_context = nullptr;
    return false;
}

bool DistortGLContext::makeCurrent() {
    if (!m_context) {
        return false;
    }
    // Skips eglMakeCurrent when already current, so repeated draws do not rebind.
    if (isCurrent()) {
        return true;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API) ||
        !eglMakeCurrent(m_display, m_surface, m_surface, m_context)) {
        platform::log(QStringLiteral("Error: the OpenGL ES context could not be made current (%1)")
                          .arg(eglErrorText(eglGetError())));
        return false;
    }
    return true;
}

bool DistortGLContext::isCurrent() const {
    // Compares against the calling thread's current context.
    return m_context && eglGetCurrentContext() == m_context;
}

void DistortGLContext::doneCurrent() {
    if (isCurrent()) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

void DistortGLContext::simulateFailure(std::optional<DistortGLStep> step) {
    simulatedFailure() = step;
}

bool DistortGLContext::isFailureSimulated(DistortGLStep step) {
    // An optional compared with a value: false when nothing is simulated.
    return simulatedFailure() == step;
}
