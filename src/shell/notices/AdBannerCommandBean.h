// The ad banner's command record: where a banner should go, for a SystemAdBannerDelegate
// registered on the command bus.
#pragma once

#include <QPointer>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/base/BaseCommandBean.h"

class AdBannerCommandBean : public BaseCommandBean {
public:
    using BaseCommandBean::BaseCommandBean;

    platform::ViewController* superViewController() const { return m_superViewController; }
    void setSuperViewController(platform::ViewController* controller) {
        m_superViewController = controller;
    }
    platform::View* superView() const { return m_superView; }
    void setSuperView(platform::View* view) { m_superView = view; }
    bool isAtBottom() const { return m_isAtBottom; }
    void setIsAtBottom(bool isAtBottom) { m_isAtBottom = isAtBottom; }

private:
    QPointer<platform::ViewController> m_superViewController;
    QPointer<platform::View> m_superView;
    bool m_isAtBottom = false;
};
