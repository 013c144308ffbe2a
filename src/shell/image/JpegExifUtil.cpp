#include "shell/image/JpegExifUtil.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <numeric>

#include "platform/core/Log.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/JpegDecoder.h"

namespace {

constexpr std::uint32_t kSecondsDenominator = 1000000;
constexpr const char* kLatitudeKey = "Exif.GPSInfo.GPSLatitude";
constexpr const char* kLatitudeRefKey = "Exif.GPSInfo.GPSLatitudeRef";
constexpr const char* kLongitudeKey = "Exif.GPSInfo.GPSLongitude";
constexpr const char* kLongitudeRefKey = "Exif.GPSInfo.GPSLongitudeRef";

// exiv2 prints its own warnings to stderr; failures are reported through our log instead. Its XMP
// parser must be set up once before workers use it at the same time.
void prepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

Exiv2::Image::AutoPtr openJpeg(const QByteArray& data) {
    prepareExiv2();
    const auto* bytes = reinterpret_cast<const Exiv2::byte*>(data.constData());
    const auto size = static_cast<long>(data.size());
    if (Exiv2::ImageFactory::getType(bytes, size) != Exiv2::ImageType::jpeg) {
        return Exiv2::Image::AutoPtr();
    }
    return Exiv2::ImageFactory::open(bytes, size);
}

// Degrees, minutes and seconds of |value| as rationals. Seconds are rounded to millionths; a
// rounding up to 60 carries into the minutes (and on into the degrees).
Exiv2::URationalValue locationArray(double value) {
    const double absolute = std::fabs(value);
    auto degrees = static_cast<std::uint32_t>(absolute);
    const double minutesExact = (absolute - degrees) * 60;
    auto minutes = static_cast<std::uint32_t>(minutesExact);
    auto seconds = static_cast<std::uint32_t>(
        std::llround((minutesExact - minutes) * 60 * kSecondsDenominator));
    if (seconds >= 60 * kSecondsDenominator) {
        seconds -= 60 * kSecondsDenominator;
        if (++minutes == 60) {
            minutes = 0;
            ++degrees;
        }
    }
    const std::uint32_t divisor = std::gcd(seconds, kSecondsDenominator);
    Exiv2::URationalValue array;
    array.value_.push_back({degrees, 1});
    array.value_.push_back({minutes, 1});
    array.value_.push_back({seconds / divisor, kSecondsDenominator / divisor});
    return array;
}

// Decimal degrees of a three-rational position tag; nothing when it is missing or malformed.
std::optional<double> decimalDegrees(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() != 3) {
        return std::nullopt;
    }
    double result = 0;
    double unit = 1;
    for (long i = 0; i < 3; ++i) {
        const Exiv2::Rational part = it->toRational(i);
        if (part.second == 0) {
            return std::nullopt;
        }
        result += static_cast<double>(part.first) / part.second / unit;
        unit *= 60;
    }
    return result;
}

QString textTag(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? QString() : QString::fromStdString(it->toString()).trimmed();
}

}  // namespace

struct JpegExifUtil::Scanned {
    QByteArray bytes;
    Exiv2::ExifData exif;
};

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
    m_scanned.reset();
    try {
        Exiv2::Image::AutoPtr image = openJpeg(data);
        if (image.get() == nullptr) {
            platform::log(QStringLiteral("Error: the data is not a JPEG picture"));
            return;
        }
        image->readMetadata();
        m_scanned = std::make_unique<Scanned>(Scanned{data, image->exifData()});
    } catch (const std::exception& error) {
        platform::log(QStringLiteral("Error: %1").arg(QString::fromUtf8(error.what())));
    }
}

bool JpegExifUtil::isScanned() const {
    return m_scanned != nullptr;
}

bool JpegExifUtil::setLocation(double latitude, double longitude) {
    if (!m_scanned) {
        return false;
    }
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 180) {
        platform::log(QStringLiteral("Error: %1, %2 is not a position on earth")
                          .arg(latitude, 0, 'g', 10)
                          .arg(longitude, 0, 'g', 10));
        return false;
    }
    try {
        Exiv2::ExifData& exif = m_scanned->exif;
        exif[kLatitudeKey] = locationArray(latitude);
        exif[kLatitudeRefKey] = latitude < 0 ? "S" : "N";
        exif[kLongitudeKey] = locationArray(longitude);
        exif[kLongitudeRefKey] = longitude < 0 ? "W" : "E";
    } catch (const std::exception& error) {
        platform::log(QStringLiteral("Error: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    return true;
}

QByteArray JpegExifUtil::newImageData() const {
    if (!m_scanned) {
        return {};
    }
    try {
        Exiv2::Image::AutoPtr image = openJpeg(m_scanned->bytes);
        if (image.get() == nullptr) {
            return {};
        }
        image->readMetadata();  // keeps the comment, IPTC and XMP blocks as they were
        image->setExifData(m_scanned->exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
        return QByteArray(reinterpret_cast<const char*>(buffer.pData_), buffer.size_);
    } catch (const std::exception& error) {
        platform::log(QStringLiteral("Error: %1").arg(QString::fromUtf8(error.what())));
        return {};
    }
}

QImage JpegExifUtil::newImage() const {
    const QByteArray data = newImageData();
    return data.isEmpty() ? QImage() : JpegDecoder::decode(data);
}

JpegExifUtil::Location JpegExifUtil::imageLocation() const {
    Location location;
    if (!m_scanned) {
        return location;
    }
    try {
        const Exiv2::ExifData& exif = m_scanned->exif;
        if (const auto latitude = decimalDegrees(exif, kLatitudeKey)) {
            location.latitude = textTag(exif, kLatitudeRefKey) == "S" ? -*latitude : *latitude;
        }
        if (const auto longitude = decimalDegrees(exif, kLongitudeKey)) {
            location.longitude = textTag(exif, kLongitudeRefKey) == "W" ? -*longitude : *longitude;
        }
    } catch (const std::exception& error) {
        platform::log(QStringLiteral("Error: %1").arg(QString::fromUtf8(error.what())));
    }
    return location;
}
