/*
 * Like BaseController, leaves registration and sending to the shared BaseConfigController and
 * keeps only the identifier.
 */
#include "shell/base/BaseViewController.h"

#include "shell/base/BaseConfigController.h"

BaseViewController::BaseViewController(QObject* parent) : ViewController(parent) {}

void BaseViewController::initWithControllerID(const QString& controllerID) {
    m_controllerID = controllerID;
    // A second call with another identifier keeps the old entry, so both reach this screen.
    if (!controllerID.isNull()) {
        BaseConfigController::shareManager().addBaseViewControllerControllerID(this, controllerID);
    }
}

std::optional<BaseOutPutResultBean> BaseViewController::sendCommand(
    const std::shared_ptr<BaseCommandBean>& command) const {
    return BaseConfigController::shareManager().sendCommand(command);
}
