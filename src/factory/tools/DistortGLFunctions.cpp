/*
 * Turns a GL extension string into RendererCaps, uploads pictures as ES 1.1 textures and draws
 * filled or textured geometry on the current context. rendererCapsFromExtensions decides whether
 * loadTextureWithBuffer must pad to power-of-two sides and whether loadTexture may pass BGRA bytes
 * on unchanged. loadTexture picks the byte layout and resets info to the picture's size before
 * handing over, because the padding step reads that size back from info.
 */
#include "factory/tools/DistortGLFunctions.h"

#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "factory/tools/DistortGLContext.h"

namespace {

// Names drivers use for non-power-of-two textures and for BGRA uploads. The first of each is the
// one phone drivers used; Mesa names the others.
constexpr const char* kNonPowerOfTwoNames[] = {
    "GL_APPLE_texture_2D_limited_npot", "GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"};

// How far the last column and row are repeated into the padding.
constexpr int kEdgeRepeat = 2;

}  // namespace

// Matches whole tokens only. For "GL_OES_texture_npot" inside "GL_OES_texture_npot_x" the start
// check passes but the next byte is '_', so the search resumes after that hit. Null or empty input
// gives false.
bool hasGLExtension(const char* extensions, const char* name) {
    if (!extensions || !name || !*name) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool startsToken = at == extensions || at[-1] == ' ';
        const bool endsToken = at[length] == ' ' || at[length] == '\0';
        if (startsToken && endsToken) {
            return true;
        }
    }
    return false;
}

RendererCaps rendererCapsFromExtensions(const char* extensions, int maxTextureSize) {
    RendererCaps caps;
    caps.maxTextureSize = maxTextureSize;
    // Any one of the three names is enough, and the flag is only ever set, so their order does not
    // matter.
    for (const char* name : kNonPowerOfTwoNames) {
        if (hasGLExtension(extensions, name)) {
            caps.extension[RendererCaps::NonPowerOfTwo] = 1;
        }
    }
    // The EXT form wants the internal format to be BGRA as well; the IMG and APPLE forms want RGBA.
    if (hasGLExtension(extensions, "GL_EXT_texture_format_BGRA8888")) {
        caps.extension[RendererCaps::BGRA] = RendererCaps::BGRAInternalBGRA;
    } else if (hasGLExtension(extensions, "GL_IMG_texture_format_BGRA8888") ||
               hasGLExtension(extensions, "GL_APPLE_texture_format_BGRA8888")) {
        caps.extension[RendererCaps::BGRA] = RendererCaps::BGRAInternalRGBA;
    }
    return caps;
}

// Spreads the highest set bit of n-1 into every lower bit, then adds one. For 300, 299 becomes 511
// and 512 comes back; for 256, 255 stays 255 and 256 comes back, so exact powers are kept. Inputs
// above 2^31 wrap to 0.
unsigned nextPOT(unsigned n) {
    if (n == 0) {
        return 1;
    }
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

bool loadTexture(const QImage& source, TextureInfo* info, const RendererCaps& caps) {
    if (!info || source.isNull()) {
        return false;
    }
    QImage image = source;
    int bytesPerPixel = 4;
    GLint internalFormat = GL_RGBA;
    GLenum format = GL_RGBA;
    // Grayscale and RGB888 upload 1 and 3 bytes a pixel; the RGBA formats keep the defaults of 4
    // bytes and GL_RGBA.
    switch (image.format()) {
        case QImage::Format_Grayscale8:
            bytesPerPixel = 1;
            internalFormat = format = GL_LUMINANCE;
            break;
        case QImage::Format_RGB888:
            bytesPerPixel = 3;
            internalFormat = format = GL_RGB;
            break;
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_RGBX8888:
            break;
        default:
            // Alpha first, 32-bit little-endian: B, G, R, A in memory. Without BGRA uploads the
            // red and blue bytes trade places.
            if (image.format() != QImage::Format_ARGB32_Premultiplied &&
                image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
                // Every other format is first brought to one of the three 32-bit alpha-first
                // layouts that the BGRA branches below expect.
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            switch (caps.extension[RendererCaps::BGRA]) {
                case RendererCaps::BGRAInternalBGRA:
                    internalFormat = GL_BGRA_EXT;
                    format = GL_BGRA_EXT;
                    break;
                case RendererCaps::BGRAInternalRGBA:
                    format = GL_BGRA_EXT;
                    break;
                default:
                    // Without BGRA uploads, the bytes are reordered to R, G, B, A so that a plain
                    // GL_RGBA upload reads them correctly.
                    image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
                    break;
            }
            break;
    }
    // wide and high must hold the picture size and s and t must start at 1, because
    // loadTextureWithBuffer scales them when it pads.
    info->wide = image.width();
    info->high = image.height();
    info->s = 1;
    info->t = 1;
    // The rows go to GL as they are: the driver copies them, and a copy of a large photo here
    // would cost as much again.
    return loadTextureWithBuffer(image.constBits(), static_cast<int>(image.bytesPerLine()),
                                 image.width(), image.height(), bytesPerPixel, internalFormat,
                                 format, info, caps);
}

bool loadTextureWithBuffer(const std::uint8_t* pixels, int bytesPerRow, int width, int height,
                           int bytesPerPixel, GLint internalFormat, GLenum format,
                           TextureInfo* info, const RendererCaps& caps) {
    if (!info) {
        return false;
    }
    // The old texture goes first, so every false return below leaves info with texID 0.
    if (info->texID != 0) {
        glDeleteTextures(1, &info->texID);
        info->texID = 0;
    }
    if (!pixels || width <= 0 || height <= 0) {
        return false;
    }
    const int tightRowBytes = width * bytesPerPixel;
    const std::uint8_t* upload = pixels;
    int uploadRowBytes = bytesPerRow;
    std::vector<std::uint8_t> padded;
    std::vector<std::uint8_t> packed;
    const bool pad = !caps.extension[RendererCaps::NonPowerOfTwo];
    if (pad) {
        const int oldWide = info->wide;
        const int oldHigh = info->high;
        // The sizes come from info, not from width and height. For example, a 300 x 200 picture
        // becomes a 512 x 256 texture with s = 300/512 ≈ 0.586 and t = 200/256 ≈ 0.781, and
        // pictureWidth() gives back 300.
        info->wide = static_cast<int>(nextPOT(static_cast<unsigned>(oldWide)));
        info->high = static_cast<int>(nextPOT(static_cast<unsigned>(oldHigh)));
        info->s *= static_cast<float>(oldWide) / static_cast<float>(info->wide);
        info->t *= static_cast<float>(oldHigh) / static_cast<float>(info->high);
    }
    // The limit is checked against the padded size: a 600-pixel side fails under a limit of 1000,
    // because it pads to 1024.
    if (info->wide > caps.maxTextureSize || info->high > caps.maxTextureSize ||
        DistortGLContext::isFailureSimulated(DistortGLStep::Texture)) {
        return false;
    }
    if (pad) {
        // Zero-filled, so no stale memory ever reaches the texture.
        uploadRowBytes = info->wide * bytesPerPixel;
        padded.assign(static_cast<std::size_t>(uploadRowBytes) * info->high, 0);
        // Only the picture's own bytes of each row are copied, so a source row's padding never
        // enters the texture.
        const int copyBytes = std::min(bytesPerRow, tightRowBytes);
        for (int y = 0; y < height; ++y) {
            std::memcpy(padded.data() + static_cast<std::size_t>(y) * uploadRowBytes,
                        pixels + static_cast<std::size_t>(y) * bytesPerRow, copyBytes);
        }
        // The last column and row run on into the padding beside them.
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = padded.data() + static_cast<std::size_t>(y) * uploadRowBytes;
            // At most two columns past the right edge get copies of the last pixel, and fewer when
            // the texture ends sooner. The rows below are then copied whole, so the corner is
            // filled as well.
            for (int x = width; x < std::min(width + kEdgeRepeat, info->wide); ++x) {
                std::memcpy(row + x * bytesPerPixel, row + (width - 1) * bytesPerPixel,
                            bytesPerPixel);
            }
        }
        const std::uint8_t* lastRow =
            padded.data() + static_cast<std::size_t>(height - 1) * uploadRowBytes;
        for (int y = height; y < std::min(height + kEdgeRepeat, info->high); ++y) {
            std::memcpy(padded.data() + static_cast<std::size_t>(y) * uploadRowBytes, lastRow,
                        uploadRowBytes);
        }
        upload = padded.data();
    } else if (bytesPerRow != tightRowBytes && bytesPerRow != (tightRowBytes + 3) / 4 * 4) {
        // GL takes rows padded to 4 bytes at most; wider rows are packed first.
        uploadRowBytes = tightRowBytes;
        // Rows are taken as given when they are tight or padded to the next multiple of 4 bytes.
        // For example, RGB at width 5 is 15 bytes tight or 16 padded, while a 20-byte stride is
        // packed down to 15.
        packed.resize(static_cast<std::size_t>(tightRowBytes) * height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(packed.data() + static_cast<std::size_t>(y) * tightRowBytes,
                        pixels + static_cast<std::size_t>(y) * bytesPerRow, tightRowBytes);
        }
        upload = packed.data();
    }
    // Drains errors left by earlier calls, so the check after glTexImage2D reports this upload
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Alignment 4 makes GL round each row up to 4 bytes, which fits 16-byte rows that hold 15
    // bytes of pixels; any other stride needs 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, uploadRowBytes % 4 == 0 ? 4 : 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, info->wide, info->high, 0, format,
                 GL_UNSIGNED_BYTE, upload);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    info->texID = name;
    return true;
}

// The vertices run (x,y), (x,y+h), (x+w,y), (x+w,y+h), so the four-point strip covers the
// rectangle. The alpha test drops fully transparent fragments, and blending mixes the rest by the
// colour's alpha. Afterwards the texture-coordinate array is left enabled and the vertex array
// disabled.
void glFillRect(float x, float y, float w, float h, std::uint32_t argb) {
    const GLfloat vertices[] = {x, y, x, y + h, x + w, y, x + w, y + h};
    // Each byte of 0xAARRGGBB is scaled to 0..1: for example, 0x80FF0000 gives full red at alpha
    // 128/255 ≈ 0.5.
    glColor4f(static_cast<GLfloat>((argb >> 16) & 0xff) / 255.0f,
              static_cast<GLfloat>((argb >> 8) & 0xff) / 255.0f,
              static_cast<GLfloat>(argb & 0xff) / 255.0f,
              static_cast<GLfloat>((argb >> 24) & 0xff) / 255.0f);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

// Both arrays hold count * 3 two-float pairs. The combiner replaces colour and alpha with the
// texture's own, so glColor does not tint it. The depth test with LEQUAL stays enabled after the
// call.
void Draw2DTextureTRIANGLES(const GLfloat* texCoords, const GLfloat* vertices, int count,
                            GLuint texture) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glColor4f(1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLES, 0, count * 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
}
