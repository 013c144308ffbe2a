// Pictures that take every way from a QImage into an effect's pixels: the formats read in place
// or converted, odd sizes, transparency, rows longer than the pixels, a "@2x" picture and one
// large enough for its rows to be split over threads. For tests that hold a fast path to the
// plain one.
#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace testsupport {

struct EffectPicture {
    std::string name;
    QImage image;
};

// `large` adds a picture of more than two million pixels.
[[nodiscard]] std::vector<EffectPicture> effectPictures(bool large = false);

// Where two pictures first differ, as QImage::pixel() reads them: "size or format differs", or
// "at x,y: ours against theirs" in hex; empty when every pixel is the same.
[[nodiscard]] std::string firstPixelDifference(const QImage& ours, const QImage& theirs);

}  // namespace testsupport
