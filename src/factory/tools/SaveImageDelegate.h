// How the distort GL view hands a full-size rendering to the screen that asked for it.
#pragma once

#include <QImage>

class SaveImageDelegate {
public:
    virtual ~SaveImageDelegate() = default;
    // The warped picture, upright, at the size of the picture that was asked for.
    virtual void bigImageSaved(const QImage& image) = 0;
    // Optional: the rendering failed (already logged); nothing was made.
    virtual void bigImageFailed() {}
};
