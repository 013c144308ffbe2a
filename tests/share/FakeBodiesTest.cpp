// The fakes' body readers are only worth their strictness: a body a real service would refuse
// must be refused here too, or a sharer's malformed request passes its tests.
#include <gtest/gtest.h>

#include "share/FakeBodies.h"

namespace {

// One multipart body and whether the reader must accept it; the name becomes the test's suffix.
struct BodyCase {
    const char* name;
    std::string body;
    bool accepted;
};

class FakeMultipartTest : public testing::TestWithParam<BodyCase> {};

TEST_P(FakeMultipartTest, ReadsOnlyWellFormedBodies) {
    std::string why;
    // Every case uses the boundary "B"; why is printed only on a mismatch, to show the reader's
    // reason for a refusal.
    const auto parts = fakebodies::multipart(GetParam().body, "B", &why);
    EXPECT_EQ(parts.has_value(), GetParam().accepted) << why;
}

// A single well-formed field named "a" with content "x", shared by the cases so that each differs
// from Plain in one spot.
const std::string kField = "Content-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";

// Only two bodies are accepted: one that opens with its delimiter, and one with an empty preamble.
// Each refused case breaks a single rule: the closing delimiter, the text after it, a non-empty
// preamble, the disposition, the name, or the header's ": ".
INSTANTIATE_TEST_SUITE_P(
    Bodies, FakeMultipartTest,
    testing::Values(
        BodyCase{"Plain", "--B\r\n" + kField + "--B--\r\n", true},
        BodyCase{"EmptyPreamble", "\r\n--B\r\n" + kField + "--B--\r\n", true},
        BodyCase{"NoClosingDelimiter", "--B\r\n" + kField, false},
        BodyCase{"ClosingWithoutLineBreak", "--B\r\n" + kField + "--B--", false},
        BodyCase{"TextAfterTheEnd", "--B\r\n" + kField + "--B--\r\nmore", false},
        BodyCase{"OtherPreamble", "hello\r\n--B\r\n" + kField + "--B--\r\n", false},
        BodyCase{"NoDisposition", "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--\r\n", false},
        BodyCase{"UnnamedPart", "--B\r\nContent-Disposition: form-data\r\n\r\nx\r\n--B--\r\n",
                 false},
        BodyCase{"HeaderWithoutColon",
                 "--B\r\nContent-Disposition form-data; name=\"a\"\r\n\r\nx\r\n--B--\r\n", false}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(FakeMultipartTest, KeepsPartsInOrderWithTheirFileNames) {
    std::string why;
    // The file part's header is spelled "Content-disposition", which shows that lookups ignore
    // case while headerNames keeps the spelling as written.
    const auto parts = fakebodies::multipart(
        "--B\r\n" + kField +
            "--B\r\nContent-disposition: form-data; name=\"f\"; filename=\"p.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n\r\n\xFF\xD8\r\n--B--\r\n",
        "B", &why);
    ASSERT_TRUE(parts.has_value()) << why;
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].content, "x");
    EXPECT_EQ((*parts)[1].filename, "p.jpg");
    EXPECT_EQ((*parts)[1].headers.at("content-type"), "image/jpeg");
    EXPECT_EQ((*parts)[1].headerNames.front(), "Content-disposition");
}

TEST(FakeFormTest, DecodesStrictly) {
    std::string why;
    // "%26" becomes '&' inside a value without splitting the pair, "+" becomes a space, and "e="
    // gives an empty value. The four refused texts are a short escape, non-hex digits, an empty
    // pair and a pair without '='.
    const auto pairs = fakebodies::formPairs("a=1%262&b=c+d&e=", &why);
    ASSERT_TRUE(pairs.has_value()) << why;
    EXPECT_EQ(*pairs, fakebodies::Pairs({{"a", "1&2"}, {"b", "c d"}, {"e", ""}}));
    EXPECT_FALSE(fakebodies::formPairs("a=%2", &why).has_value());
    EXPECT_FALSE(fakebodies::formPairs("a=%zz", &why).has_value());
    EXPECT_FALSE(fakebodies::formPairs("a=1&&b=2", &why).has_value());
    EXPECT_FALSE(fakebodies::formPairs("novalue", &why).has_value());
}

}  // namespace
