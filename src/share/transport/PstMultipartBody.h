// PstMultipartBody: the multipart/form-data body of a sharer's post. Parts use the boundary
// "0xKhTmLbOuNdArY" (unless the service names its own): each starts with "--<boundary>\r\n" and its
// disposition line and ends with
// "\r\n"; the body ends with "--<boundary>--\r\n". Values are written as given. A picture is
// copied once, into the body; take the finished body with std::move(body).data() so that it is
// not copied again.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

class PstMultipartBody {
public:
    static constexpr const char* kBoundary = "0xKhTmLbOuNdArY";

    // A body with its own boundary, for services that name theirs.
    explicit PstMultipartBody(QByteArray boundary = kBoundary) : m_boundary(std::move(boundary)) {}

    // "multipart/form-data; boundary=0xKhTmLbOuNdArY".
    static QByteArray contentType();

    void addField(const QString& name, const QString& value);
    // `extraHeader` (a whole header line with its "\r\n") goes before the part's Content-Type.
    void addFile(const QString& name, const QString& filename, const QString& type,
                 const QByteArray& data, const QByteArray& extraHeader = {});
    // A part whose header lines (each ending "\r\n") the service spells its own way.
    void addPart(const QByteArray& headerLines, const QByteArray& data);
    // "multipart/form-data; boundary=" and this body's boundary.
    QByteArray partsContentType() const;
    // Writes "\r\n" before the first part (an empty preamble), as some services' bodies start.
    void setLeadingLineBreak() { m_parts.prepend("\r\n"); }
    // The body with its closing line.
    QByteArray data() const&;
    QByteArray data() &&;

private:
    void startPart();

    QByteArray m_boundary;
    QByteArray m_parts;
};
