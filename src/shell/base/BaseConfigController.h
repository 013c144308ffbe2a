// The command bus's registry: objects register under a controller identifier, and a command
// names the identifier of its target. An entry refers to its object without keeping it alive and
// goes when the object is destroyed, so a lookup never returns a dead object.
// Main thread only, apart from the first call of shareManager.
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "shell/base/BaseCommandBean.h"
#include "shell/base/BaseOutPutResultBean.h"

class BaseConfigController {
public:
    // The single registry, made on first use (thread-safe).
    static BaseConfigController& shareManager();

    // Registers `object` under `controllerID`, replacing an earlier entry of that identifier. A
    // null object or a null identifier is refused with a log line.
    void addBaseViewControllerControllerID(QObject* object, const QString& controllerID);
    // The object registered under `controllerID`, or nullptr.
    [[nodiscard]] QObject* getControllerByID(const QString& controllerID) const;
    void delBaseViewController(const QString& controllerID);

    // What the bases' sendCommand do: the answer of the object registered under the command's
    // viewControllerID, or none when nothing is registered there, the object handles no
    // commands or its handler answers nothing (also for a null command).
    [[nodiscard]] std::optional<BaseOutPutResultBean> sendCommand(
        const std::shared_ptr<BaseCommandBean>& command) const;

    BaseConfigController(const BaseConfigController&) = delete;
    BaseConfigController& operator=(const BaseConfigController&) = delete;
    BaseConfigController(BaseConfigController&&) = delete;
    BaseConfigController& operator=(BaseConfigController&&) = delete;

private:
    struct Entry {
        QPointer<QObject> object;
        QMetaObject::Connection watch;  // removes the entry when the object is destroyed
    };

    BaseConfigController() = default;
    ~BaseConfigController();
    void removeIfDestroyed(const QString& controllerID);

    QHash<QString, Entry> m_controllers;
};
