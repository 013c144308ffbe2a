// Kaixin's record body: text fields, then the picture, under Kaixin's boundary, closed by the
// final delimiter (a body without it is refused by strict readers).
#include <gtest/gtest.h>

#include "share/services/kaixin/KXMutableURLRequest.h"

namespace {

TEST(KXMutableURLRequestTest, BodyHoldsTheFieldsThenThePictureAndIsClosed) {
    // Each part opens with this boundary line, and the body ends with it followed by "--". The
    // boundary value itself is only compared here, never built.
    const QByteArray b = "--9a0ojZhp0zGZrGlvDdwvBrPmRdSLinKMWckd2j3l";
    // Each text field is a disposition line, a blank line, its value and CRLF. The picture part
    // adds a filename and a PNG content type. Everything closes with boundary + "--\r\n". The "&"
    // in "hi & bye" goes in as it is, since multipart values are not form-escaped.
    const QByteArray expected =
        b + "\r\nContent-Disposition: form-data; name=\"content\"\r\n\r\n" + "hi & bye\r\n" + b +
        "\r\nContent-Disposition: form-data; name=\"save_to_album\"\r\n\r\n" + "1\r\n" + b +
        "\r\nContent-Disposition: form-data; name=\"pic\";filename=\"pic\""
        "\r\nContent-Type: image/png\r\n\r\n" +
        "PNGDATA\r\n" + b + "--\r\n";
    EXPECT_EQ(KXMutableURLRequest::generatePostBody(
                  {{QStringLiteral("content"), QStringLiteral("hi & bye")},
                   {QStringLiteral("save_to_album"), QStringLiteral("1")}},
                  QStringLiteral("pic"), "PNGDATA"),
              expected);
}

TEST(KXMutableURLRequestTest, TextOnlyBodyHasNoPicturePart) {
    // An empty picture byte array is passed, so no picture part should appear.
    const QByteArray body = KXMutableURLRequest::generatePostBody(
        {{QStringLiteral("content"), QStringLiteral("hi")}}, QStringLiteral("pic"), {});
    EXPECT_FALSE(body.contains("filename="));
    // Even without a picture the body still ends with the final delimiter.
    EXPECT_TRUE(body.endsWith("\r\n--9a0ojZhp0zGZrGlvDdwvBrPmRdSLinKMWckd2j3l--\r\n"));
}

// The record's signature covers its text fields, never the picture: they ride in the header.
TEST(KXMutableURLRequestTest, TextFieldsAreSignedInTheHeader) {
    KXMutableURLRequest request(QUrl(QStringLiteral("http://127.0.0.1:9/records/add.json")),
                                {QStringLiteral("ck"), QStringLiteral("cs")},
                                {QStringLiteral("tk"), QStringLiteral("ts"), {}});
    // A null QImage keeps the picture out of the body built for this request.
    const QByteArray body =
        request.createPostBody({{QStringLiteral("content"), QStringLiteral("hi")},
                                {QStringLiteral("save_to_album"), QStringLiteral("1")}},
                               QStringLiteral("pic"), QImage());
    const QByteArray header = request.request().valueForHTTPHeaderField("Authorization");
    EXPECT_TRUE(header.contains("content=\"hi\""));
    EXPECT_TRUE(header.contains("save_to_album=\"1\""));
    // The request's computed signature must also appear in the body as some part's value, between
    // that part's blank line and its CRLF.
    EXPECT_TRUE(body.contains("\r\n\r\n" + request.request().signature().toLatin1() + "\r\n"));
    // Content-Length must equal the body's byte count exactly.
    EXPECT_EQ(request.request().valueForHTTPHeaderField("Content-Length"),
              QByteArray::number(body.size()));
}

}  // namespace
