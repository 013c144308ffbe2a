// The group of a device-link user. Only GroupID is stored; nothing sets the other two.
#pragma once

#include <QString>
#include <QVariantList>

class D2DGroupInfoDO {
public:
    qint32 GroupID() const { return m_GroupID; }
    void setGroupID(qint32 groupID) { m_GroupID = groupID; }
    QString GroupName() const { return m_GroupName; }
    void setGroupName(const QString& name) { m_GroupName = name; }
    QVariantList GroupUsers() const { return m_GroupUsers; }
    void setGroupUsers(const QVariantList& users) { m_GroupUsers = users; }

private:
    qint32 m_GroupID = 0;
    QString m_GroupName;
    QVariantList m_GroupUsers;
};
