// What both command bases (BaseViewController, BaseController) share: the optional answer to a
// command sent to the identifier they registered under. The default answers nothing, the same as
// an object that handles no commands, so senders need not tell the two apart.
#pragma once

#include <memory>
#include <optional>

#include "shell/base/BaseCommandBean.h"
#include "shell/base/BaseOutPutResultBean.h"

class BaseCommandDelegate {
public:
    virtual ~BaseCommandDelegate() = default;

    virtual std::optional<BaseOutPutResultBean> handleCommand(
        const std::shared_ptr<BaseCommandBean>& /*command*/) {
        return std::nullopt;
    }

protected:
    BaseCommandDelegate() = default;
    BaseCommandDelegate(const BaseCommandDelegate&) = default;
    BaseCommandDelegate& operator=(const BaseCommandDelegate&) = default;
};
