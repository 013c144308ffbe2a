// A generated photo-like picture for the benchmarks that read camera files: a sky gradient,
// coloured shapes and grain, so a JPEG of it has a camera file's detail. The same picture every
// run (fixed seed).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace benchsupport {

// A twelve-megapixel camera's frame.
inline constexpr QSize kTwelveMegapixels{4000, 3000};

[[nodiscard]] QImage makeSamplePhoto(QSize size = kTwelveMegapixels);

// Writes it as a quality-92 JPEG, making the folder; false when it cannot be written.
[[nodiscard]] bool writeSamplePhoto(const QString& path, QSize size = kTwelveMegapixels);

}  // namespace benchsupport
