/*
 * Implements the module's C entry points. Each image kernel wraps non-owning OpenCV headers over
 * the caller's rows, makes one OpenCV call inside guarded, and then checks that the output still
 * points at the caller's memory. As a result, a failure becomes a 0 return with a message rather
 * than an exception crossing the C boundary. The parallel loop forwards each range that OpenCV
 * hands out to the C callback.
 */
#include "factory/effects/kernels/ImageKernelsModule.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

void copyMessage(const char* message, char* error, std::size_t errorSize) {
    if (error != nullptr && errorSize > 0) {
        // strncpy copies at most errorSize - 1 bytes and leaves a truncated message unterminated,
        // hence the explicit zero; an errorSize of 1 leaves only that zero.
        std::strncpy(error, message, errorSize - 1);
        error[errorSize - 1] = '\0';
    }
}

// Runs `kernel`: 1 when it returns, 0 with the message of whatever it throws (cv::Exception is a
// std::exception) so that nothing unwinds into the caller.
template <typename Kernel>
int guarded(char* error, std::size_t errorSize, const Kernel& kernel) {
    try {
        kernel();
        return 1;
    } catch (const std::exception& exception) {
        copyMessage(exception.what(), error, errorSize);
    } catch (...) {
        copyMessage("the image kernel failed", error, errorSize);
    }
    return 0;
}

// A Mat header over the caller's rows: no copy, and OpenCV sees no parent picture around them.
cv::Mat rowsOf(const unsigned char* bits, std::size_t stride, int width, int height, int type) {
    // The stride is passed as the Mat's step in bytes, so padded rows work; const_cast is there
    // only because a Mat header has no read-only form.
    return cv::Mat(height, width, type, const_cast<unsigned char*>(bits), stride);
}

// OpenCV gives an output Mat new memory when it does not fit the result; the caller's rows would
// then silently keep their old bytes.
void requireWrittenInPlace(const cv::Mat& target, const unsigned char* bits) {
    if (target.data != bits) {
        throw std::invalid_argument("the target rows do not fit the result");
    }
}

}  // namespace

extern "C" {

int pelmora_kernels_parallel_for(int begin, int end, double stripes, PelmoraKernelsBody body,
                                 void* context, char* error, std::size_t errorSize) {
    return guarded(error, errorSize, [&] {
        // A stripe count that is not positive becomes -1, which lets OpenCV choose its own split.
        cv::parallel_for_(
            cv::Range(begin, end),
            [body, context](const cv::Range& range) { body(context, range.start, range.end); },
            stripes > 0 ? stripes : -1.0);
    });
}

int pelmora_kernels_thread_count() {
    // There is no error buffer here, so any exception reports a single thread rather than a
    // message.
    try {
        return cv::getNumThreads();
    } catch (...) {
        return 1;
    }
}

int pelmora_kernels_convert_colour(int conversion, const unsigned char* source,
                                   std::size_t sourceStride, unsigned char* target,
                                   std::size_t targetStride, int width, int height, char* error,
                                   std::size_t errorSize) {
    return guarded(error, errorSize, [&] {
        int code = 0;
        // Every source has 3 channels except the BGRA input, and the target always has 3.
        int sourceType = CV_8UC3;
        switch (conversion) {
            case kPelmoraBgraToRgb:
                code = cv::COLOR_BGRA2RGB;
                sourceType = CV_8UC4;
                break;
            case kPelmoraRgbToHsv:
                code = cv::COLOR_RGB2HSV;
                break;
            case kPelmoraHsvToRgb:
                code = cv::COLOR_HSV2RGB;
                break;
            default:
                // The throw happens inside guarded, so an unknown conversion returns 0 with this
                // message.
                throw std::invalid_argument("unknown colour conversion");
        }
        // Two headers even over the same memory: OpenCV copies its input first only when it is
        // the very output object, and these conversions read each pixel before writing it.
        const cv::Mat in = rowsOf(source, sourceStride, width, height, sourceType);
        cv::Mat out = rowsOf(target, targetStride, width, height, CV_8UC3);
        cv::cvtColor(in, out, code);
        requireWrittenInPlace(out, target);
    });
}

int pelmora_kernels_look_up(int channels, const unsigned char* table, const unsigned char* source,
                            std::size_t sourceStride, unsigned char* target,
                            std::size_t targetStride, int width, int height, char* error,
                            std::size_t errorSize) {
    return guarded(error, errorSize, [&] {
        if (channels != 3 && channels != 4) {
            throw std::invalid_argument("table look-ups take 3 or 4 channels");
        }
        const int type = CV_8UC(channels);
        // The table is one row of 256 pixels of `channels` bytes each, so OpenCV applies a
        // separate table per channel, with entry v of channel c at v * channels + c.
        const cv::Mat lut = rowsOf(table, std::size_t(256) * std::size_t(channels), 256, 1, type);
        const cv::Mat in = rowsOf(source, sourceStride, width, height, type);
        cv::Mat out = rowsOf(target, targetStride, width, height, type);
        cv::LUT(in, lut, out);
        requireWrittenInPlace(out, target);
    });
}

int pelmora_kernels_gaussian_blur_7x7(const unsigned char* source, std::size_t sourceStride,
                                      unsigned char* target, std::size_t targetStride, int width,
                                      int height, char* error, std::size_t errorSize) {
    return guarded(error, errorSize, [&] {
        const cv::Mat in = rowsOf(source, sourceStride, width, height, CV_8UC3);
        cv::Mat out = rowsOf(target, targetStride, width, height, CV_8UC3);
        // A sigma of 0 on both axes makes OpenCV derive it from the 7 x 7 size.
        cv::GaussianBlur(in, out, cv::Size(7, 7), 0, 0, cv::BORDER_REPLICATE);
        requireWrittenInPlace(out, target);
    });
}

int pelmora_kernels_median_blur(int aperture, const unsigned char* source, std::size_t sourceStride,
                                unsigned char* target, std::size_t targetStride, int width,
                                int height, char* error, std::size_t errorSize) {
    return guarded(error, errorSize, [&] {
        const cv::Mat in = rowsOf(source, sourceStride, width, height, CV_8UC3);
        cv::Mat out = rowsOf(target, targetStride, width, height, CV_8UC3);
        // The aperture goes to OpenCV unchecked; OpenCV's assertion on a bad size throws, and
        // guarded turns that into a 0 return.
        cv::medianBlur(in, out, aperture);
        requireWrittenInPlace(out, target);
    });
}
}
