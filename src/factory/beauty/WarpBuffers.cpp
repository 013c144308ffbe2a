/*
 * Keeps the committed picture and the work buffer as two separate copies of the loaded image. At
 * each commit, only the area that steps have touched is copied from the work buffer into the
 * committed picture.
 */
#include "factory/beauty/WarpBuffers.h"

#include <cstring>

#include "factory/effects/OpenCvBridge.h"

bool WarpBuffers::load(const QImage& image) {
    QImage pixels = premultipliedAtPointSize(image);
    if (pixels.isNull()) {
        return false;
    }
    // Two pictures of their own (`pixels` may be the caller's memory): the steps write into the
    // work buffer, commits into the other.
    m_committed = pixels.copy();
    m_work = pixels.copy();
    m_touched = QRect();
    return !m_committed.isNull() && !m_work.isNull();
}

void WarpBuffers::clear() {
    m_committed = QImage();
    m_work = QImage();
    m_touched = QRect();
}

ConstPixelRows WarpBuffers::committed() const {
    return m_committed.isNull() ? ConstPixelRows() : wrapArgbPixels(m_committed);
}

PixelRows WarpBuffers::work() {
    return m_work.isNull() ? PixelRows() : wrapArgbPixels(m_work);
}

void WarpBuffers::commit() {
    // Clipping to the picture keeps every row copy inside both images, which share one size from
    // load. The touched area resets even when nothing is copied, so the next stroke starts empty.
    const QRect rect = m_touched & m_committed.rect();
    m_touched = QRect();
    if (rect.isEmpty()) {
        return;
    }
    const auto bytes = std::size_t(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::memcpy(m_committed.scanLine(y) + qsizetype(rect.left()) * 4,
                    m_work.constScanLine(y) + qsizetype(rect.left()) * 4, bytes);
    }
}

QImage WarpBuffers::workImage() const {
    return m_work.copy();
}
