// Reading the photo service's XML answers and their two readings of "success".
#include <gtest/gtest.h>

#include "share/transport/PstServiceAnswer.h"

namespace {

TEST(PstServiceAnswerTest, ReadsTheRootsChildren) {
    const std::optional<PstServiceAnswer> answer = PstServiceAnswer::fromXml(
        "<?xml version=\"1.0\"?><result><success>1</success><reason>bucket-a</reason>"
        "<userID>u_42</userID><userName>Zo&#235;</userName></result>");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->success, QStringLiteral("1"));
    EXPECT_EQ(answer->reason, QStringLiteral("bucket-a"));
    EXPECT_EQ(answer->userID, QStringLiteral("u_42"));
    EXPECT_EQ(answer->userName, QStringLiteral(u"Zoë"));
}

TEST(PstServiceAnswerTest, MissingChildrenAreEmpty) {
    const std::optional<PstServiceAnswer> answer = PstServiceAnswer::fromXml("<r><x>1</x></r>");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->success.isEmpty());
    EXPECT_TRUE(answer->userID.isEmpty());
    EXPECT_FALSE(answer->successAsInteger());
    EXPECT_FALSE(answer->successAsBool());
}

TEST(PstServiceAnswerTest, RefusesWhatIsNoDocument) {
    EXPECT_FALSE(PstServiceAnswer::fromXml(QByteArray()));
    EXPECT_FALSE(PstServiceAnswer::fromXml("<r><success>1</r>"));
    EXPECT_FALSE(PstServiceAnswer::fromXml("not xml"));
    QByteArray huge("<r><reason>");
    huge.append(QByteArray(PstServiceAnswer::kMaxAnswerBytes, 'a')).append("</reason></r>");
    EXPECT_FALSE(PstServiceAnswer::fromXml(huge));
}

TEST(PstServiceAnswerTest, ExternalEntitiesAreNotLoaded) {
    const std::optional<PstServiceAnswer> answer = PstServiceAnswer::fromXml(
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r><reason>&x;</reason></r>");
    if (answer) {
        EXPECT_TRUE(answer->reason.isEmpty());
    }
}

// A document type declaration is refused whatever it declares: an internal entity referenced
// thousands of times would unpack to hundreds of millions of characters when the text is read.
TEST(PstServiceAnswerTest, RefusesAnyDocumentTypeDeclaration) {
    QByteArray expanding("<!DOCTYPE r [<!ENTITY e \"");
    expanding.append(QByteArray(4000, 'a')).append("\">]><r><success>1</success><reason>");
    for (int i = 0; i < 8000; ++i) {
        expanding.append("&e;");
    }
    expanding.append("</reason></r>");
    ASSERT_LE(expanding.size(), PstServiceAnswer::kMaxAnswerBytes);
    for (const QByteArray& document :
         {expanding, QByteArray("<!DOCTYPE r><r><success>1</success></r>"),
          QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\"><r><success>1</success>"
                     "</r>"),
          QByteArray("<!DOCTYPE r [<!ELEMENT r ANY>]><r><success>1</success></r>")}) {
        EXPECT_FALSE(PstServiceAnswer::fromXml(document)) << document.left(60).toStdString();
    }
}

// Found by fuzzing: internal entities nested a few levels deep made a text many times longer
// than the answer (ten levels of ten would be ten gigabytes). A document type is refused.
TEST(PstServiceAnswerTest, AnAnswerDeclaringEntitiesIsRefusedRatherThanExpanded) {
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int level = 1; level < 10; ++level) {
        bomb += "<!ENTITY a" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i) {
            bomb += "&a" + QByteArray::number(level - 1) + ';';
        }
        bomb += "\">";
    }
    bomb += "]><r><success>1</success><reason>&a9;</reason></r>";
    EXPECT_FALSE(PstServiceAnswer::fromXml(bomb));
    EXPECT_FALSE(PstServiceAnswer::fromXml(
        "<!DOCTYPE r [<!ENTITY a \"ab\">]><r><success>1</success><reason>&a;&a;</reason></r>"));
    // The same answer without a document type is read.
    const auto plain = PstServiceAnswer::fromXml("<r><success>1</success><reason>ab</reason></r>");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->successAsInteger());
}

struct SuccessCase {
    const char* name;
    const char* text;
    bool asInteger;
    bool asBool;
};

class PstServiceAnswerSuccessTest : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(PstServiceAnswerSuccessTest, ReadsBothWays) {
    PstServiceAnswer answer;
    answer.success = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(answer.successAsInteger(), GetParam().asInteger);
    EXPECT_EQ(answer.successAsBool(), GetParam().asBool);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PstServiceAnswerSuccessTest,
    ::testing::Values(
        SuccessCase{"One", "1", true, true}, SuccessCase{"Zero", "0", false, false},
        SuccessCase{"Two", "2", false, true}, SuccessCase{"PaddedOne", " 1\n", true, true},
        SuccessCase{"Yes", "YES", false, true}, SuccessCase{"yes", "yes", false, true},
        SuccessCase{"True", "true", false, true}, SuccessCase{"TrueCapital", "True", false, true},
        SuccessCase{"False", "false", false, false}, SuccessCase{"No", "NO", false, false},
        SuccessCase{"SignedZeros", " +007", false, true},
        SuccessCase{"OnlyZeros", "-000", false, false}, SuccessCase{"Empty", "", false, false}),
    [](const ::testing::TestParamInfo<SuccessCase>& info) { return std::string(info.param.name); });

}  // namespace
