/*
 * Forwards image kernels and a parallel loop to a shared library that is loaded on first use, with
 * its entry points resolved into a table of function pointers. Each kernel wrapper first checks
 * that the module loaded and that both sets of rows match in size and channel count. It then
 * passes a stack error buffer, whose message is logged when the call returns zero. runParallel
 * sends work through the module's parallel loop via a trampoline that keeps the first exception
 * thrown and rethrows it on the calling thread. Without the module it runs the whole range inline.
 * preload forces the load on a worker thread.
 */
#include "factory/effects/ImageKernels.h"

#include <exception>
#include <mutex>
#include <stdexcept>

#include "factory/effects/kernels/ImageKernelsModule.h"
#include "platform/core/Log.h"
#include "platform/core/OnDemandLibrary.h"
#include "platform/core/SharedLibrary.h"
#include "platform/core/Worker.h"

namespace {

// The size of the stack buffer each call passes, together with its length, for the module to write
// a message into.
constexpr std::size_t kErrorBytes = 512;

// The pointer types come from the module's own declarations, so a signature change there fails to
// compile here; all stay null until resolved.
struct KernelsModule {
    decltype(&pelmora_kernels_parallel_for) parallelFor = nullptr;
    decltype(&pelmora_kernels_thread_count) threadCount = nullptr;
    decltype(&pelmora_kernels_convert_colour) convertColour = nullptr;
    decltype(&pelmora_kernels_look_up) lookUp = nullptr;
    decltype(&pelmora_kernels_gaussian_blur_7x7) gaussianBlur = nullptr;
    decltype(&pelmora_kernels_median_blur) medianBlur = nullptr;
};

// Loaded when a kernel is first used; null (logged once) when it cannot be.
const KernelsModule* kernelsModule() {
    // Being a static local, the library object is constructed once per process; modulePath chooses
    // between the build and install locations.
    static const platform::OnDemandLibrary<KernelsModule> library(
        QStringLiteral("the image kernels module"),
        platform::SharedLibrary::modulePath(QStringLiteral(PELMORA_KERNELS_MODULE_BUILD_PATH),
                                            QStringLiteral(PELMORA_KERNELS_MODULE_INSTALL_PATH)),
        [](KernelsModule& f) {
            // Pairs each exported symbol name with the field it fills.
            return platform::LibrarySymbols{{"pelmora_kernels_parallel_for", f.parallelFor},
                                            {"pelmora_kernels_thread_count", f.threadCount},
                                            {"pelmora_kernels_convert_colour", f.convertColour},
                                            {"pelmora_kernels_look_up", f.lookUp},
                                            {"pelmora_kernels_gaussian_blur_7x7", f.gaussianBlur},
                                            {"pelmora_kernels_median_blur", f.medianBlur}};
        });
    return library.table();
}

// The rows fit a kernel: one size, with the channels it takes. Logged when they do not.
bool fits(const char* kernel, const ConstPixelRows& source, int sourceChannels,
          const PixelRows& target, int targetChannels) {
    // Width and height must match exactly; strides may differ, since each is passed separately.
    if (source.width == target.width && source.height == target.height &&
        source.channels == sourceChannels && target.channels == targetChannels) {
        return true;
    }
    platform::log(QStringLiteral("Error: %1 takes rows of one size with %2 and %3 channels, not "
                                 "%4 x %5 x %6 and %7 x %8 x %9")
                      .arg(QLatin1String(kernel))
                      .arg(sourceChannels)
                      .arg(targetChannels)
                      .arg(source.width)
                      .arg(source.height)
                      .arg(source.channels)
                      .arg(target.width)
                      .arg(target.height)
                      .arg(target.channels));
    return false;
}

// A kernel's answer: true on success, else false with the module's message logged.
bool succeeded(int result, const char* error) {
    // The module's convention is nonzero for success and zero for failure, with the reason in
    // `error`.
    if (result == 0) {
        platform::log(QStringLiteral("Error: %1").arg(QString::fromUtf8(error).trimmed()));
    }
    return result != 0;
}

bool convertColour(const char* kernel, int conversion, const ConstPixelRows& source,
                   int sourceChannels, const PixelRows& target) {
    const KernelsModule* module = kernelsModule();
    // Every colour conversion here writes three channels, while the source count varies: bgraToRgb
    // checks 4 channels in and 3 out.
    if (module == nullptr || !fits(kernel, source, sourceChannels, target, 3)) {
        return false;
    }
    // Zero-filled, so the buffer is terminated even if the module writes nothing.
    char error[kErrorBytes] = {};
    // Width and height are taken from the target, since fits has just shown that they equal the
    // source's.
    return succeeded(module->convertColour(conversion, source.bits, std::size_t(source.stride),
                                           target.bits, std::size_t(target.stride), target.width,
                                           target.height, error, sizeof error),
                     error);
}

template <std::size_t Channels>
bool lookUpChannels(const ConstPixelRows& source, const PixelRows& target,
                    const PixelTable<Channels>& table) {
    const KernelsModule* module = kernelsModule();
    // A lookup keeps the channel count: 3 in and 3 out, or 4 in and 4 out.
    if (module == nullptr || !fits("lookUp", source, int(Channels), target, int(Channels))) {
        return false;
    }
    char error[kErrorBytes] = {};
    return succeeded(
        module->lookUp(int(Channels), table.data(), source.bits, std::size_t(source.stride),
                       target.bits, std::size_t(target.stride), target.width, target.height, error,
                       sizeof error),
        error);
}

// One parallel loop: the caller's body, and the first exception a part of it threw.
struct Loop {
    // A type-erased caller body: part receives the body back as a void pointer.
    void (*part)(const void* body, int first, int end) = nullptr;
    const void* body = nullptr;
    // Guards `failure`, because parts run concurrently.
    std::mutex failing;
    std::exception_ptr failure;
};

// Runs on OpenCV's threads: nothing may unwind through the module.
void runPart(void* context, int first, int end) {
    // `context` is the Loop on runParallel's stack, which lives until parallelFor returns.
    auto* loop = static_cast<Loop*>(context);
    try {
        loop->part(loop->body, first, end);
    } catch (...) {
        const std::lock_guard lock(loop->failing);
        // Only the first exception is kept; later ones are dropped.
        if (!loop->failure) {
            loop->failure = std::current_exception();
        }
    }
}

}  // namespace

void ImageKernels::preload() {
    // The result is discarded; the call only forces the load so that later callers find it already
    // done.
    platform::Worker::start(nullptr, [](platform::WorkerToken&) { (void)kernelsModule(); });
}

int ImageKernels::threadCount() {
    const KernelsModule* module = kernelsModule();
    // Falls back to 1 when the module is absent, matching runParallel's single inline part.
    return module != nullptr ? module->threadCount() : 1;
}

void ImageKernels::runParallel(int begin, int end, double stripes, Part part, const void* body) {
    const KernelsModule* module = kernelsModule();
    if (module == nullptr) {
        // An empty or reversed range runs nothing; otherwise one part covers the whole range.
        if (begin < end) {
            part(body, begin, end);
        }
        return;
    }
    Loop loop;
    loop.part = part;
    loop.body = body;
    char error[kErrorBytes] = {};
    // `stripes` is passed to the module's loop unchanged.
    if (module->parallelFor(begin, end, stripes, runPart, &loop, error, sizeof error) == 0) {
        // As OpenCV's own loop would have: the caller learns that not every part ran.
        throw std::runtime_error(error);
    }
    // Rethrown on the caller's thread once the loop has finished, so an exception from a worker
    // part reaches the caller.
    if (loop.failure) {
        std::rethrow_exception(loop.failure);
    }
}

bool ImageKernels::bgraToRgb(ConstPixelRows bgra, PixelRows rgb) {
    return convertColour("bgraToRgb", kPelmoraBgraToRgb, bgra, 4, rgb);
}

bool ImageKernels::rgbToHsv(ConstPixelRows rgb, PixelRows hsv) {
    return convertColour("rgbToHsv", kPelmoraRgbToHsv, rgb, 3, hsv);
}

bool ImageKernels::hsvToRgb(ConstPixelRows hsv, PixelRows rgb) {
    return convertColour("hsvToRgb", kPelmoraHsvToRgb, hsv, 3, rgb);
}

bool ImageKernels::lookUp(ConstPixelRows source, PixelRows target, const PixelTable<3>& table) {
    return lookUpChannels<3>(source, target, table);
}

bool ImageKernels::lookUp(ConstPixelRows source, PixelRows target, const PixelTable<4>& table) {
    return lookUpChannels<4>(source, target, table);
}

bool ImageKernels::gaussianBlur7x7(ConstPixelRows rgb, PixelRows blurred) {
    const KernelsModule* module = kernelsModule();
    if (module == nullptr || !fits("gaussianBlur7x7", rgb, 3, blurred, 3)) {
        return false;
    }
    char error[kErrorBytes] = {};
    return succeeded(module->gaussianBlur(rgb.bits, std::size_t(rgb.stride), blurred.bits,
                                          std::size_t(blurred.stride), blurred.width,
                                          blurred.height, error, sizeof error),
                     error);
}

bool ImageKernels::medianBlur9x9(ConstPixelRows rgb, PixelRows filtered) {
    const KernelsModule* module = kernelsModule();
    if (module == nullptr || !fits("medianBlur9x9", rgb, 3, filtered, 3)) {
        return false;
    }
    char error[kErrorBytes] = {};
    // The kernel size is fixed at 9, matching the method's name.
    return succeeded(module->medianBlur(9, rgb.bits, std::size_t(rgb.stride), filtered.bits,
                                        std::size_t(filtered.stride), filtered.width,
                                        filtered.height, error, sizeof error),
                     error);
}
