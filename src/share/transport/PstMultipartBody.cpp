/*
 * Builds a multipart/form-data body by appending parts to one buffer, each opened by a boundary
 * line; data() adds the closing boundary. Field names, filenames and types pass through quoted(),
 * while field values and file data are appended as given. The rvalue form of data() appends in
 * place and moves the buffer out.
 */
#include "share/transport/PstMultipartBody.h"

namespace {

// Turns double quotes into %22 and drops CR and LF. A name therefore cannot close its quoted
// header value or start a new header line.
QByteArray quoted(const QString& text) {
    QByteArray value = text.toUtf8();
    value.replace('"', "%22").replace('\r', "").replace('\n', "");
    return value;
}

}  // namespace

QByteArray PstMultipartBody::contentType() {
    return QByteArrayLiteral("multipart/form-data; boundary=") + kBoundary;
}

QByteArray PstMultipartBody::partsContentType() const {
    return QByteArrayLiteral("multipart/form-data; boundary=") + m_boundary;
}

void PstMultipartBody::startPart() {
    m_parts += QByteArrayLiteral("--") + m_boundary + "\r\n";
}

void PstMultipartBody::addPart(const QByteArray& headerLines, const QByteArray& data) {
    // The 512 extra bytes give room for the boundary line and the line endings around the part.
    m_parts.reserve(m_parts.size() + data.size() + headerLines.size() + 512);
    startPart();
    m_parts += headerLines;
    m_parts += "\r\n";
    m_parts += data;
    m_parts += "\r\n";
}

void PstMultipartBody::addField(const QString& name, const QString& value) {
    startPart();
    m_parts += "Content-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n\r\n";
    // Unlike the name, the value is not passed through quoted().
    m_parts += value.toUtf8() + "\r\n";
}

void PstMultipartBody::addFile(const QString& name, const QString& filename, const QString& type,
                               const QByteArray& data, const QByteArray& extraHeader) {
    // Room for the picture and the closing lines, so that appending never moves the body.
    m_parts.reserve(m_parts.size() + data.size() + 512);
    startPart();
    m_parts += "Content-Disposition: form-data; name=\"" + quoted(name) + "\"; filename=\"" +
               quoted(filename) + "\"\r\n";
    m_parts += extraHeader;
    m_parts += "Content-Type: " + quoted(type) + "\r\n\r\n";
    m_parts += data;
    m_parts += "\r\n";
}

QByteArray PstMultipartBody::data() const& {
    return m_parts + QByteArrayLiteral("--") + m_boundary + "--\r\n";
}

// Appends the closing line to m_parts itself and moves it out, leaving this object moved-from.
QByteArray PstMultipartBody::data() && {
    m_parts += QByteArrayLiteral("--") + m_boundary + "--\r\n";
    return std::move(m_parts);
}
