// The fixture of the album editing screen tests: a fresh album store, the home screen at the
// root of a navigation controller in the test window, and the album screens registered by class
// name as the application registers them (made unavailable again afterwards).
#pragma once

#include <QStringList>

#include "album/edit/AlbumEditScreens.h"
#include "album/home/HomeController.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

class AlbumEditTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        testsupport::resetAlbumStore();
        AlbumEditScreens::registerClasses();
    }
    void TearDown() override {
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        if (window()->rootViewController()) {
            window()->setRootViewController(nullptr);
        }
        delete m_navigation;
        for (const char* name : {"PubEntranceViewController", "AlbumSelectController",
                                 "AlbumFolderSortController", "AlbumFolderEditInfoController"}) {
            platform::ClassRegistry::registerClass(QString::fromLatin1(name),
                                                   []() -> QObject* { return nullptr; });
        }
        UiTest::TearDown();
    }

    HomeController* showHome() {
        home = new HomeController;
        m_navigation = new platform::NavigationController(home, window());
        m_navigation->setNavigationBarHidden(true);
        window()->setRootViewController(m_navigation);
        testsupport::settle();
        return home;
    }
    // The controller at the top of what the home screen presents (inside its navigation).
    template <typename T>
    T* presentedScreen() const {
        platform::ViewController* shown = home ? home->presentedViewController() : nullptr;
        if (auto* navigation = qobject_cast<platform::NavigationController*>(shown)) {
            shown = navigation->topViewController();
        }
        return qobject_cast<T*>(shown);
    }
    QStringList homeTitles() const {
        QStringList titles;
        for (const auto& album : *home->albumFolders()) {
            titles << album->albumTitle();
        }
        return titles;
    }

    HomeController* home = nullptr;

private:
    QPointer<platform::NavigationController> m_navigation;
};
