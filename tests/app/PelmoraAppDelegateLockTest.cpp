// The application's own lock: the delegate lays the lock screen over an album screen and checks
// what is typed on its pad against the password kept in the settings record.
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

#include "app/PelmoraAppDelegate.h"
#include "platform/core/Application.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class PelmoraAppDelegateLockTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        BaseMgrService seed;
        cache().setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        m_delegate = std::make_unique<PelmoraAppDelegate>(window());
        platform::Application::sharedApplication().setDelegate(m_delegate.get());
        ASSERT_TRUE(m_delegate->applicationDidFinishLaunchingWithOptions({}));
    }
    void TearDown() override {
        platform::Application::sharedApplication().setDelegate(nullptr);
        m_delegate.reset();
        // The home screen hides the status bar; later tests expect it back.
        platform::Application::sharedApplication().setStatusBarHidden(false);
        UiTest::TearDown();
    }

    static PubDataObjectCache& cache() { return PubDataObjectCache::sharedPubDataObjectCache(); }

    // Types a code on the lock's pad; the error alert it raises, if any, is answered with OK.
    // True when an error alert was shown.
    bool enter(const QString& code) {
        testsupport::typeText(window(), code);
        testsupport::settle();
        if (testsupport::visibleAlert() == nullptr) {
            return false;
        }
        EXPECT_TRUE(testsupport::answerAlert(0));
        testsupport::settle();
        return true;
    }

    std::unique_ptr<PelmoraAppDelegate> m_delegate;
};

TEST_F(PelmoraAppDelegateLockTest, OnlyTheStoredPasswordUnlocksTheAlbum) {
    ASSERT_TRUE(cache().settingDO()->setProtectPass(QStringLiteral("2580")));
    ASSERT_TRUE(cache().settingDO()->setHasPassProtect(true));
    cache().runtimeStatusDO()->setNeedLock(true);
    auto* album = new platform::ViewController;
    m_delegate->rootController()->presentModalViewControllerAnimated(album, false);
    testsupport::settle();
    ASSERT_TRUE(m_delegate->passwordCheck(album));
    testsupport::settle();
    const QPointer<SecurityViewController> lock = m_delegate->securityViewController();
    ASSERT_FALSE(lock.isNull());

    // Wrong codes, one of them the right digits in another order: refused, the lock stays.
    for (const QString& wrong : {QStringLiteral("0000"), QStringLiteral("0852")}) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_TRUE(enter(wrong));
        EXPECT_FALSE(cache().runtimeStatusDO()->hasInputedPassword());
        ASSERT_FALSE(lock.isNull());
        EXPECT_EQ(m_delegate->securityViewController(), lock);
        EXPECT_EQ(lock->view()->superview(), album->view());
        EXPECT_TRUE(testsupport::isShown(lock->view()));
    }

    EXPECT_FALSE(enter(QStringLiteral("2580")));
    EXPECT_TRUE(cache().runtimeStatusDO()->hasInputedPassword());
    EXPECT_EQ(m_delegate->securityViewController(), nullptr);
    EXPECT_TRUE(lock.isNull() || !testsupport::isShown(lock->view()));
    EXPECT_EQ(m_delegate->rootController()->presentedViewController(), album);
}

}  // namespace
