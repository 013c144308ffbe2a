/*
 * Encodes a QImage as JPEG with libjpeg-turbo and lowers the quality until the data fits a byte
 * limit or the tries run out. encode() owns both the compressor handle and the library's output
 * buffer, and frees them before it returns.
 */
#include "share/transport/PstJpegReducer.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

QByteArray PstJpegReducer::encode(const QImage& image, double quality) {
    if (image.isNull()) {
        return {};
    }
    // The two 32-bit formats are passed through unconverted and read as BGRX, with the fourth byte
    // ignored; any other format is converted to RGB32 first.
    const QImage pixels =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    if (!handle) {
        return {};
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Quality 0.0 still has to be a valid JPEG quality: libjpeg's lowest is 1.
    const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    const int rc = tjCompress2(handle, pixels.constBits(), pixels.width(),
                               static_cast<int>(pixels.bytesPerLine()), pixels.height(), TJPF_BGRX,
                               &jpeg, &size, TJSAMP_420, q, TJFLAG_FASTDCT);
    QByteArray data;
    if (rc == 0) {
        data = QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size));
    }
    // tjFree runs even when compression failed, so any buffer the library allocated is released;
    // on success the bytes were already copied into data.
    tjFree(jpeg);
    tjDestroy(handle);
    return data;
}

QByteArray PstJpegReducer::jpegDataForImage(const QImage& image, qint64 limitBytes) {
    double quality = 0.5;
    QByteArray data = encode(image, quality);
    // Example: the qualities tried are 0.5, then 0.4, 0.3, 0.2, 0.1 and about 0.0. At 0.0 the
    // clamp in encode() raises the JPEG quality to 1.
    for (int tries = 0; tries < 5 && data.size() > limitBytes; ++tries) {
        quality = std::max(0.0, quality - 0.1);
        data = encode(image, quality);
    }
    return data;
}
