// The distort renderer's texture and drawing functions on OpenGL ES 1.1, with the two records
// they share: the texture a picture was uploaded into (TextureInfo) and what the driver can do
// (RendererCaps).
//
// The GL functions act on the current context (see DistortGLContext) and report whether the
// driver did what was asked; nothing here logs. The others are pure. Main thread only.
#pragma once

#include <GLES/gl.h>

#include <QImage>

#include <cstdint>

// A picture uploaded as a texture. When the driver needs power-of-two sides the texture is larger
// than the picture: s and t are the fractions of its width and height the picture covers.
struct TextureInfo {
    GLuint texID = 0;  // 0: no texture
    int wide = 0;      // texture size in pixels
    int high = 0;
    float s = 0;
    float t = 0;
    // The picture's own size in pixels.
    float pictureWidth() const { return static_cast<float>(wide) * s; }
    float pictureHeight() const { return static_cast<float>(high) * t; }
};

struct RendererCaps {
    enum Extension { NonPowerOfTwo = 0, BGRA = 1 };
    // How BGRA pixels are uploaded, when they can be.
    enum BGRAFormat : std::uint8_t { NoBGRA = 0, BGRAInternalBGRA = 1, BGRAInternalRGBA = 2 };
    // [NonPowerOfTwo]: 1 when textures of any size are allowed; [BGRA]: a BGRAFormat.
    std::uint8_t extension[2] = {0, 0};
    int maxTextureSize = 0;
};

// True when `name` is one of the blank-separated names in a GL extension string.
[[nodiscard]] bool hasGLExtension(const char* extensions, const char* name);
// What the extension string and the texture-size limit allow.
[[nodiscard]] RendererCaps rendererCapsFromExtensions(const char* extensions, int maxTextureSize);

// The smallest power of two not below n (1 for 0).
[[nodiscard]] unsigned nextPOT(unsigned n);

// Uploads the picture into info (which must hold the picture's size in wide and high), replacing
// the texture it held. False, with no texture, for a null picture or when the driver refuses.
[[nodiscard]] bool loadTexture(const QImage& image, TextureInfo* info, const RendererCaps& caps);
// Uploads tightly packed rows; pads to power-of-two sides with zeros when the driver needs them,
// repeating the last column and row into the padding next to them so that the edge samples
// cleanly. False, with no texture, when a side exceeds the limit or GL reports an error.
[[nodiscard]] bool loadTextureWithBuffer(const std::uint8_t* pixels, int bytesPerRow, int width,
                                         int height, int bytesPerPixel, GLint internalFormat,
                                         GLenum format, TextureInfo* info,
                                         const RendererCaps& caps);

// Fills a rectangle with a colour given as 0xAARRGGBB.
void glFillRect(float x, float y, float w, float h, std::uint32_t argb);
// Draws `count` textured triangles from two-float texture coordinates and vertices.
void Draw2DTextureTRIANGLES(const GLfloat* texCoords, const GLfloat* vertices, int count,
                            GLuint texture);
