// The fixture the sharers' tests share: a root screen for the sharer's forms and pages, a fresh
// secret store cache, the events the sharer reports, and helpers that share an item and wait for
// its one outcome, check a fake's problems and make a small picture.
#pragma once

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/SecretStore.h"
#include "share/SharerEvents.h"
#include "share/services/Pst.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

class SharerTestBase : public testsupport::UiTest {
public:
    static QImage pictureIn(Qt::GlobalColor colour) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

protected:
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        platform::SecretStore::shared().clearCache();
    }
    // Logs the sharer out, so that nothing it stored reaches the next test.
    void tearDownSharer(PstSharer& sharer) {
        sharer.logout();
        platform::SecretStore::shared().clearCache();
        UiTest::TearDown();
    }
    // Shares the item and waits for its outcome, and a little past it: a second report would
    // come on the same loop turn.
    void share(PstSharer& sharer, const PstShareItem& item) {
        sharer.setItem(item);
        sharer.share();
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.ended(); }, 40000));
        QTest::qWait(50);
    }
    // The share started and ended with one failure: this one, or any when `outcome` is empty.
    void expectStartedThenFailed(const QString& outcome = {}) {
        ASSERT_EQ(events.events.size(), 2) << events.events.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(events.events[0], QLatin1String("started"));
        if (outcome.isEmpty()) {
            EXPECT_TRUE(events.events[1].startsWith(QLatin1String("failed:")))
                << events.events[1].toStdString();
        } else {
            EXPECT_EQ(events.events[1], outcome);
        }
    }
    static void expectNoProblems(const std::vector<std::string>& problems) {
        for (const std::string& problem : problems) {
            ADD_FAILURE() << problem;
        }
    }
    SharerEvents events;
};
