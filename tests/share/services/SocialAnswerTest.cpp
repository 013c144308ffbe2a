// How the Facebook and Renren clients read an answer: the services' success shapes, their refusal
// shapes, the older methods' bare answers, and bodies that must fail cleanly.
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "share/services/SocialAnswer.h"

namespace {

// One body and what read must make of it: the result as compact JSON when it succeeds, or the
// error text when it fails.
struct AnswerCase {
    const char* name;
    int status;
    QByteArray body;
    QByteArray result;  // the read answer as compact JSON; empty when it fails
    QString error;
};

class SocialAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(SocialAnswerTest, ReadsTheAnswer) {
    // read takes status and body together: a 200 can still carry an error, and a failing status
    // still yields the body's own message when it has one.
    const SocialAnswer answer = SocialAnswer::read(GetParam().status, GetParam().body);
    EXPECT_EQ(answer.error, GetParam().error);
    if (GetParam().error.isEmpty()) {
        EXPECT_EQ(QJsonDocument::fromVariant(answer.result).toJson(QJsonDocument::Compact),
                  GetParam().result);
    } else {
        // On failure no result is left at all.
        EXPECT_FALSE(answer.result.isValid());
    }
}

// The expected cut of a 5000-character error: 199 characters followed by an ellipsis, 200 in all.
const QString kLong = QString(199, QLatin1Char('e')) + QChar(0x2026);

// Bare true and string answers are wrapped under result while bare false fails; errors are found
// in the Graph, OAuth and method shapes whatever the status; text after one complete value, or a
// stray closing bracket, fails; and a body one byte over kMaxBytes is refused as too long.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SocialAnswerTest,
    testing::Values(
        AnswerCase{"Object", 200, R"({"id":"1","name":"Ann"})", R"({"id":"1","name":"Ann"})", {}},
        AnswerCase{"List", 200, " [1,2]\n", "[1,2]", {}},
        AnswerCase{"BareTrue", 200, "true", R"({"result":true})", {}},
        AnswerCase{"BareFalse", 200, "false", {}, "This operation can not be completed"},
        AnswerCase{"BareString", 200, R"("100001_555")", R"({"result":"100001_555"})", {}},
        AnswerCase{
            "GraphError", 400, R"({"error":{"type":"OAuthException","message":"Bad"}})", {}, "Bad"},
        AnswerCase{"GraphErrorWithSuccessStatus", 200, R"({"error":{"message":"Bad"}})", {}, "Bad"},
        AnswerCase{
            "OAuthError", 400, R"({"error":"invalid_grant","error_description":"Old"})", {}, "Old"},
        AnswerCase{
            "MethodError", 200, R"({"error_code":190,"error_msg":"Expired"})", {}, "Expired"},
        AnswerCase{"ErrorWithoutText", 200, R"({"error_code":1})", {}, "Unknown Error"},
        AnswerCase{"LongErrorIsCut",
                   200,
                   R"({"error_code":1,"error_msg":")" + QByteArray(5000, 'e') + R"("})",
                   {},
                   kLong},
        AnswerCase{"StatusWithoutShape",
                   503,
                   "<html>down</html>",
                   {},
                   "The service refused the request (status 503)"},
        AnswerCase{"Malformed", 200, R"({"id": [)", {}, "The answer could not be read"},
        AnswerCase{"TwoValues", 200, "[1],[2]", {}, "The answer could not be read"},
        AnswerCase{"ClosesTheWrapper", 200, "1],[2", {}, "The answer could not be read"},
        AnswerCase{"Empty", 200, "", {}, "The answer could not be read"},
        AnswerCase{"TooLong",
                   200,
                   QByteArray(SocialAnswer::kMaxBytes + 1, ' '),
                   {},
                   "The answer was too long"}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
