// FacSceneImageDO: one scene of the scene tool, a picture with a transparent window and the
// window's rectangle in the picture's pixels (origin at its top left). The picture's pixel size is
// kept beside them, read from the file's header when the scene is listed, so pages are laid out
// without decoding every picture.
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

class FacSceneImageDO {
public:
    QString sceneImagePath() const { return m_sceneImagePath; }
    void setSceneImagePath(const QString& path) { m_sceneImagePath = path; }
    QRectF defaultImageRect() const { return m_defaultImageRect; }
    void setDefaultImageRect(const QRectF& rect) { m_defaultImageRect = rect; }

    // The picture's size in pixels; empty until the scene was checked.
    QSize pixelSize() const { return m_pixelSize; }
    void setPixelSize(const QSize& size) { m_pixelSize = size; }

private:
    QString m_sceneImagePath;
    QRectF m_defaultImageRect;
    QSize m_pixelSize;
};
