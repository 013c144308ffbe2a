/*
 * Plain accessors for the two identifiers. The default constructor leaves both empty, and no
 * setter checks or changes what it is given.
 */
#include "shell/base/BaseCommandBean.h"

BaseCommandBean::BaseCommandBean(const QString& viewControllerID, const QString& commandID)
    : m_viewControllerID(viewControllerID), m_commandID(commandID) {}

QString BaseCommandBean::viewControllerID() const {
    return m_viewControllerID;
}

void BaseCommandBean::setViewControllerID(const QString& viewControllerID) {
    m_viewControllerID = viewControllerID;
}

QString BaseCommandBean::commandID() const {
    return m_commandID;
}

void BaseCommandBean::setCommandID(const QString& commandID) {
    m_commandID = commandID;
}
