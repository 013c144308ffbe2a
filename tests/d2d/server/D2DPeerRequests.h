// The requests the server tests send as peers and browsers: multipart uploads (a peer's picture
// to /post/image, a web-album photo), cut where a test likes, and JPEG bytes of any size.
#pragma once

#include <QByteArray>
#include <QSize>

#include "shell/image/JpegTestFiles.h"

namespace d2drequests {

inline const QByteArray kBoundary = "----PelmoraBoundary7MA4YWxk";
inline const QByteArray kPing = "GET /?D2D=1&action=ping HTTP/1.1\r\nHost: x\r\n\r\n";

inline QByteArray partHead(const QByteArray& fileName = "photo.jpg") {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
           fileName + "\"\r\nContent-Type: image/jpeg\r\n\r\n";
}

inline QByteArray multipartBody(const QByteArray& content,
                                const QByteArray& fileName = "photo.jpg") {
    return partHead(fileName) + content + "\r\n--" + kBoundary + "--\r\n";
}

inline QByteArray postHead(const QByteArray& target, qint64 length, const QByteArray& extra) {
    return "POST " + target +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
           "\r\nContent-Length: " + QByteArray::number(length) + "\r\n" + extra + "\r\n";
}

inline QByteArray post(const QByteArray& target, const QByteArray& body,
                       const QByteArray& extra = {}) {
    return postHead(target, body.size(), extra) + body;
}

// JPEG bytes whose frame header declares `size`, whatever their own size.
inline QByteArray jpegClaiming(QSize size) {
    return jpegtest::handMadeJpeg(size.width(), size.height(), jpegtest::Frame::Baseline);
}

// A picture of `bytes` in all: a JPEG followed by filler, as large photos carry.
inline QByteArray jpegOfSize(qsizetype bytes) {
    const QByteArray jpeg = jpegClaiming({4000, 3000});
    return jpeg + QByteArray(bytes - jpeg.size(), 'p');
}

// The head of a picture upload from `deviceID` announcing `length` bytes of body.
inline QByteArray peerHeadOf(const QByteArray& deviceID, const QByteArray& picID, qint64 length) {
    return postHead(
        "/post/image", length,
        "Action: /post/image\r\nDeviceID: " + deviceID + "\r\nPicID: " + picID + "\r\n");
}

// A whole picture upload from `deviceID`.
inline QByteArray peerPostOf(const QByteArray& deviceID, const QByteArray& picID,
                             const QByteArray& content) {
    const QByteArray body = multipartBody(content);
    return peerHeadOf(deviceID, picID, body.size()) + body;
}

}  // namespace d2drequests
