// Flickr calls: parameters in byte order of their names, the MD5 signature over the secret and
// the raw names and values, the query (values percent-encoded) and the multipart text.
#include <QCryptographicHash>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "share/services/flickr/FlickrAnswer.h"
#include "share/services/flickr/FlickrURLGenerate.h"
#include "share/transport/MD5String.h"

namespace {

// A fixed key and secret, so each test can compute the expected signature itself with md5 below
// and compare it with what the class built.
const QString kKey = QStringLiteral("9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a90");
const QString kSecret = QStringLiteral("4b92a5a242b4c49d");

// The reference for every signature check: the MD5 of the given bytes, as lower-case hex.
QString md5(const QByteArray& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// With an empty token no auth_token pair appears, and the JSON result adds format=json and
// nojsoncallback=1; the signature is the secret followed by each name and its value with no
// separators, in sorted order, and the query lists the same pairs joined by "&" with api_sig last.
TEST(FlickrURLGenerateTest, FrobCallSignsTheSortedPairsAndListsThemInOrder) {
    const FlickrURLGenerate call(QStringLiteral("flickr.auth.getFrob"), kKey, kSecret, {},
                                 FlickrURLGenerate::kRequestQuery, FlickrURLGenerate::kResultJSON);
    const QString sig = md5(kSecret.toUtf8() + "api_key" + kKey.toUtf8() +
                            "formatjsonmethodflickr.auth.getFrobnojsoncallback1");
    EXPECT_EQ(
        call.getStringWithBoundary({}),
        "api_key=" + kKey.toUtf8() +
            "&format=json&method=flickr.auth.getFrob&nojsoncallback=1&api_sig=" + sig.toUtf8());
}

// "Zeta" starts with 'Z' (0x5A), which comes before 'a' (0x61), so a byte-order sort puts it
// first, where a case-blind sort would put it last.
TEST(FlickrURLGenerateTest, NamesSortByByteValue) {
    FlickrURLGenerate call({}, kKey, kSecret, QStringLiteral("tok"),
                           FlickrURLGenerate::kRequestQuery);
    call.setParameterNameWithValue(QStringLiteral("Zeta"), QStringLiteral("1"));
    const QByteArray query = call.getStringWithBoundary({});
    // Upper case sorts before lower case; "api_key" before "auth_token".
    EXPECT_TRUE(query.startsWith("Zeta=1&api_key=" + kKey.toUtf8() + "&auth_token=tok&api_sig="))
        << query.toStdString();
}

// A second value for the same name replaces the first, so the signature covers only
// "descriptionsecond" and "first" appears nowhere in the query.
TEST(FlickrURLGenerateTest, SettingANameAgainKeepsOnlyTheLastValue) {
    FlickrURLGenerate call({}, kKey, kSecret, {}, FlickrURLGenerate::kRequestQuery);
    call.setParameterNameWithValue(QStringLiteral("description"), QStringLiteral("first"));
    call.setParameterNameWithValue(QStringLiteral("description"), QStringLiteral("second"));
    EXPECT_EQ(call.signature(),
              md5(kSecret.toUtf8() + "api_key" + kKey.toUtf8() + "descriptionsecond"));
    EXPECT_FALSE(call.getStringWithBoundary({}).contains("first"));
}

// The query carries the values percent-encoded, so "&", "=", "+", "#" and spaces arrive whole;
// the signature is over the raw values.
TEST(FlickrURLGenerateTest, QueryValuesAreEncodedAndSignedRaw) {
    // The value holds every sign that would split or change a query if sent raw, plus a non-ASCII
    // one.
    const QString raw = QStringLiteral("a&b=c+d #e ☀");
    FlickrURLGenerate call({}, kKey, kSecret, {}, FlickrURLGenerate::kRequestQuery);
    call.setParameterNameWithValue(QStringLiteral("text"), raw);
    // Reading the query as Latin-1 is enough because a fully encoded query is plain ASCII.
    const QUrlQuery query(QString::fromLatin1(call.getStringWithBoundary({})));
    // Decoding fully gives back the raw value only if each special sign was percent-encoded on the
    // way out.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), raw);
    // The signature is over the raw UTF-8 value, not its encoded form, so the service can check it
    // after decoding.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("api_sig")),
              md5(kSecret.toUtf8() + "api_key" + kKey.toUtf8() + "text" + raw.toUtf8()));
}

// Each part is "--B", CRLF, a form-data header naming the field, a blank line, the value and CRLF;
// the parts follow the same sorted order as the query, the description goes as raw UTF-8, and the
// text ends right after the api_sig part with no closing boundary line.
TEST(FlickrURLGenerateTest, MultipartTextEndsWithTheSignaturePart) {
    FlickrURLGenerate call({}, kKey, kSecret, QStringLiteral("tok"),
                           FlickrURLGenerate::kRequestMultipart);
    call.setParameterNameWithValue(QStringLiteral("description"), QStringLiteral("Hafen ☀"));
    const QByteArray sig = call.signature().toLatin1();
    const auto part = [](const QByteArray& name, const QByteArray& value) {
        return "--B\r\nContent-disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
               "\r\n";
    };
    EXPECT_EQ(call.getStringWithBoundary(QStringLiteral("B")),
              part("api_key", kKey.toUtf8()) + part("auth_token", "tok") +
                  part("description", QStringLiteral("Hafen ☀").toUtf8()) + part("api_sig", sig));
}

TEST(FlickrURLGenerateTest, AnUnknownRequestTypeGivesNothing) {
    // 7 stands here for a request type the class does not know, which yields neither a query nor a
    // multipart text.
    const FlickrURLGenerate call({}, kKey, kSecret, {}, 7);
    EXPECT_TRUE(call.getStringWithBoundary(QStringLiteral("B")).isEmpty());
}

TEST(FlickrURLGenerateTest, MD5StringIsLowerCaseHexOfTheUtf8Bytes) {
    // An empty string gives the MD5 of zero bytes, and "é" must be hashed as its two UTF-8 bytes
    // C3 A9, not as one Latin-1 byte.
    EXPECT_EQ(MD5String(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5String(QStringLiteral("é")), md5("\xC3\xA9"));
}

// One answer body, and every field the parser must fill from it.
struct AnswerCase {
    const char* name;
    QByteArray body;
    FlickrAnswer expected;
};

class FlickrAnswerTest : public testing::TestWithParam<AnswerCase> {};

// Each field is compared on its own, so a failure names the field that was read wrongly.
TEST_P(FlickrAnswerTest, ReadsWhatTheSharerNeeds) {
    const FlickrAnswer answer = FlickrAnswer::fromJson(GetParam().body);
    const FlickrAnswer& want = GetParam().expected;
    EXPECT_EQ(answer.failed, want.failed);
    EXPECT_EQ(answer.message, want.message);
    EXPECT_EQ(answer.frob, want.frob);
    EXPECT_EQ(answer.token, want.token);
    EXPECT_EQ(answer.userID, want.userID);
    EXPECT_EQ(answer.userName, want.userName);
    EXPECT_EQ(answer.contacts, want.contacts);
}

// Fills FlickrAnswer in its field order; fields not given stay empty, so each case lists only what
// it expects to be read.
FlickrAnswer answer(bool failed, QString message, QString frob = {}, QString token = {},
                    QString userID = {}, QString userName = {}, QStringList contacts = {}) {
    return {failed, message, frob, token, userID, userName, contacts};
}

// A numeric nsid is kept as the text "4711", and a "fail" stat sets failed and keeps the message;
// a malformed body, wrongly shaped fields or a non-JSON body all give failed false with every
// field empty.
INSTANTIATE_TEST_SUITE_P(
    Answers, FlickrAnswerTest,
    testing::Values(
        AnswerCase{"Frob", R"({"frob":{"_content":"f-1"},"stat":"ok"})", answer(false, {}, "f-1")},
        AnswerCase{
            "Token",
            R"({"auth":{"token":{"_content":"t-1"},"user":{"nsid":"1@N0","username":"ann"}},"stat":"ok"})",
            answer(false, {}, {}, "t-1", "1@N0", "ann")},
        AnswerCase{"NumericNsid", R"({"auth":{"user":{"nsid":4711}},"stat":"ok"})",
                   answer(false, {}, {}, {}, "4711")},
        AnswerCase{"Failure", R"({"stat":"fail","code":108,"message":"Invalid frob"})",
                   answer(true, "Invalid frob")},
        AnswerCase{"Contacts",
                   R"({"contacts":{"contact":[{"nsid":"a"},{"nsid":"b"}]},"stat":"ok"})",
                   answer(false, {}, {}, {}, {}, {}, {"a", "b"})},
        AnswerCase{"Malformed", "{\"frob\": [", answer(false, {})},
        AnswerCase{"WrongShapes", R"({"frob":"x","auth":[1],"contacts":{"contact":7},"stat":3})",
                   answer(false, {})},
        AnswerCase{"NotJson", "<rsp stat=\"fail\"/>", answer(false, {})}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
