// A chat's fixture: a window, an activity display that stays up until hidden, and one listed
// peer "Bea" (recorded in the device-link store) with this device's own record beside it.
#pragma once

#include <memory>

#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/PlatformTest.h"

class ChatPeerTest : public testsupport::UiTest {
protected:
    explicit ChatPeerTest(QString peerID) : m_peerID(std::move(peerID)) {}

    void SetUp() override {
        UiTest::SetUp();
        window();
        PstActivityIndicator::currentIndicator()->setHideDelayMs(600000);
        peer = std::make_shared<D2DUserInfoDO>();
        peer->setDeviceID(m_peerID);
        peer->setUserName(QStringLiteral("Bea"));
        peer->setUserSex(QStringLiteral("1"));
        ASSERT_TRUE(D2DLogicService().insertUserInfo(*peer));
        self = D2DLogicService().getSelfUserInfo();
        entry = std::make_shared<D2DNetService>();
        entry->setUserInfo(peer);
    }
    void TearDown() override {
        D2DSqliteWrapper::getInstense().close();
        UiTest::TearDown();
    }

    std::shared_ptr<D2DUserInfoDO> peer;
    std::shared_ptr<D2DUserInfoDO> self;
    std::shared_ptr<D2DNetService> entry;

private:
    QString m_peerID;
};
