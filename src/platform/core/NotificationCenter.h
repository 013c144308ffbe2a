// The notification centre: stands in for the phone's default notification centre. Observers
// register a handler per notification name; a post calls every handler of that name at once, in
// registration order. An observer is removed when it is destroyed. An observer removed or
// destroyed while a post is being delivered is not called afterwards; one added during a
// delivery first hears the next post.
//
// Delivery happens on the main thread: a post from another thread is queued to the main thread
// and delivered there later (the sender may be gone by then). Observers live on the main thread.
// Not reproduced: observing every name at once, filtering by sender, notification queues.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

struct Notification {
    QString name;
    QPointer<QObject> sender;
    QVariantMap userInfo;
};

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // The same observer may register several handlers, also for the same name.
    void addObserver(QObject* observer, const QString& name, Handler handler);
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name);

    void postNotificationName(const QString& name, QObject* sender = nullptr,
                              const QVariantMap& userInfo = {});

private:
    struct Registration;

    NotificationCenter();
    void deliver(const Notification& notification);
    void forgetObserverIfUnused(QObject* observer);

    QList<std::shared_ptr<Registration>> m_registrations;
    QHash<QObject*, QMetaObject::Connection> m_destroyWatches;
};

}  // namespace platform
