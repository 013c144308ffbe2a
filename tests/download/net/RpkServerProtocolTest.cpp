/*
 * Checks the helpers that build the resource server's list URLs, turn its JSON values into strings
 * and integers, and read packs and resources out of a parsed answer. The usual path is parseAnswer
 * on the raw body, then hasMorePages and readBatches or readResources on the resulting object.
 * Here each step is fed hand-built QJsonObjects so that each rule can be checked on its own.
 * Refused bodies, list entries that are not objects, and resources with path-like ids or types
 * each yield nothing instead of an error, and the dropped entries leave a log line.
 */
#include "download/net/RpkServerProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "download/net/DownloadBatchDO.h"
#include "download/store/DownloadItemDO.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

namespace {

// Turns a hand-built object into the raw bytes that parseAnswer takes.
QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One resource entry whose id and type vary per test. Every other field is fixed, including a null
// iconUrl and a fractional rate, so tests can check how those come out: the null becomes "<null>"
// and 4.5 becomes "4.5".
QJsonObject resource(const QJsonValue& id, const QJsonValue& type) {
    return QJsonObject{{"resId", id},
                       {"restype", type},
                       {"batchId", "b1"},
                       {"filetype", "ZIP"},
                       {"dlCount", 12},
                       {"iconUrl", QJsonValue::Null},
                       {"dlUrl", "http://127.0.0.1/r.zip"},
                       {"rate", 4.5}};
}

TEST(RpkServerProtocolTest, RequestsCarryTheirParametersPercentEncoded) {
    const QString base = QStringLiteral("http://res.example");
    // pagedRequest appends page and size after the query that packListRequest built. Only width
    // and type come from the arguments; device, lang and versionCode are fixed by the protocol.
    EXPECT_EQ(RpkServerProtocol::pagedRequest(
                  RpkServerProtocol::packListRequest(base, QStringLiteral("WIG"), 320), 1, 12),
              QStringLiteral("http://res.example/ResManage/bat.shtml?action=getBatch&device=0"
                             "&width=320&restype=WIG&lang=en&versionCode=3&page=1&size=12"));
    // The batch id "b 7&x=1" must be encoded so its space, ampersand and equals sign stay inside
    // the batchId value and add no query parameters: space becomes %20, & becomes %26 and =
    // becomes %3D. The width is still 320 though none is passed.
    EXPECT_EQ(RpkServerProtocol::resourceListRequest(base, QStringLiteral("CARDSCENE"), 2,
                                                     QStringLiteral("b 7&x=1")),
              QStringLiteral("http://res.example/ResManage/res.shtml?action=searchRes&device=0"
                             "&width=320&restype=CARDSCENE&sort=2&batchId=b%207%26x%3D1"));
}

TEST(RpkServerProtocolTest, ValuesAreFormattedAsTheServerGaveThem) {
    EXPECT_EQ(RpkServerProtocol::formatValue(QJsonValue("text")), QStringLiteral("text"));
    EXPECT_EQ(RpkServerProtocol::formatValue(QJsonValue(42)), QStringLiteral("42"));
    EXPECT_EQ(RpkServerProtocol::formatValue(QJsonValue(4.5)), QStringLiteral("4.5"));
    // A JSON null formats as "<null>" while a missing value formats as "(null)", so the two stay
    // distinguishable in the text.
    EXPECT_EQ(RpkServerProtocol::formatValue(QJsonValue(QJsonValue::Null)),
              QStringLiteral("<null>"));
    EXPECT_EQ(RpkServerProtocol::formatValue(QJsonValue(QJsonValue::Undefined)),
              QStringLiteral("(null)"));
    // integerValue accepts both numeric strings and numbers.
    EXPECT_EQ(RpkServerProtocol::integerValue(QJsonValue("3")), 3);
    EXPECT_EQ(RpkServerProtocol::integerValue(QJsonValue(3)), 3);
    // Leading whitespace is skipped and reading stops at the first non-digit, so " 12abc" gives
    // 12. A string with no leading digits gives 0.
    EXPECT_EQ(RpkServerProtocol::integerValue(QJsonValue(" 12abc")), 12);
    EXPECT_EQ(RpkServerProtocol::integerValue(QJsonValue("abc")), 0);
    // Values beyond the int range saturate at 2147483647, both for doubles and for digit strings,
    // rather than wrapping.
    EXPECT_EQ(RpkServerProtocol::integerValue(QJsonValue(1e300)), 2147483647);
    EXPECT_EQ(RpkServerProtocol::integerValue(QJsonValue("99999999999999999999")), 2147483647);
}

TEST(RpkServerProtocolTest, PagingAndPacksAreRead) {
    // page arrives as the string "1" and totalPage as the number 2, so hasMorePages must read both
    // kinds; 1 against 2 means more pages remain.
    const auto answer = RpkServerProtocol::parseAnswer(json(
        {{"page", "1"},
         {"totalPage", 2},
         {"batch",
          QJsonArray{QJsonObject{{"batchId", 7}, {"version", "3"}, {"iconUrl", QJsonValue::Null}},
                     QJsonObject{{"batchId", "b"}, {"version", 4}}}}}));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(RpkServerProtocol::hasMorePages(*answer));
    const auto packs = RpkServerProtocol::readBatches(*answer);
    ASSERT_EQ(packs.size(), 2);
    // Versions are read the same way whether they are the string "3" or the number 4.
    EXPECT_EQ(packs[0]->versionNumber(), 3);
    // A pack's null iconUrl stays null instead of being formatted the way a resource's iconUrl is.
    EXPECT_TRUE(packs[0]->iconUrl().isNull());
    EXPECT_EQ(packs[1]->versionNumber(), 4);
    // Equal page and totalPage marks the last page, and an object with neither field also reports
    // no more pages.
    EXPECT_FALSE(RpkServerProtocol::hasMorePages(QJsonObject{{"page", 2}, {"totalPage", 2}}));
    EXPECT_FALSE(RpkServerProtocol::hasMorePages(QJsonObject{}));
}

TEST(RpkServerProtocolTest, ListEntriesThatAreNotObjectsAreSkipped) {
    LogCapture log;
    // Numbers, strings, null, booleans and a nested array must each be skipped, even though the
    // nested array holds a string shaped like a batch id.
    const QJsonArray noise{1, "x", QJsonValue::Null, true, QJsonArray{"b1"}};
    QJsonArray batch = noise;
    batch.append(QJsonObject{{"batchId", "b1"}, {"batchName", "Wigs"}});
    const auto packs = RpkServerProtocol::readBatches(QJsonObject{{"batch", batch}});
    ASSERT_EQ(packs.size(), 1);
    EXPECT_EQ(packs[0]->batchName(), QJsonValue("Wigs"));

    QJsonArray res = noise;
    res.append(resource("r1", "WIG"));
    const auto items = RpkServerProtocol::readResources(QJsonObject{{"res", res}});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->resId(), QStringLiteral("r1"));
    // On failure, the captured log lines are printed to show what was logged instead.
    EXPECT_TRUE(log.contains(QStringLiteral("not an object")))
        << log.lines().join('\n').toStdString();
}

TEST(RpkServerProtocolTest, ResourcesWithUnsafeIdsOrTypesAreDropped) {
    LogCapture log;
    QJsonArray res;
    // Only "good-1.v2" and the number 17 pass. An id with either kind of slash, a "..", a leading
    // dot, or one that is empty or null is dropped, while a single dot inside the name is allowed.
    for (const QJsonValue& id :
         {QJsonValue("good-1.v2"), QJsonValue("../../evil"), QJsonValue(".hidden"),
          QJsonValue("a/b"), QJsonValue("a\\b"), QJsonValue("x..y"), QJsonValue(""),
          QJsonValue(QJsonValue::Null), QJsonValue(17)}) {
        res.append(resource(id, "WIG"));
    }
    // The type follows the same rule: a type starting with ".." drops an otherwise fine id.
    res.append(resource("fine", "../WIG"));
    // Inserting Undefined into a QJsonObject removes the key, so this entry has no restype at all
    // and is dropped.
    res.append(resource("fine", QJsonValue::Undefined));
    const auto items = RpkServerProtocol::readResources(QJsonObject{{"res", res}});
    QStringList ids;
    for (const auto& item : items) {
        ids.append(item->resId());
    }
    // A numeric id is turned into its decimal text "17" rather than refused.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("good-1.v2"), QStringLiteral("17")}));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->iconUrl(), QStringLiteral("<null>"));
    EXPECT_EQ(items[0]->rate(), QStringLiteral("4.5"));
    // No download has started, so progress is 0, and the absent releaseDate stays null.
    EXPECT_EQ(items[0]->dlProgress(), 0.0F);
    EXPECT_TRUE(items[0]->releaseDate().isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("unsafe id or type")));
}

TEST(RpkServerProtocolTest, AnswersThatAreNoJsonObjectAreRefused) {
    LogCapture log;
    // Each body is refused: empty, cut-off JSON, a top-level array, bytes that open no valid JSON,
    // and a body one byte over kMaxListAnswerBytes even though it is only spaces.
    for (const QByteArray& body :
         {QByteArray(), QByteArray("{\"page\":1,"), QByteArray("[1,2]"), QByteArray("\xff\xfe{}"),
          QByteArray(RpkServerProtocol::kMaxListAnswerBytes + 1, ' ')}) {
        // The result tests false on refusal; the first 20 bytes of the body label the failing
        // case.
        EXPECT_FALSE(RpkServerProtocol::parseAnswer(body)) << body.left(20).toStdString();
    }
    // A "res" field that is not an array, and a missing "batch" field, each give an empty list.
    EXPECT_TRUE(RpkServerProtocol::readResources(QJsonObject{{"res", "nope"}}).isEmpty());
    EXPECT_TRUE(RpkServerProtocol::readBatches(QJsonObject{}).isEmpty());
}

}  // namespace
