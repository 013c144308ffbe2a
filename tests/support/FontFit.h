// The font fit of text lines, found the slow way for tests to compare with: every whole size
// from 1 to 199 is tried.
#pragma once

#include <QSizeF>
#include <QString>

namespace testsupport {

// The largest whole size from 1 to 199 at which `text` in `family`, wrapped at word boundaries
// into the box's width, is no taller than the box and, where some size allows it, breaks no word
// over two lines; 1 when no size fits.
int largestFittingFontSize(const QString& text, const QString& family, const QSizeF& box);

}  // namespace testsupport
