/*
 * Implements the module's C functions on exiv2, parsing the given bytes from memory on each call
 * after checking that they are a JPEG. Reading turns the GPS degree, minute and second rationals
 * and their N/S/E/W references into signed decimal degrees. Rewriting sets those tags from signed
 * degrees when asked, writes the metadata back into the in-memory image and returns the whole
 * result in a malloc'd buffer. No exception crosses the C interface: each entry point turns one
 * into a 0 return and a message.
 */
#include "shell/image/exif/ExifModule.h"

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>

namespace {

constexpr std::uint32_t kSecondsDenominator = 1000000;
constexpr const char* kLatitudeKey = "Exif.GPSInfo.GPSLatitude";
constexpr const char* kLatitudeRefKey = "Exif.GPSInfo.GPSLatitudeRef";
constexpr const char* kLongitudeKey = "Exif.GPSInfo.GPSLongitude";
constexpr const char* kLongitudeRefKey = "Exif.GPSInfo.GPSLongitudeRef";

// strncpy stops at errorSize - 1 and the last byte is set to zero, so the message is always
// terminated, cut when too long; a null or empty buffer receives nothing.
void copyMessage(const char* message, char* error, std::size_t errorSize) {
    if (error != nullptr && errorSize > 0) {
        std::strncpy(error, message, errorSize - 1);
        error[errorSize - 1] = '\0';
    }
}

// exiv2 prints its own warnings to stderr; failures are reported to the caller instead. Its XMP
// parser must be set up once before threads use it at the same time.
void prepareExiv2() {
    // call_once runs the setup once per process, even when the first calls come from several
    // threads together.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// The JPEG with its metadata read; null when the data is not a JPEG.
Exiv2::Image::AutoPtr openJpeg(const char* data, std::size_t size) {
    prepareExiv2();
    const auto* bytes = reinterpret_cast<const Exiv2::byte*>(data);
    const auto length = static_cast<long>(size);
    // Checking the type first keeps open() and readMetadata() from running on data that is not a
    // JPEG; errors they raise reach the callers' try blocks.
    if (Exiv2::ImageFactory::getType(bytes, length) != Exiv2::ImageType::jpeg) {
        return Exiv2::Image::AutoPtr();
    }
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes, length);
    image->readMetadata();
    return image;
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
    // Example: 0.99999999999 gives 0 degrees, 59 minutes and 59.999999964 s, which rounds to
    // 60000000 millionths; the carry yields 0 s and 60 minutes, then 0 minutes and 1 degree.
    if (seconds >= 60 * kSecondsDenominator) {
        seconds -= 60 * kSecondsDenominator;
        if (++minutes == 60) {
            minutes = 0;
            ++degrees;
        }
    }
    // Example: 30.5 s is 30500000 millionths, and the gcd 500000 reduces it to 61/2; for 0 s the
    // gcd is 1000000 itself, giving 0/1.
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
    // A count other than three, or a zero denominator below, means the tag cannot be read as a
    // position.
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
        // unit is 1, 60, then 3600: the parts 12/1, 30/1 and 0/1 give 12 + 0.5 + 0 = 12.5.
        result += static_cast<double>(part.first) / part.second / unit;
        unit *= 60;
    }
    return result;
}

// The tag's text without surrounding blanks.
std::string textTag(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) {
        return {};
    }
    const std::string text = it->toString();
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    const auto last = text.find_last_not_of(" \t\n\v\f\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

extern "C" {

int pelmora_exif_read_position(const char* data, std::size_t size, double* latitude,
                               double* longitude, char* error, std::size_t errorSize) {
    *latitude = kExifNoPosition;
    *longitude = kExifNoPosition;
    try {
        Exiv2::Image::AutoPtr image = openJpeg(data, size);
        if (image.get() == nullptr) {
            copyMessage("the data is not a JPEG picture", error, errorSize);
            return 0;
        }
        const Exiv2::ExifData& exif = image->exifData();
        if (const auto value = decimalDegrees(exif, kLatitudeKey)) {
            *latitude = textTag(exif, kLatitudeRefKey) == "S" ? -*value : *value;
        }
        if (const auto value = decimalDegrees(exif, kLongitudeKey)) {
            *longitude = textTag(exif, kLongitudeRefKey) == "W" ? -*value : *value;
        }
        return 1;
    } catch (const std::exception& exception) {
        copyMessage(exception.what(), error, errorSize);
        return 0;
    }
}

int pelmora_exif_rewrite(const char* data, std::size_t size, int setPosition, double latitude,
                         double longitude, char** out, std::size_t* outSize, char* error,
                         std::size_t errorSize) {
    *out = nullptr;
    *outSize = 0;
    try {
        Exiv2::Image::AutoPtr image = openJpeg(data, size);
        if (image.get() == nullptr) {
            copyMessage("the data is not a JPEG picture", error, errorSize);
            return 0;
        }
        // The comment, IPTC and XMP blocks stay as they were read.
        if (setPosition != 0) {
            Exiv2::ExifData& exif = image->exifData();
            exif[kLatitudeKey] = locationArray(latitude);
            // The sign goes only to the reference tag, since locationArray takes the absolute
            // value; -0.0 is not below zero and is written as N.
            exif[kLatitudeRefKey] = latitude < 0 ? "S" : "N";
            exif[kLongitudeKey] = locationArray(longitude);
            exif[kLongitudeRefKey] = longitude < 0 ? "W" : "E";
        }
        // The image was opened from memory, so writing changes only the in-memory copy, which is
        // then read back whole from its start.
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
        // At least one byte is requested so an empty result still gives a non-null pointer, unlike
        // the failure case.
        auto* bytes = static_cast<char*>(std::malloc(std::max<std::size_t>(1, buffer.size_)));
        if (bytes == nullptr) {
            copyMessage("out of memory", error, errorSize);
            return 0;
        }
        std::memcpy(bytes, buffer.pData_, static_cast<std::size_t>(buffer.size_));
        *out = bytes;
        *outSize = static_cast<std::size_t>(buffer.size_);
        return 1;
    } catch (const std::exception& exception) {
        copyMessage(exception.what(), error, errorSize);
        return 0;
    }
}

// Pairs with the malloc in pelmora_exif_rewrite, so each buffer is released by the allocator that
// made it.
void pelmora_exif_free(char* bytes) {
    std::free(bytes);
}
}
