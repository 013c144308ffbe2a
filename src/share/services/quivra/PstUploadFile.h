// PstUploadFile: a picture shared to the maker's photo service, in three steps: the service says
// whether this device may publish and into which storage bucket; the picture is put into cloud
// object storage, publicly readable; the service is told the object's address and description.
// Each upload ends in exactly one outcome for the delegate. Object keys are unique per upload
// (time to the millisecond and a counter) and only ever hold [A-Za-z0-9_-] from the user key; a
// report the service refuses removes the stored object again. One upload per object; main thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "share/services/quivra/PstNetworkService.h"
#include "share/transport/PstS3PutObjectRequest.h"

class PstS3Client;
class PstUploadFile;

class UploadS3FileDelegate {
public:
    virtual ~UploadS3FileDelegate() = default;
    virtual void uploadDidFinishUploadWithResponse(PstUploadFile* /*upload*/,
                                                   const QByteArray& /*response*/) {}
    virtual void uploadDidFailUploadWithReason(PstUploadFile* /*upload*/,
                                               const QString& /*reason*/) {}
};

class PstUploadFile : public QObject,
                      public PstNetworkServiceDelegate,
                      public PstS3RequestDelegate {
    Q_OBJECT
public:
    // initWithCatalog: an empty catalog gives "unsort".
    explicit PstUploadFile(const QString& catalog, QObject* parent = nullptr);
    ~PstUploadFile() override;

    void setDelegate(UploadS3FileDelegate* delegate) { m_delegate = delegate; }
    QString catalog() const { return m_catalog; }
    QString bucketName() const { return m_bucketName; }
    QString responseUrl() const { return m_responseUrl; }
    // The key of the object this upload stores; empty before the storage step.
    QString objectKey() const { return m_objectKey; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // desc is already percent-encoded; fileType is the key's extension ("jpg").
    void uploadToS3WithDataDescriptionFileType(const QByteArray& data, const QString& desc,
                                               const QString& fileType);
    void sendPreparedRequest();
    void upload();
    void sendFinishRequest();
    void failedWithReason(const QString& reason);
    void cancel();

    // The one storage client of the process, made on first use from the build settings.
    static const PstS3Client& s3();
    // The bucket used when the service names none (a build setting).
    static QString defaultBucketName();
    // The key for `userKey` (bound user, else device identifier): "<last three>/<user key>/
    // <catalog>/<local time to the millisecond>-<counter>.<type>"; empty when the user key holds
    // anything but [A-Za-z0-9_-].
    [[nodiscard]] static QString objectKeyFor(const QString& userKey, const QString& catalog,
                                              const QString& fileType);

    void networkSeriviceRequestDidFinishLoad(PstNetworkService* service,
                                             const QByteArray& answer) override;
    void networkSeriviceRequestDidFailLoad(PstNetworkService* service,
                                           const QString& reason) override;
    void requestDidCompleteWithResponse(PstS3PutObjectRequest* request,
                                        const QUrl& objectUrl) override;
    void requestDidFailWithError(PstS3PutObjectRequest* request, const QString& error) override;

private:
    void prepareAnswered(const QByteArray& answer);
    void finishAnswered(const QByteArray& answer);
    // Removes the stored object, then fails: the user is never told "failed" about a picture
    // that stays public.
    void failAfterRemovingObject(const QString& reason);

    QString m_catalog;
    QString m_responseUrl;
    QString m_bucketName;
    QByteArray m_data;
    QString m_dataType;
    QString m_fileName;
    QString m_desc;
    QString m_objectKey;
    UploadS3FileDelegate* m_delegate = nullptr;
    QPointer<PstS3PutObjectRequest> m_s3PutObjectRequest;
    std::unique_ptr<PstNetworkService> m_prepareSerivce;
    std::unique_ptr<PstNetworkService> m_finishService;
};
