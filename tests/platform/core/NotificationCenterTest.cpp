/*
 * Tests a name-keyed notification center. Observers register a handler per QObject and name, and a
 * post calls the handlers for its name in registration order, passing sender and user info.
 * Removal works per name, for all names, or by destroying the observer. During a delivery,
 * removals and destructions made by a handler take effect at once, while observers added meanwhile
 * wait for the next post. A post from another thread is delivered later on the main thread's event
 * loop.
 */
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::Notification;
using platform::NotificationCenter;

const QString kReload = QStringLiteral("NOTIFICATION_RELOAD_ALBUM");
const QString kOther = QStringLiteral("NOTIFICATION_OTHER");

class NotificationCenterTest : public testsupport::PlatformTest {
protected:
    // Every test works on the one default center, so observers left behind would reach later
    // tests; they are removed when the test's QObjects are destroyed.
    NotificationCenter& center() { return NotificationCenter::defaultCenter(); }
    // Registers `observer` for `name`; each call appends `label` to m_calls.
    void record(QObject* observer, const QString& name, const QString& label) {
        // label is captured by value because the handler outlives this call.
        center().addObserver(observer, name,
                             [this, label](const Notification&) { m_calls.append(label); });
    }
    QStringList m_calls;
};

TEST_F(NotificationCenterTest, DeliversToObserversOfTheNameInRegistrationOrder) {
    QObject a, b, sender;
    // b registers before a, so the order follows registration, not observer, and b's two handlers
    // for the same name both run.
    record(&b, kReload, QStringLiteral("b1"));
    record(&a, kReload, QStringLiteral("a"));
    record(&a, kOther, QStringLiteral("a-other"));
    record(&b, kReload, QStringLiteral("b2"));
    Notification received;
    // Copies the whole notification, so its fields can be checked after the post returns.
    center().addObserver(&a, kReload, [&received](const Notification& n) { received = n; });

    center().postNotificationName(kReload, &sender, {{QStringLiteral("status"), 7}});

    EXPECT_EQ(m_calls,
              (QStringList{QStringLiteral("b1"), QStringLiteral("a"), QStringLiteral("b2")}));
    EXPECT_EQ(received.name, kReload);
    EXPECT_EQ(received.sender.data(), &sender);
    EXPECT_EQ(received.userInfo.value(QStringLiteral("status")).toInt(), 7);
}

TEST_F(NotificationCenterTest, RemoveObserverForOneNameOrAll) {
    QObject a, b;
    record(&a, kReload, QStringLiteral("a-reload"));
    record(&a, kOther, QStringLiteral("a-other"));
    record(&b, kReload, QStringLiteral("b-reload"));

    // Removing a for one name leaves its other registration in place.
    center().removeObserver(&a, kReload);
    center().postNotificationName(kReload);
    center().postNotificationName(kOther);
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("b-reload"), QStringLiteral("a-other")}));

    m_calls.clear();
    center().removeObserver(&b);
    center().removeObserver(&a);
    center().postNotificationName(kReload);
    center().postNotificationName(kOther);
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST_F(NotificationCenterTest, DestroyedObserversAreRemoved) {
    QObject survivor;
    auto doomed = std::make_unique<QObject>();
    record(doomed.get(), kReload, QStringLiteral("doomed"));
    record(&survivor, kReload, QStringLiteral("survivor"));
    // Destroying the object before the post is enough to drop its handler.
    doomed.reset();
    center().postNotificationName(kReload);
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("survivor")});
}

TEST_F(NotificationCenterTest, ChangesDuringDeliveryApplyAtOnceExceptAdditions) {
    QObject first, removed, late;
    auto destroyed = std::make_unique<QObject>();
    // This handler removes one later observer, destroys another and adds a third during delivery.
    // The removed and destroyed ones are skipped in this post, and the added one runs only on the
    // next.
    center().addObserver(&first, kReload, [&](const Notification&) {
        m_calls.append(QStringLiteral("first"));
        center().removeObserver(&removed);
        destroyed.reset();
        record(&late, kReload, QStringLiteral("late"));
    });
    record(&removed, kReload, QStringLiteral("removed"));
    record(destroyed.get(), kReload, QStringLiteral("destroyed"));

    center().postNotificationName(kReload);
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("first")});

    m_calls.clear();
    center().removeObserver(&first);
    center().postNotificationName(kReload);
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("late")});
}

TEST_F(NotificationCenterTest, AnObserverMayRemoveItselfWhileHandling) {
    QObject observer;
    int calls = 0;
    center().addObserver(&observer, kReload, [&](const Notification&) {
        ++calls;
        // Removing itself during its own call is allowed, so the second post finds no handler.
        center().removeObserver(&observer);
    });
    center().postNotificationName(kReload);
    center().postNotificationName(kReload);
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, PostsFromAWorkerThreadArriveOnTheMainThread) {
    QObject observer;
    QThread* deliveredOn = nullptr;
    bool delivered = false;
    center().addObserver(&observer, kReload, [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        delivered = true;
    });
    // The worker is joined before the check, so if delivery had happened on the worker the flag
    // would already be set.
    std::thread worker([this] { center().postNotificationName(kReload); });
    worker.join();
    EXPECT_FALSE(delivered) << "delivery must wait for the main thread's event loop";
    // qWaitFor spins the event loop, which lets the queued delivery run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }, 10000));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST_F(NotificationCenterTest, IncompleteRegistrationsAreRefused) {
    LogCapture capture;
    QObject observer;
    // A null observer, an empty name and an empty handler are each refused with a log line.
    center().addObserver(nullptr, kReload, [](const Notification&) {});
    center().addObserver(&observer, QString(), [](const Notification&) {});
    center().addObserver(&observer, kReload, {});
    center().postNotificationName(kReload);  // must not call an empty handler
    EXPECT_EQ(capture.lines().size(), 3);
}

}  // namespace
