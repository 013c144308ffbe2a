// Base of plain objects on the command bus: registers under a controller identifier and sends
// commands to other registered objects. Subclasses that take commands override handleCommand.
// The registry entry goes when the object is destroyed (only while it still names this object).
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "shell/base/BaseCommandDelegate.h"

class BaseController : public QObject, public BaseCommandDelegate {
    Q_OBJECT
public:
    explicit BaseController(QObject* parent = nullptr);

    QString controllerID() const { return m_controllerID; }
    // Stores the identifier and, unless it is null, registers this object under it.
    void initWithControllerID(const QString& controllerID);
    // The answer of the object registered under the command's viewControllerID, if any.
    [[nodiscard]] std::optional<BaseOutPutResultBean> sendCommand(
        const std::shared_ptr<BaseCommandBean>& command) const;

private:
    QString m_controllerID;
};
