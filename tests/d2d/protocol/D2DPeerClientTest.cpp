// What the client to peers puts into a picture's headers.
#include <gtest/gtest.h>

#include "d2d/protocol/D2DPeerClient.h"

namespace {

struct HeaderCase {
    const char* name;
    QString text;
    QByteArray header;
};

class D2DHeaderTextTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(D2DHeaderTextTest, APictureHeaderCarriesNoLineBreakAndLatin1Only) {
    EXPECT_EQ(D2DPeerClient::headerSafeText(GetParam().text), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, D2DHeaderTextTest,
    ::testing::Values(
        HeaderCase{"Plain", QStringLiteral("hello"), "hello"},
        HeaderCase{"InjectedHeader", QStringLiteral("hi\r\nDeviceID: x"), "hiDeviceID: x"},
        HeaderCase{"LoneLineFeed", QStringLiteral("a\nb"), "ab"},
        HeaderCase{"Latin1Kept", QStringLiteral("caf\u00e9"), "caf\xe9"},
        HeaderCase{"BeyondLatin1Dropped", QStringLiteral("a\u4f60\U0001F600b"), "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
