// The three-step upload against the fake photo service and a real S3-compatible server on
// 127.0.0.1 that checks request signatures (scripts/s3-loopback.sh): the object lands publicly
// readable under its key, keys never collide, and each step's failure ends the upload once.
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/services/DeviceFacts.h"
#include "share/FakePhotoService.h"
#include "share/LocalS3.h"
#include "share/services/quivra/PstNetworkService.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "share/services/quivra/PstUploadFile.h"
#include "share/transport/PstS3Client.h"
#include "share/transport/PstS3PutObjectRequest.h"
#include "support/PlatformTest.h"

namespace {

// Every wait in this suite shares this deadline. QTest::qWaitFor keeps processing events until the
// predicate holds or 60 s pass, so a step that never answers fails the wait instead of blocking
// the run.
constexpr int kDeadlineMs = 60000;

// Reads one of the variables that configure the loopback storage: the endpoint, the bucket names,
// the access key and the region.
QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// Delegate that records how the upload ended. Finishes are counted and failure reasons are kept in
// arrival order, so a test can check both which outcome came and that only one came.
struct Outcome : UploadS3FileDelegate {
    int finished = 0;
    QStringList failures;
    void uploadDidFinishUploadWithResponse(PstUploadFile*, const QByteArray&) override {
        ++finished;
    }
    void uploadDidFailUploadWithReason(PstUploadFile*, const QString& reason) override {
        failures << reason;
    }
    // Outcomes of either kind together. Waits stop as soon as this passes zero, and the failure
    // test then checks that the total stays at exactly one.
    int count() const { return finished + static_cast<int>(failures.size()); }
};

class PstUploadFileTest : public testsupport::PlatformTest {
protected:
    // The S3 guard runs before the fake photo service starts, and every upload step goes to
    // m_service, so a start that fails stops the test here.
    void SetUp() override {
        PlatformTest::SetUp();
        SKIP_WITHOUT_S3();
        ASSERT_TRUE(m_service.start());
    }
    void TearDown() override {
        // The check service is shared by all tests, so its pending request is cancelled before the
        // platform teardown and cannot spill into the next test.
        PstQuivraCheckService::sharedService()->cancelRequest();
        PlatformTest::TearDown();
    }
    // Starts an upload of `bytes` into catalog "Velk" and waits for its one outcome.
    void upload(PstUploadFile& uploader, Outcome& outcome, const QByteArray& bytes) {
        // The delegate is set before the upload starts, so no outcome can arrive without being
        // recorded. The description is passed percent-encoded.
        uploader.setDelegate(&outcome);
        uploader.uploadToS3WithDataDescriptionFileType(bytes, QStringLiteral("a%20b%26c"),
                                                       QStringLiteral("jpg"));
    }
    // ASSERT_TRUE inside this helper returns only from waitFor itself, so a timed-out wait records
    // a failure while the calling test keeps running its later checks.
    static void waitFor(const std::function<bool()>& done) {
        ASSERT_TRUE(QTest::qWaitFor(done, kDeadlineMs));
    }
    // The fake is built with the network service's key, which lets it check each request's
    // signature; the reports expose this as signatureValid.
    FakePhotoService m_service{PstNetworkService::serviceKey()};
};

TEST_F(PstUploadFileTest, BoundUserPictureLandsPublicInTheNamedBucketAndIsReported) {
    // The saved id "7" travels as uid in both the permission and report steps, and appears padded
    // to "007" as the key's first two segments.
    PstQuivraCheckService::sharedService()->saveUserId(QStringLiteral("7"));
    // This is the bucket the fake's permission step names. The object must land here rather than
    // in PELMORA_S3_BUCKET.
    m_service.setBucket(env("PELMORA_S3_OTHER_BUCKET"));
    PstUploadFile uploader(QStringLiteral("Velk"));
    Outcome outcome;
    // A body of just over 100 kB, much larger than the few-byte bodies the other tests upload.
    const QByteArray bytes = QByteArray("\xff\xd8 picture ") + QByteArray(100000, 'p');
    upload(uploader, outcome, bytes);
    waitFor([&] { return outcome.count() > 0; });
    ASSERT_EQ(outcome.finished, 1) << outcome.failures.join(u';').toStdString();

    const QString key = uploader.objectKey();
    // The key is made of the padded id twice, then the catalog, then 17 digits, a dash, further
    // digits and the file type, e.g. "007/007/Velk/" followed by such a name ending in ".jpg".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^007/007/Velk/\\d{17}-\\d+\\.jpg$"))
                    .match(key)
                    .hasMatch())
        << key.toStdString();
    EXPECT_EQ(uploader.bucketName(), env("PELMORA_S3_OTHER_BUCKET"));
    // s3Stored returns the stored bytes and the object's public flag. The test expects the exact
    // bytes with the flag true.
    EXPECT_EQ(sharetest::s3Stored(uploader.bucketName(), key), std::make_pair(bytes, true));

    const auto reports = m_service.requests(QStringLiteral("appearTopic"));
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_TRUE(reports[0].signatureValid);
    // The reported address is the endpoint, bucket and key joined by slashes.
    const QString address = env("PELMORA_S3_ENDPOINT") + u'/' + uploader.bucketName() + u'/' + key;
    EXPECT_EQ(reports[0].query.queryItemValue(QStringLiteral("imgUrl"), QUrl::FullyDecoded),
              address);
    // The address travels as one encoded value.
    EXPECT_FALSE(reports[0].query.queryItemValue(QStringLiteral("imgUrl")).contains(u'/'));
    // The description sent as "a%20b%26c" must reach the report decoded exactly once, as "a b&c".
    EXPECT_EQ(reports[0].query.queryItemValue(QStringLiteral("description"), QUrl::FullyDecoded),
              QStringLiteral("a b&c"));
    EXPECT_EQ(reports[0].query.queryItemValue(QStringLiteral("uid")), QStringLiteral("7"));
    // The permission step, which runs before storage, carries the same uid.
    EXPECT_EQ(m_service.requests(QStringLiteral("judgeAppearLimit"))
                  .at(0)
                  .query.queryItemValue(QStringLiteral("uid")),
              QStringLiteral("7"));
}

TEST_F(PstUploadFileTest, UnboundDeviceStoresUnderItsIdentifierInTheDefaultBucket) {
    // An empty catalog is used and no id is saved in this test, so the key falls back to the
    // device identifier: its last three characters, then the whole identifier, then "unsort". The
    // uid sent is "0".
    PstUploadFile uploader{QString()};
    Outcome outcome;
    upload(uploader, outcome, "jpeg");
    waitFor([&] { return outcome.count() > 0; });
    ASSERT_EQ(outcome.finished, 1) << outcome.failures.join(u';').toStdString();
    const QString uuid = platform::DeviceFacts::uniqueIdentifier();
    EXPECT_TRUE(uploader.objectKey().startsWith(uuid.right(3) + u'/' + uuid + "/unsort/"))
        << uploader.objectKey().toStdString();
    EXPECT_EQ(uploader.bucketName(), env("PELMORA_S3_BUCKET"));
    EXPECT_EQ(sharetest::s3Stored(uploader.bucketName(), uploader.objectKey()).first,
              QByteArray("jpeg"));
    EXPECT_EQ(m_service.requests(QStringLiteral("judgeAppearLimit"))
                  .at(0)
                  .query.queryItemValue(QStringLiteral("uid")),
              QStringLiteral("0"));
}

// Both uploads are started before either can finish. Their keys must still differ, and each object
// must hold its own bytes.
TEST_F(PstUploadFileTest, TwoUploadsInOneSecondBothSurvive) {
    PstQuivraCheckService::sharedService()->saveUserId(QStringLiteral("7"));
    PstUploadFile first(QStringLiteral("Velk"));
    PstUploadFile second(QStringLiteral("Velk"));
    Outcome a;
    Outcome b;
    upload(first, a, "first");
    upload(second, b, "second");
    waitFor([&] { return a.count() > 0 && b.count() > 0; });
    ASSERT_EQ(a.finished + b.finished, 2) << (a.failures + b.failures).join(u';').toStdString();
    EXPECT_NE(first.objectKey(), second.objectKey());
    EXPECT_EQ(sharetest::s3Stored(first.bucketName(), first.objectKey()).first,
              QByteArray("first"));
    EXPECT_EQ(sharetest::s3Stored(second.bucketName(), second.objectKey()).first,
              QByteArray("second"));
}

// One step's substituted answer together with the single failure reason it must produce.
struct FailureCase {
    const char* name;
    QString action;  // the step answered instead of the service
    int status;
    QByteArray body;
    QString reason;
    // True when the failing step comes after the object was put. Such cases expect one appearTopic
    // request, and the object must be gone afterwards.
    bool reachesStorage;
};

class PstUploadFileFailureTest : public PstUploadFileTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// Every failure ends the upload once; a report that fails leaves nothing public behind.
TEST_P(PstUploadFileFailureTest, EndsOnceWithItsReasonAndLeavesNoObject) {
    const FailureCase& c = GetParam();
    // The fake answers this action with the given status and body instead of its usual reply.
    m_service.answer(c.action, c.status, c.body);
    PstUploadFile uploader(QStringLiteral("Velk"));
    Outcome outcome;
    upload(uploader, outcome, "picture");
    waitFor([&] { return outcome.count() > 0; });
    // A late second outcome would show here.
    QTest::qWait(200);
    EXPECT_EQ(outcome.finished, 0);
    EXPECT_EQ(outcome.failures, QStringList{c.reason});
    EXPECT_EQ(m_service.requests(QStringLiteral("appearTopic")).size(), c.reachesStorage ? 1U : 0U);
    // s3Get fetches "/bucket/key" from the storage. A 404 shows that the report's failure removed
    // the object that had been put.
    if (c.reachesStorage) {
        EXPECT_EQ(
            sharetest::s3Get(u'/' + uploader.bucketName() + u'/' + uploader.objectKey()).first,
            404);
    }
}

// Refusals that carry a reason pass it through, and "N" without a reason gives "Network Problem!".
// Unparsable bodies, a bucket name with "../" and a space, and a bucket that does not exist give
// "Upload failed!", while non-200 statuses give "Network status error!". Each case's name becomes
// its test name.
INSTANTIATE_TEST_SUITE_P(
    Steps, PstUploadFileFailureTest,
    ::testing::Values(
        FailureCase{"RefusedWithReason", QStringLiteral("judgeAppearLimit"), 200,
                    "<r><success>false</success><reason>Limit reached</reason></r>",
                    QStringLiteral("Limit reached"), false},
        FailureCase{"RefusedWithoutReason", QStringLiteral("judgeAppearLimit"), 200,
                    "<r><success>N</success></r>", QStringLiteral("Network Problem!"), false},
        FailureCase{"PermissionEmpty", QStringLiteral("judgeAppearLimit"), 200, " ",
                    QStringLiteral("Upload failed!"), false},
        FailureCase{"PermissionNotUtf8", QStringLiteral("judgeAppearLimit"), 200,
                    "<r><success>\xff</success></r>", QStringLiteral("Upload failed!"), false},
        FailureCase{"PermissionStatus", QStringLiteral("judgeAppearLimit"), 404, "<r/>",
                    QStringLiteral("Network status error!"), false},
        FailureCase{"BucketNameUnusable", QStringLiteral("judgeAppearLimit"), 200,
                    "<r><success>1</success><reason>../Other Bucket</reason></r>",
                    QStringLiteral("Upload failed!"), false},
        FailureCase{"BucketMissing", QStringLiteral("judgeAppearLimit"), 200,
                    "<r><success>1</success><reason>no-such-bucket-here</reason></r>",
                    QStringLiteral("Upload failed!"), false},
        FailureCase{"ReportRefused", QStringLiteral("appearTopic"), 200,
                    "<r><success>false</success></r>", QStringLiteral("Upload failed!"), true},
        FailureCase{"ReportEmpty", QStringLiteral("appearTopic"), 200, "",
                    QStringLiteral("Upload failed!"), true},
        FailureCase{"ReportStatus", QStringLiteral("appearTopic"), 500, "<r/>",
                    QStringLiteral("Network status error!"), true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(PstUploadFileTest, UserIdOutsideTheSafeCharactersNeverReachesTheStorage) {
    // Each id holds a slash, "..", a space or a non-ASCII letter. Each must fail with "Upload
    // failed!", and after all four no report request has been made.
    for (const QString& userId : {QStringLiteral("../x"), QStringLiteral("a/b"),
                                  QStringLiteral("a b"), QStringLiteral(u"zoë")}) {
        PstQuivraCheckService::sharedService()->saveUserId(userId);
        PstUploadFile uploader(QStringLiteral("Velk"));
        Outcome outcome;
        upload(uploader, outcome, "picture");
        waitFor([&] { return outcome.count() > 0; });
        EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("Upload failed!")})
            << userId.toStdString();
    }
    EXPECT_TRUE(m_service.requests(QStringLiteral("appearTopic")).empty());
}

TEST_F(PstUploadFileTest, NothingToStoreFails) {
    PstUploadFile uploader(QStringLiteral("Velk"));
    Outcome outcome;
    upload(uploader, outcome, QByteArray());
    waitFor([&] { return outcome.count() > 0; });
    // Empty data fails with "Upload failed", without the exclamation mark that the step failures
    // carry.
    EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("Upload failed")});
}

// The storage checks the signature: the same put under a wrong secret is refused.
TEST_F(PstUploadFileTest, StorageRefusesAWrongSecret) {
    // The access key, endpoint and region are right and only the secret is wrong, so the request's
    // signature is the one thing that differs.
    const PstS3Client wrong(env("PELMORA_S3_ACCESS_KEY"), QStringLiteral("not-the-secret"),
                            QUrl(env("PELMORA_S3_ENDPOINT")), env("PELMORA_S3_REGION"));
    // Both callbacks set done, so the wait ends on either result.
    struct : PstS3RequestDelegate {
        QString error;
        bool done = false;
        void requestDidCompleteWithResponse(PstS3PutObjectRequest*, const QUrl&) override {
            done = true;
        }
        void requestDidFailWithError(PstS3PutObjectRequest*, const QString& e) override {
            error = e;
            done = true;
        }
    } delegate;
    PstS3PutObjectRequest request(QStringLiteral("x/refused.jpg"), env("PELMORA_S3_BUCKET"));
    request.setData("data");
    request.setDelegate(&delegate);
    wrong.putObject(&request);
    waitFor([&] { return delegate.done; });
    // The error text carries the storage's HTTP status. The GET that follows shows that the
    // refused put stored nothing.
    EXPECT_EQ(delegate.error, QStringLiteral("the storage answered 403"));
    EXPECT_EQ(
        sharetest::s3Get(QStringLiteral("/%1/x/refused.jpg").arg(env("PELMORA_S3_BUCKET"))).first,
        404);
}

}  // namespace
