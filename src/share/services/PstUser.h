// PstUser: the user a sharer is signed in as on its service, kept in the sharer's user file.
#pragma once

#include <QString>
#include <QVariantMap>

class PstUser {
public:
    QString userID() const { return m_userID; }
    void setUserID(const QString& userID) { m_userID = userID; }
    QString userName() const { return m_userName; }
    void setUserName(const QString& userName) { m_userName = userName; }
    // Extra values; no sharer of the application sets any.
    QVariantMap attributes() const { return m_attributes; }
    void setAttributes(const QVariantMap& attributes) { m_attributes = attributes; }

private:
    QString m_userID;
    QString m_userName;
    QVariantMap m_attributes;
};
