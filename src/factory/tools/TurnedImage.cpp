#include "factory/tools/TurnedImage.h"

#include <opencv2/core.hpp>

#include <cmath>

namespace {

// A 2 x 2 matrix of -1, 0 and 1: where a pixel's offset from the centre goes.
struct QuarterMatrix {
    int m00, m01, m10, m11;
};

QuarterMatrix turn(int quarterTurns) {
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:
            return {0, -1, 1, 0};  // clockwise on screen (y down)
        case 2:
            return {-1, 0, 0, -1};
        case 3:
            return {0, 1, -1, 0};
        default:
            return {1, 0, 0, 1};
    }
}

cv::Mat wrap(QImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(),
                   static_cast<size_t>(image.bytesPerLine()));
}

cv::Mat wrapConst(const QImage& image) {
    // cv::Mat has no read-only header; the source is only read.
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

}  // namespace

QPoint mirrorScaleForTurn(int angleDegrees, bool isUpDown, bool isLeftRight) {
    const bool quarter = std::abs(angleDegrees) == 90;
    if (isUpDown && isLeftRight) {
        return {-1, -1};
    }
    if (isUpDown) {
        return quarter ? QPoint(-1, 1) : QPoint(1, -1);
    }
    if (isLeftRight) {
        return quarter ? QPoint(1, -1) : QPoint(-1, 1);
    }
    return {1, 1};
}

QImage turnedImage(const QImage& image, int angleDegrees, bool isUpDown, bool isLeftRight) {
    if (image.isNull()) {
        return {};
    }
    const QImage source =
        image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int quarterTurns = static_cast<int>(std::lround(angleDegrees / 90.0));
    const QuarterMatrix r = turn(quarterTurns);
    const QPoint s = mirrorScaleForTurn(angleDegrees, isUpDown, isLeftRight);
    // destination offset = mirror * turn * source offset
    const QuarterMatrix m{s.x() * r.m00, s.x() * r.m01, s.y() * r.m10, s.y() * r.m11};

    const bool exchanged = m.m00 == 0;
    QImage result(exchanged ? source.height() : source.width(),
                  exchanged ? source.width() : source.height(), source.format());
    if (result.isNull()) {
        return {};
    }
    result.setDevicePixelRatio(source.devicePixelRatio());
    const cv::Mat from = wrapConst(source);
    cv::Mat to = wrap(result);
    // x' = a * (x or y), y' = b * (y or x): a transpose when the axes are exchanged, then a flip
    // of each axis whose sign is negative.
    const int signX = exchanged ? m.m01 : m.m00;
    const int signY = exchanged ? m.m10 : m.m11;
    if (signX > 0 && signY > 0) {
        if (exchanged) {
            cv::transpose(from, to);
        } else {
            from.copyTo(to);
        }
        return result;
    }
    cv::Mat upright;
    if (exchanged) {
        cv::transpose(from, upright);
    } else {
        upright = from;
    }
    if (signX < 0 && signY < 0) {
        cv::flip(upright, to, -1);
    } else if (signX < 0) {
        cv::flip(upright, to, 1);
    } else {
        cv::flip(upright, to, 0);
    }
    return result;
}
