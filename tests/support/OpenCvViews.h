// OpenCV headers over our pixel rows and back, for tests that take OpenCV's own result as the
// reference. Views only, no copies: valid while the memory they point into lives. Header-only, so
// only the test programs that include it link OpenCV.
#pragma once

#include <opencv2/core/mat.hpp>

#include "factory/effects/PixelRows.h"
#include "factory/effects/ThreeChannelImage.h"

namespace testsupport {

// A Mat over the rows (CV_8UC3 or CV_8UC4 by their channels); an empty Mat for empty rows.
inline cv::Mat matOf(const ConstPixelRows& rows) {
    if (rows.empty()) {
        return {};
    }
    return cv::Mat(rows.height, rows.width, CV_8UC(rows.channels), const_cast<uchar*>(rows.bits),
                   static_cast<size_t>(rows.stride));
}
inline cv::Mat matOf(const ThreeChannelImage& image) {
    return matOf(image.pixels());
}
// A temporary image would be gone before the view is used.
cv::Mat matOf(const ThreeChannelImage&& image) = delete;

// Our rows over an 8-bit Mat's memory.
inline PixelRows rowsOf(cv::Mat& mat) {
    return {mat.data, static_cast<qsizetype>(mat.step), mat.cols, mat.rows, mat.channels()};
}
inline ConstPixelRows rowsOf(const cv::Mat& mat) {
    return {mat.data, static_cast<qsizetype>(mat.step), mat.cols, mat.rows, mat.channels()};
}

}  // namespace testsupport
