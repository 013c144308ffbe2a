// DistortGLContext: one OpenGL ES 1.1 context of the distort renderer, made without a window.
//
// The context lives on EGL's surfaceless platform (Mesa; llvmpipe where there is no GPU), so it
// works the same on a desktop, headless and in tests: a 1 x 1 pixel buffer only serves to make it
// current, and all drawing goes into framebuffer objects (GL_OES_framebuffer_object) whose entry
// points this class resolves. The EGL display is opened once per process and kept; each
// DistortGLContext owns its own context, so several may exist at once (in one process or many).
//
// Creation can fail (no EGL library, no surfaceless platform, no ES 1 driver, no framebuffer
// objects): isValid() is then false and errorString() says why; the caller reports it.
//
// Main thread only.
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <QString>

#include <optional>

// The steps of the renderer that can fail, for reporting and for simulating a failure in tests.
enum class DistortGLStep {
    Context,   // the context, or its framebuffer objects
    Texture,   // making a texture and uploading the picture into it
    ReadBack,  // drawing into the framebuffer and reading its pixels back
};

class DistortGLContext {
public:
    DistortGLContext();
    ~DistortGLContext();
    DistortGLContext(const DistortGLContext&) = delete;
    DistortGLContext& operator=(const DistortGLContext&) = delete;

    [[nodiscard]] bool isValid() const { return m_context != nullptr; }
    QString errorString() const { return m_error; }

    // Makes this context current on the calling thread; false (logged) when EGL refuses.
    [[nodiscard]] bool makeCurrent();
    bool isCurrent() const;
    // Releases the calling thread's context when it is this one.
    void doneCurrent();

    // Framebuffer-object entry points of this context (valid while isValid()).
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
    // The colour format renderbuffers get: RGBA8 where the driver offers it.
    GLenum colorFormat() const { return m_colorFormat; }

    // For tests: from now on, `step` fails wherever the renderer checks it, as if the driver had
    // refused it; std::nullopt ends that.
    static void simulateFailure(std::optional<DistortGLStep> step);
    static bool isFailureSimulated(DistortGLStep step);

private:
    bool fail(const QString& reason);

    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    GLenum m_colorFormat = 0;
    QString m_error;
};
