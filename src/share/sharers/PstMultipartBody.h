// PstMultipartBody: the multipart/form-data body of a sharer's post. Parts use the boundary
// "0xKhTmLbOuNdArY": each starts with "--<boundary>\r\n" and its disposition line and ends with
// "\r\n"; the body ends with "--<boundary>--\r\n". Values are written as given.
#pragma once

#include <QByteArray>
#include <QString>

class PstMultipartBody {
public:
    static constexpr const char* kBoundary = "0xKhTmLbOuNdArY";

    // "multipart/form-data; boundary=0xKhTmLbOuNdArY".
    static QByteArray contentType();

    void addField(const QString& name, const QString& value);
    void addFile(const QString& name, const QString& filename, const QString& type,
                 const QByteArray& data);
    // The body with its closing line.
    QByteArray data() const;

private:
    QByteArray m_parts;
};
