/*
 * Reads and rewrites a JPEG's GPS position through the EXIF module, which exifModule() sets up on
 * first use and every later call shares. setJpegData keeps the bytes only when the module can read
 * them, so a non-null m_scanned always holds a readable JPEG and its position. setLocation
 * rewrites from the scanned bytes and keeps both the new bytes and the position read back from
 * them. newImageData returns those bytes, or a fresh rewrite with no position set when setLocation
 * has not succeeded.
 */
#include "shell/image/JpegExifUtil.h"

#include <QFile>

#include <cmath>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/OnDemandLibrary.h"
#include "platform/core/SharedLibrary.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/JpegDecoder.h"
#include "shell/image/exif/ExifModule.h"

namespace {

// Size of each error buffer handed to the module; it copies at most this many bytes less one and
// ends them with a zero, so longer messages are cut.
constexpr std::size_t kErrorBytes = 256;

// decltype takes each pointer's type from the declarations in ExifModule.h, so every entry has
// exactly the declared signature.
struct ExifModule {
    decltype(&pelmora_exif_read_position) readPosition = nullptr;
    decltype(&pelmora_exif_rewrite) rewrite = nullptr;
    decltype(&pelmora_exif_free) free = nullptr;
};

// Loaded when a position is first read or written; null (logged once) when it cannot be.
const ExifModule* exifModule() {
    // A function-local static, so the library is set up once, on the first call, and later calls
    // reuse the same table.
    static const platform::OnDemandLibrary<ExifModule> library(
        QStringLiteral("the EXIF module"),
        platform::SharedLibrary::modulePath(QStringLiteral(PELMORA_EXIF_MODULE_BUILD_PATH),
                                            QStringLiteral(PELMORA_EXIF_MODULE_INSTALL_PATH)),
        [](ExifModule& f) {
            return platform::LibrarySymbols{{"pelmora_exif_read_position", f.readPosition},
                                            {"pelmora_exif_rewrite", f.rewrite},
                                            {"pelmora_exif_free", f.free}};
        });
    return library.table();
}

void logError(const char* error) {
    platform::log(QStringLiteral("Error: %1").arg(QString::fromUtf8(error)));
}

// The position in `data`; nothing (logged) when it is not a JPEG whose metadata can be read.
std::optional<JpegExifUtil::Location> readPosition(const QByteArray& data) {
    const ExifModule* module = exifModule();
    if (module == nullptr) {
        return std::nullopt;
    }
    JpegExifUtil::Location location;
    char error[kErrorBytes] = {};
    if (module->readPosition(data.constData(), std::size_t(data.size()), &location.latitude,
                             &location.longitude, error, sizeof error) == 0) {
        logError(error);
        return std::nullopt;
    }
    return location;
}

// `data` with its metadata written again, the position set first when one is given; empty
// (logged) when that fails.
QByteArray rewrite(const QByteArray& data, const std::optional<JpegExifUtil::Location>& position) {
    const ExifModule* module = exifModule();
    if (module == nullptr) {
        return {};
    }
    char* out = nullptr;
    std::size_t outSize = 0;
    char error[kErrorBytes] = {};
    // The flag is 1 only when a position is given; with 0 the module keeps the position tags as
    // read and ignores the two zeros.
    if (module->rewrite(data.constData(), std::size_t(data.size()), position ? 1 : 0,
                        position ? position->latitude : 0, position ? position->longitude : 0, &out,
                        &outSize, error, sizeof error) == 0) {
        logError(error);
        return {};
    }
    // Copied out before the buffer goes back to the module's own free, which releases what the
    // module allocated.
    QByteArray bytes(out, qsizetype(outSize));
    module->free(out);
    return bytes;
}

}  // namespace

// Created only by setJpegData after a successful read, so its bytes are always a JPEG the module
// could parse.
struct JpegExifUtil::Scanned {
    QByteArray bytes;
    // The position of the tags: as read, or as set.
    Location location;
    // The bytes written with the position set, once one is.
    QByteArray written;
};

// Defaulted here, where Scanned is complete, since unique_ptr needs the full type to destroy it.
JpegExifUtil::JpegExifUtil() = default;
JpegExifUtil::~JpegExifUtil() = default;
JpegExifUtil::JpegExifUtil(JpegExifUtil&&) noexcept = default;
JpegExifUtil& JpegExifUtil::operator=(JpegExifUtil&&) noexcept = default;

JpegExifUtil JpegExifUtil::initWithImage(const QImage& image) {
    return initWithImageData(encodeJpeg(image, 1.0f));
}

JpegExifUtil JpegExifUtil::initWithImageData(const QByteArray& data) {
    JpegExifUtil util;
    util.setJpegData(data);
    return util;
}

JpegExifUtil JpegExifUtil::initWithImagePath(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return {};
    }
    return initWithImageData(file.readAll());
}

QByteArray JpegExifUtil::jpegData() const {
    return m_scanned ? m_scanned->bytes : QByteArray();
}

void JpegExifUtil::setJpegData(const QByteArray& data) {
    // Dropped first, so bytes that fail to read leave nothing scanned rather than the previous
    // image, and any position set earlier is discarded.
    m_scanned.reset();
    if (const std::optional<Location> location = readPosition(data)) {
        // written starts empty, which newImageData takes to mean no position has been set.
        m_scanned = std::make_unique<Scanned>(Scanned{data, *location, {}});
    }
}

bool JpegExifUtil::isScanned() const {
    return m_scanned != nullptr;
}

bool JpegExifUtil::setLocation(double latitude, double longitude) {
    if (!m_scanned) {
        return false;
    }
    // isfinite is needed for NaN: fabs(NaN) > 90 is false, so NaN would otherwise pass the range
    // checks.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 180) {
        platform::log(QStringLiteral("Error: %1, %2 is not a position on earth")
                          .arg(latitude, 0, 'g', 10)
                          .arg(longitude, 0, 'g', 10));
        return false;
    }
    // Always from the bytes as scanned, never from an earlier result, so only the last successful
    // call's position reaches the output.
    QByteArray written = rewrite(m_scanned->bytes, Location{latitude, longitude});
    // The position as the tags now hold it (seconds in millionths).
    const std::optional<Location> location =
        written.isEmpty() ? std::nullopt : readPosition(written);
    // On any failure m_scanned is untouched, so the earlier bytes and position stay.
    if (!location) {
        return false;
    }
    m_scanned->written = std::move(written);
    m_scanned->location = *location;
    return true;
}

QByteArray JpegExifUtil::newImageData() const {
    if (!m_scanned) {
        return {};
    }
    // With no position set, the metadata is rewritten unchanged on every call; nothing is cached.
    return m_scanned->written.isEmpty() ? rewrite(m_scanned->bytes, std::nullopt)
                                        : m_scanned->written;
}

QImage JpegExifUtil::newImage() const {
    const QByteArray data = newImageData();
    return data.isEmpty() ? QImage() : JpegDecoder::decode(data);
}

JpegExifUtil::Location JpegExifUtil::imageLocation() const {
    return m_scanned ? m_scanned->location : Location();
}
