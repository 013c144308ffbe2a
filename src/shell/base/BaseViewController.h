// Base of screens on the command bus: registers under a controller identifier and sends commands
// to other registered objects. Subclasses that take commands override handleCommand.
// The registry entry goes when the screen is destroyed (only while it still names this screen).
#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/ui/ViewController.h"
#include "shell/base/BaseCommandDelegate.h"

class BaseViewController : public platform::ViewController, public BaseCommandDelegate {
    Q_OBJECT
public:
    explicit BaseViewController(QObject* parent = nullptr);

    QString controllerID() const { return m_controllerID; }
    // Stores the identifier and, unless it is null, registers this screen under it.
    void initWithControllerID(const QString& controllerID);
    // The answer of the object registered under the command's viewControllerID, if any.
    [[nodiscard]] std::optional<BaseOutPutResultBean> sendCommand(
        const std::shared_ptr<BaseCommandBean>& command) const;

private:
    QString m_controllerID;
};
