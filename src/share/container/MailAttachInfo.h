// One file to attach to a mail: its full path and its MIME type. The mail carries only the
// file's base name.
#pragma once

#include <QString>

class MailAttachInfo {
public:
    MailAttachInfo() = default;
    MailAttachInfo(QString fileName, QString fileType)
        : m_attachFileName(std::move(fileName)), m_attachFileType(std::move(fileType)) {}

    // Full path of the file to attach.
    QString attachFileName() const { return m_attachFileName; }
    void setAttachFileName(const QString& name) { m_attachFileName = name; }
    // MIME type, for example "image/jpg".
    QString attachFileType() const { return m_attachFileType; }
    void setAttachFileType(const QString& type) { m_attachFileType = type; }

private:
    QString m_attachFileName;
    QString m_attachFileType;
};
