// The OpenCV kernels of the effects and tools, in a module of their own (libpelmora_kernels.so) so
// that OpenCV and all it pulls in (TBB, LAPACK, BLAS, ...) are loaded when an effect first needs
// them, not with every start of the process. A plain C interface: the module and the application
// share no C++ types, and no exception leaves a call.
//
// Pictures are rows of 8-bit pixels: the first row's first byte, the bytes from one row to the
// next (stride), and width and height in pixels. Each kernel calls the OpenCV function named in
// its comment with exactly the arguments the effects have always used, so results are OpenCV's to
// the bit. A kernel returns 1 on success; on failure 0, with OpenCV's message written into `error`
// (at most errorSize bytes, ended by a zero). Every call is safe from any thread.
#pragma once

#include <cstddef>

extern "C" {

// One part of a parallel loop: iterations [first, end). It must not throw.
using PelmoraKernelsBody = void (*)(void* context, int first, int end);

// cv::parallel_for_ over [begin, end), in `stripes` parts when above zero, else in OpenCV's own
// split; each part goes to body on one of OpenCV's threads or the caller's. Returns when every
// part has run.
__attribute__((visibility("default"))) int pelmora_kernels_parallel_for(int begin, int end,
                                                                        double stripes,
                                                                        PelmoraKernelsBody body,
                                                                        void* context, char* error,
                                                                        std::size_t errorSize);

// cv::getNumThreads(): how many threads OpenCV's parallel loops use.
__attribute__((visibility("default"))) int pelmora_kernels_thread_count();

// The colour conversions of pelmora_kernels_convert_colour (cv::cvtColor's codes are OpenCV's own
// and stay inside the module).
enum PelmoraKernelsConversion : int {
    kPelmoraBgraToRgb = 1,  // 4 bytes B, G, R, A to 3 bytes R, G, B
    kPelmoraRgbToHsv = 2,   // 3 bytes each way; hue in half degrees (0..179)
    kPelmoraHsvToRgb = 3,
};

// cv::cvtColor of the source rows into the target rows of the same size. Source and target may
// be the same memory when both have 3 channels.
__attribute__((visibility("default"))) int pelmora_kernels_convert_colour(
    int conversion, const unsigned char* source, std::size_t sourceStride, unsigned char* target,
    std::size_t targetStride, int width, int height, char* error, std::size_t errorSize);

// cv::LUT of pixels of `channels` bytes (3 or 4): each byte of channel c with value v becomes
// table[v * channels + c]. Source and target may be the same memory.
__attribute__((visibility("default"))) int pelmora_kernels_look_up(
    int channels, const unsigned char* table, const unsigned char* source, std::size_t sourceStride,
    unsigned char* target, std::size_t targetStride, int width, int height, char* error,
    std::size_t errorSize);

// cv::GaussianBlur of 3-channel pixels: 7 x 7, the sigma OpenCV derives from that size, edges
// repeated (BORDER_REPLICATE). Source and target must not overlap.
__attribute__((visibility("default"))) int pelmora_kernels_gaussian_blur_7x7(
    const unsigned char* source, std::size_t sourceStride, unsigned char* target,
    std::size_t targetStride, int width, int height, char* error, std::size_t errorSize);

// cv::medianBlur of 3-channel pixels with an aperture of `aperture` x `aperture` (odd, 3 or more;
// edges repeated, OpenCV's border handling for the median). Source and target must not overlap.
__attribute__((visibility("default"))) int pelmora_kernels_median_blur(
    int aperture, const unsigned char* source, std::size_t sourceStride, unsigned char* target,
    std::size_t targetStride, int width, int height, char* error, std::size_t errorSize);
}
