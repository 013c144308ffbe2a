// A command of the command bus: the identifier the target registered under and the command's
// name. Commands that carry more derive from it, so records travel as std::shared_ptr: the
// handler may keep the one it received, and casts it to the kind it expects.
#pragma once

#include <QString>

class BaseCommandBean {
public:
    BaseCommandBean() = default;
    BaseCommandBean(const QString& viewControllerID, const QString& commandID);
    virtual ~BaseCommandBean() = default;

    QString viewControllerID() const;
    void setViewControllerID(const QString& viewControllerID);
    QString commandID() const;
    void setCommandID(const QString& commandID);

private:
    QString m_viewControllerID;
    QString m_commandID;
};
