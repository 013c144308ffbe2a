// The base of the chat screens: the peer the chat talks to and the device-link manager, and the
// transfer callbacks of the messages it sends (which do nothing here). Main thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DNetService.h"
#include "platform/ui/ViewController.h"

class D2DManager;

class SendMessageViewController : public platform::ViewController, public D2DMessageInfoDODelegate {
    Q_OBJECT
public:
    explicit SendMessageViewController(QObject* parent = nullptr);

    const std::shared_ptr<D2DNetService>& dService() const { return m_dService; }
    // Keeps the peer; the title becomes the peer's name.
    virtual void setDService(const std::shared_ptr<D2DNetService>& dService);
    D2DManager* manager() const { return m_manager; }
    void setManager(D2DManager* manager) { m_manager = manager; }

private:
    std::shared_ptr<D2DNetService> m_dService;
    QPointer<D2DManager> m_manager;
};
