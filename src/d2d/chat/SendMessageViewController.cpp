/*
 * Keeps the peer, names the screen after it, and hides the bottom bar when pushed.
 */
#include "d2d/chat/SendMessageViewController.h"

#include "d2d/protocol/D2DManager.h"

SendMessageViewController::SendMessageViewController(QObject* parent) : ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void SendMessageViewController::setDService(const std::shared_ptr<D2DNetService>& dService) {
    m_dService = dService;
    // Without user info the title stays as it was.
    if (dService && dService->userInfo()) {
        setTitle(dService->userInfo()->UserName());
    }
}
