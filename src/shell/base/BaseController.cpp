/*
 * Hands registration and sending to the shared BaseConfigController; the object itself keeps only
 * its identifier.
 */
#include "shell/base/BaseController.h"

#include "shell/base/BaseConfigController.h"

BaseController::BaseController(QObject* parent) : QObject(parent) {}

void BaseController::initWithControllerID(const QString& controllerID) {
    m_controllerID = controllerID;
    // An empty, non-null identifier still registers, displacing any object already under it.
    if (!controllerID.isNull()) {
        BaseConfigController::shareManager().addBaseViewControllerControllerID(this, controllerID);
    }
}

std::optional<BaseOutPutResultBean> BaseController::sendCommand(
    const std::shared_ptr<BaseCommandBean>& command) const {
    return BaseConfigController::shareManager().sendCommand(command);
}
