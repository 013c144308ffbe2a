// The rules every sharer posts by: the JPEG reduction, the multipart body and the reading of a
// failed post.
#include <gtest/gtest.h>

#include "share/services/PstFailedPost.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"

namespace {

// Builds a 300x200 picture whose pixels come from a fixed-seed number sequence, so it compresses
// poorly and gives the same JPEG bytes on every run.
QImage noisyPicture() {
    QImage picture(300, 200, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525U + 1013904223U;
            picture.setPixel(x, y, seed >> 8);
        }
    }
    return picture;
}

TEST(PstJpegReducerTest, QualityStepsDownUntilTheDataFits) {
    const QImage picture = noisyPicture();
    const QByteArray at05 = PstJpegReducer::encode(picture, 0.5);
    const QByteArray at04 = PstJpegReducer::encode(picture, 0.4);
    // The two qualities must give different sizes, or the limits below could not tell them apart.
    ASSERT_GT(at05.size(), at04.size());
    // Fits at 0.5: sent as it is.
    EXPECT_EQ(PstJpegReducer::jpegDataForImage(picture, at05.size()), at05);
    // Just over the limit at 0.5, fits at 0.4.
    EXPECT_EQ(PstJpegReducer::jpegDataForImage(picture, at05.size() - 1), at04);
    // Never fits: the fifth reduction, quality 0.0, is sent whatever its size.
    EXPECT_EQ(PstJpegReducer::jpegDataForImage(picture, 1), PstJpegReducer::encode(picture, 0.0));
    // An empty picture gives empty data rather than any reduction.
    EXPECT_TRUE(PstJpegReducer::jpegDataForImage(QImage(), 100).isEmpty());
}

// Each part sits behind a boundary line and ends with CRLF, the body closes with the boundary
// followed by two dashes, and contentType names the same fixed boundary.
TEST(PstMultipartBodyTest, PartsAndTheClosingLine) {
    PstMultipartBody body;
    body.addField(QStringLiteral("status"), QStringLiteral("hi"));
    body.addFile(QStringLiteral("media"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"),
                 QByteArray("JPEG"));
    EXPECT_EQ(PstMultipartBody::contentType(),
              QByteArray("multipart/form-data; boundary=0xKhTmLbOuNdArY"));
    EXPECT_EQ(body.data(),
              QByteArray("--0xKhTmLbOuNdArY\r\n"
                         "Content-Disposition: form-data; name=\"status\"\r\n\r\nhi\r\n"
                         "--0xKhTmLbOuNdArY\r\n"
                         "Content-Disposition: form-data; name=\"media\"; filename=\"a.jpg\"\r\n"
                         "Content-Type: image/jpeg\r\n\r\nJPEG\r\n"
                         "--0xKhTmLbOuNdArY--\r\n"));
}

// error is the expected text; empty means the body gave no usable message.
struct FailedCase {
    const char* name;
    int status;
    const char* body;
    const char* error;
};

class PstFailedPostTest : public ::testing::TestWithParam<FailedCase> {};

TEST_P(PstFailedPostTest, ReadsTheError) {
    EXPECT_EQ(PstFailedPost::errorText(GetParam().status, GetParam().body),
              QString::fromUtf8(GetParam().error));
}

// Status 503 gives the general text even when the body has an error field, while 403 passes on the
// service's own error string; a body that is not JSON, or whose error is not text, gives an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    , PstFailedPostTest,
    ::testing::Values(FailedCase{"ServerTrouble", 503, R"({"error": "busy"})",
                                 "The service encountered an error. Please try again later."},
                      FailedCase{"ServiceMessage", 403, R"({"error": "duplicate status"})",
                                 "duplicate status"},
                      FailedCase{"NoJson", 400, "<html>bad</html>", ""},
                      FailedCase{"ErrorNotText", 400, R"({"error": 17})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
