/*
 * Runs one picture upload as a chain of three asynchronous steps, each started from the answer of
 * the step before. First a prepare request goes to the photo service (sendPreparedRequest,
 * answered in prepareAnswered). Then the picture is put into object storage as public-read
 * (upload, answered through the S3 request delegate methods). Last, a finish request carries the
 * object's address and the description (sendFinishRequest, answered in finishAnswered). Both
 * service requests report to the same two delegate methods, which tell them apart by comparing the
 * sender with the two owned services. Data, description, type, bucket and key wait in members
 * between steps, and a failure after the object was stored deletes it first.
 */
#include "share/services/quivra/PstUploadFile.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <atomic>

#include "platform/services/BuildSetting.h"
#include "platform/services/DeviceFacts.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "share/transport/PstS3Client.h"
#include "share/transport/PstServiceAnswer.h"

namespace {

// Shared text for failures whose own cause is not passed on: an unreadable answer, a refused
// bucket or key, a failed put and a refused finish step.
const QString kUploadFailed = QStringLiteral("Upload failed!");

// Only these characters of a user key reach an object key, so a value from the service can
// neither climb out of its folder nor name another user's.
bool isSafeUserKey(const QString& key) {
    // Built once, on the first call, and anchored at both ends, so an empty key fails, and so does
    // any character other than a letter, digit, '_' or '-' anywhere in the key.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return safe.match(key).hasMatch();
}

// A bucket name as the storage allows it.
bool isBucketName(const QString& name) {
    // Accepts 3 to 63 characters of lowercase letters, digits, '.' and '-', with a letter or digit
    // at each end: "my-bucket" passes, "ab" is too short and "-abc" starts wrong.
    static const QRegularExpression bucket(QStringLiteral("^[a-z0-9][a-z0-9.-]{1,61}[a-z0-9]$"));
    return bucket.match(name).hasMatch();
}

// The answer as a document; none when it is empty or not UTF-8 text.
std::optional<PstServiceAnswer> readAnswer(const QByteArray& bytes) {
    // The text is decoded only to learn whether the bytes are valid UTF-8 and hold more than
    // whitespace; the parser still gets the raw bytes, so an answer of only spaces or newlines
    // gives nullopt without being parsed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return PstServiceAnswer::fromXml(bytes);
}

}  // namespace

// An empty catalog becomes "unsort", so the catalog segment of keys made by upload is never empty.
PstUploadFile::PstUploadFile(const QString& catalog, QObject* parent)
    : QObject(parent), m_catalog(catalog.isEmpty() ? QStringLiteral("unsort") : catalog) {}

PstUploadFile::~PstUploadFile() {
    // Detaches any pending storage request so that it cannot report to a destroyed object.
    cancel();
}

const PstS3Client& PstUploadFile::s3() {
    using platform::BuildSetting;
    // A function-local static, built once on the first call from settings that fall back to the
    // compiled values; a setting changed later does not reach the client.
    static const PstS3Client client(
        BuildSetting::value("PELMORA_S3_ACCESS_KEY", PELMORA_S3_ACCESS_KEY),
        BuildSetting::value("PELMORA_S3_SECRET_KEY", PELMORA_S3_SECRET_KEY),
        QUrl(BuildSetting::value("PELMORA_S3_ENDPOINT", PELMORA_S3_ENDPOINT)),
        BuildSetting::value("PELMORA_S3_REGION", PELMORA_S3_REGION));
    return client;
}

QString PstUploadFile::defaultBucketName() {
    // Read anew on each call, unlike the client in s3(), which is built once.
    return platform::BuildSetting::value("PELMORA_S3_BUCKET", PELMORA_S3_BUCKET);
}

QString PstUploadFile::objectKeyFor(const QString& userKey, const QString& catalog,
                                    const QString& fileType) {
    // Shared by every upload in the process and never reset, so two keys made in the same
    // millisecond still differ by their counter; because it is atomic, concurrent calls cannot get
    // the same number.
    static std::atomic<int> counter = 0;
    // One- and two-character keys are padded with "00" so that the first segment still has three
    // characters: "7" becomes "007" (segment "007"), "ab" becomes "00ab" (segment "0ab"), and
    // "12345" stays as it is (segment "345").
    const QString user = userKey.size() <= 2 ? QStringLiteral("00") + userKey : userKey;
    // Checked after padding; a key that fails comes back empty, and upload turns an empty key into
    // a failure.
    if (!isSafeUserKey(user)) {
        return {};
    }
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // For user "12345", catalog "unsort" and type "jpg", the third key made in the process is
    // "345/12345/unsort/<17-digit local time>-3.jpg".
    return QStringLiteral("%1/%2/%3/%4-%5.%6")
        .arg(user.right(3), user, catalog, stamp, QString::number(++counter), fileType);
}

void PstUploadFile::uploadToS3WithDataDescriptionFileType(const QByteArray& data,
                                                          const QString& desc,
                                                          const QString& fileType) {
    // Kept for the later steps; nothing goes to storage until the prepare request has answered.
    m_data = data;
    m_desc = desc;
    m_dataType = fileType;
    sendPreparedRequest();
}

void PstUploadFile::sendPreparedRequest() {
    // A new service replaces any earlier one, and only the current object is recognised as the
    // prepare step when an answer arrives.
    m_prepareSerivce = std::make_unique<PstNetworkService>();
    m_prepareSerivce->setDelegate(this);
    m_prepareSerivce->requestWithUrl(PstNetworkService::getRequestUrlToServer(
        QStringLiteral("/PhotoServer/photo.shtml?action=judgeAppearLimit"),
        PstNetworkService::encodedQueryValue(PstQuivraCheckService::sharedService()->userId()),
        PstNetworkService::preferredLanguage()));
}

void PstUploadFile::prepareAnswered(const QByteArray& answer) {
    const std::optional<PstServiceAnswer> reply = readAnswer(answer);
    if (!reply) {
        failedWithReason(kUploadFailed);
        return;
    }
    // A refusal that gives no reason is reported as a network problem.
    if (!reply->successAsBool()) {
        failedWithReason(reply->reason.isEmpty() ? QStringLiteral("Network Problem!")
                                                 : reply->reason);
        return;
    }
    // On success the answer's reason field carries the bucket name, not an error; when it is empty
    // the build's default bucket is used.
    m_bucketName = reply->reason.isEmpty() ? defaultBucketName() : reply->reason;
    // The bucket name is checked wherever it came from, the service or the build.
    if (!isBucketName(m_bucketName)) {
        failedWithReason(kUploadFailed);
        return;
    }
    // Started from the event loop, so upload runs only after this network delegate callback has
    // returned.
    QTimer::singleShot(0, this, &PstUploadFile::upload);
}

void PstUploadFile::upload() {
    const QString bound = PstQuivraCheckService::sharedService()->userId();
    // The key's folders are named by the signed-in user's id, or by the device identifier when no
    // user is bound.
    m_objectKey = objectKeyFor(bound.isEmpty() ? platform::DeviceFacts::uniqueIdentifier() : bound,
                               m_catalog, m_dataType);
    // A previous put request that is still alive is detached and scheduled for deletion before a
    // new one is made, so only the newest request can report back; this also happens when the key
    // turns out empty.
    if (m_s3PutObjectRequest) {
        m_s3PutObjectRequest->setDelegate(nullptr);
        m_s3PutObjectRequest->deleteLater();
    }
    if (m_objectKey.isEmpty()) {
        failedWithReason(kUploadFailed);
        return;
    }
    // In-memory data comes first; the file from setFileName is read only when no data was given,
    // and a file that cannot be opened leaves the content empty.
    QByteArray content = m_data;
    if (content.isEmpty() && !m_fileName.isEmpty()) {
        QFile file(m_fileName);
        if (file.open(QIODevice::ReadOnly)) {
            content = file.readAll();
        }
    }
    if (content.isEmpty()) {
        failedWithReason(QStringLiteral("Upload failed"));
        return;
    }
    // Parented to this object, so it is deleted with this object at the latest; the QPointer
    // member becomes null if the request is deleted sooner.
    auto* request = new PstS3PutObjectRequest(m_objectKey, m_bucketName, this);
    request->setData(content);
    // Only "jpg" gets a content type; every other type is sent with an empty one.
    request->setContentType(m_dataType == QLatin1String("jpg") ? QStringLiteral("image/jpeg")
                                                               : QString());
    // Public-read, so the object can be fetched through its address without credentials.
    request->setCannedACL(QStringLiteral("public-read"));
    request->setDelegate(this);
    m_s3PutObjectRequest = request;
    s3().putObject(request);
}

void PstUploadFile::requestDidCompleteWithResponse(PstS3PutObjectRequest* /*request*/,
                                                   const QUrl& objectUrl) {
    // Fully encoded here, then percent-encoded again as a query value in sendFinishRequest.
    m_responseUrl = objectUrl.toString(QUrl::FullyEncoded);
    sendFinishRequest();
}

void PstUploadFile::requestDidFailWithError(PstS3PutObjectRequest* /*request*/,
                                            const QString& /*error*/) {
    failedWithReason(kUploadFailed);
}

void PstUploadFile::sendFinishRequest() {
    // The two-letter territory code of the system locale.
    const QString country = QLocale::territoryToCode(QLocale::system().territory());
    // The description goes in as given, with no encoding here, while the address and the country
    // are encoded; the coordinate and location fields are sent empty.
    const QString path = QStringLiteral(
                             "/PhotoServer/photo.shtml?action=appearTopic&imgUrl=%1&imgX=&imgY=&"
                             "location=&description=%2&country=%3&device=0")
                             .arg(PstNetworkService::encodedQueryValue(m_responseUrl), m_desc,
                                  PstNetworkService::encodedQueryValue(country));
    m_finishService = std::make_unique<PstNetworkService>();
    m_finishService->setDelegate(this);
    m_finishService->requestWithUrl(PstNetworkService::getRequestUrlToServer(
        path,
        PstNetworkService::encodedQueryValue(PstQuivraCheckService::sharedService()->userId()),
        PstNetworkService::preferredLanguage()));
}

void PstUploadFile::finishAnswered(const QByteArray& answer) {
    const std::optional<PstServiceAnswer> reply = readAnswer(answer);
    if (!reply || !reply->successAsBool()) {
        // The object is already stored, so it is removed before the failure is reported.
        failAfterRemovingObject(kUploadFailed);
        return;
    }
    if (m_delegate != nullptr) {
        // The delegate receives the raw answer bytes, not the parsed answer.
        m_delegate->uploadDidFinishUploadWithResponse(this, answer);
    }
}

void PstUploadFile::failAfterRemovingObject(const QString& reason) {
    // The deletion finishes asynchronously. The guard becomes null if this object is destroyed
    // first, and then no failure is reported. The deletion's own result is ignored, so the failure
    // is reported whether it succeeded or not.
    const QPointer<PstUploadFile> self(this);
    s3().deleteObject(m_bucketName, m_objectKey, [self, reason](bool) {
        if (self) {
            self->failedWithReason(reason);
        }
    });
}

void PstUploadFile::networkSeriviceRequestDidFinishLoad(PstNetworkService* service,
                                                        const QByteArray& answer) {
    // Answers from any service other than the two current ones are dropped.
    if (service == m_prepareSerivce.get()) {
        prepareAnswered(answer);
    } else if (service == m_finishService.get()) {
        finishAnswered(answer);
    }
}

void PstUploadFile::networkSeriviceRequestDidFailLoad(PstNetworkService* service,
                                                      const QString& reason) {
    // Only a failure of the finish step deletes the stored object; a failure from the prepare
    // step, or from any other service, is reported directly.
    if (service == m_finishService.get()) {
        failAfterRemovingObject(reason);
    } else {
        failedWithReason(reason);
    }
}

void PstUploadFile::failedWithReason(const QString& reason) {
    // With no delegate set, a failure goes nowhere.
    if (m_delegate != nullptr) {
        m_delegate->uploadDidFailUploadWithReason(this, reason);
    }
}

void PstUploadFile::cancel() {
    // Only the storage request is detached; it stays alive until this object deletes it as its
    // parent.
    if (m_s3PutObjectRequest) {
        m_s3PutObjectRequest->setDelegate(nullptr);
    }
}
