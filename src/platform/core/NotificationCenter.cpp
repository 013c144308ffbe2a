/*
 * Keeps an ordered list of shared registrations, one per observer, name and handler, and one
 * destroyed-signal connection per observer that drops all of that observer's registrations. A post
 * made on the centre's thread is delivered at once; a post from any other thread is copied and
 * queued to it. Removal marks a registration as removed before taking it out of the list. A
 * delivery already under way holds that registration in its snapshot through the shared pointer,
 * sees the mark and skips it.
 */
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/core/Log.h"

namespace platform {

struct NotificationCenter::Registration {
    QObject* observer;  // identity only; never dereferenced
    // A second guard beside the destroyed connection: once the observer is gone this reads null
    // and delivery skips it.
    QPointer<QObject> liveObserver;
    QString name;
    Handler handler;
    bool removed = false;
};

NotificationCenter::NotificationCenter() {
    // Delivery runs on the main thread even when the first use came from a worker.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
    }
}

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so the centre still exists while static destructors run at process end.
    static NotificationCenter* const instance = new NotificationCenter;
    return *instance;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, Handler handler) {
    if (!observer || name.isEmpty() || !handler) {
        log(QStringLiteral("Error: addObserver needs an observer, a name and a handler (%1)")
                .arg(name));
        return;
    }
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->liveObserver = observer;
    registration->name = name;
    registration->handler = std::move(handler);
    m_registrations.append(std::move(registration));

    // Only one destroyed connection per observer, however many handlers it registers;
    // forgetObserverIfUnused disconnects it once the observer's last registration goes.
    if (!m_destroyWatches.contains(observer)) {
        m_destroyWatches.insert(observer, connect(observer, &QObject::destroyed, this,
                                                  [this, observer] { removeObserver(observer); }));
    }
}

void NotificationCenter::removeObserver(QObject* observer) {
    m_registrations.removeIf([observer](const std::shared_ptr<Registration>& registration) {
        if (registration->observer != observer) {
            return false;
        }
        registration->removed = true;
        return true;
    });
    forgetObserverIfUnused(observer);
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name) {
    m_registrations.removeIf([observer, &name](const std::shared_ptr<Registration>& registration) {
        if (registration->observer != observer || registration->name != name) {
            return false;
        }
        registration->removed = true;
        return true;
    });
    forgetObserverIfUnused(observer);
}

void NotificationCenter::forgetObserverIfUnused(QObject* observer) {
    for (const auto& registration : std::as_const(m_registrations)) {
        if (registration->observer == observer) {
            return;
        }
    }
    const auto watch = m_destroyWatches.find(observer);
    if (watch != m_destroyWatches.end()) {
        disconnect(watch.value());
        m_destroyWatches.erase(watch);
    }
}

void NotificationCenter::postNotificationName(const QString& name, QObject* sender,
                                              const QVariantMap& userInfo) {
    Notification notification{name, sender, userInfo};
    // The lambda holds its own copy of the notification; its QPointer sender may read null by the
    // time the queued delivery runs.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification& notification) {
    // Handlers may add or remove observers: walk a snapshot and honour removals as they happen.
    QList<std::shared_ptr<Registration>> receivers;
    for (const auto& registration : std::as_const(m_registrations)) {
        if (registration->name == notification.name) {
            receivers.append(registration);
        }
    }
    for (const auto& registration : std::as_const(receivers)) {
        if (!registration->removed && registration->liveObserver) {
            registration->handler(notification);
        }
    }
}

}  // namespace platform
