#include "shell/base/BaseConfigController.h"

#include "platform/core/Log.h"
#include "shell/base/BaseCommandDelegate.h"

BaseConfigController& BaseConfigController::shareManager() {
    static BaseConfigController instance;
    return instance;
}

BaseConfigController::~BaseConfigController() {
    // Objects that outlive the registry at exit must not call back into it.
    for (const Entry& entry : std::as_const(m_controllers)) {
        QObject::disconnect(entry.watch);
    }
}

void BaseConfigController::addBaseViewControllerControllerID(QObject* object,
                                                             const QString& controllerID) {
    if (!object || controllerID.isNull()) {
        platform::log(
            QStringLiteral("Error: cannot register controller \"%1\" without an object and an "
                           "identifier")
                .arg(controllerID));
        return;
    }
    delBaseViewController(controllerID);
    // The object is its own context: the watch goes with it and never outlives it.
    const QMetaObject::Connection watch =
        QObject::connect(object, &QObject::destroyed, object,
                         [this, controllerID] { removeIfDestroyed(controllerID); });
    m_controllers.insert(controllerID, Entry{object, watch});
}

QObject* BaseConfigController::getControllerByID(const QString& controllerID) const {
    if (controllerID.isNull()) {
        return nullptr;  // QHash would take a null identifier for ""
    }
    const auto it = m_controllers.constFind(controllerID);
    return it == m_controllers.constEnd() ? nullptr : it->object.data();
}

void BaseConfigController::delBaseViewController(const QString& controllerID) {
    if (controllerID.isNull()) {
        return;
    }
    const auto it = m_controllers.find(controllerID);
    if (it != m_controllers.end()) {
        QObject::disconnect(it->watch);
        m_controllers.erase(it);
    }
}

void BaseConfigController::removeIfDestroyed(const QString& controllerID) {
    // By the time `destroyed` arrives the entry's QPointer is null; an entry that now holds a
    // live object was replaced and belongs to someone else.
    const auto it = m_controllers.find(controllerID);
    if (it != m_controllers.end() && it->object.isNull()) {
        m_controllers.erase(it);
    }
}

std::optional<BaseOutPutResultBean> BaseConfigController::sendCommand(
    const std::shared_ptr<BaseCommandBean>& command) const {
    if (!command) {
        return std::nullopt;
    }
    auto* target =
        dynamic_cast<BaseCommandDelegate*>(getControllerByID(command->viewControllerID()));
    return target ? target->handleCommand(command) : std::nullopt;
}
