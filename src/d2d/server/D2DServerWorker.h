// One worker thread's share of the embedded server: the connections it serves. Of those lingering
// after their last answer for their clients to close, it keeps at most kMaxLingering, closing the
// oldest at once beyond: they hold no place, so many clients that ask once and never close cannot
// pile up sockets. Made on the main thread, then moved to its own thread; every call below runs on
// that thread.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include "d2d/server/D2DFileCache.h"
#include "platform/http/HttpResponse.h"

class D2DConnection;
struct D2DServerSettings;

class D2DServerWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLingering = 32;

    // `fileCache` is shared by all the server's workers.
    D2DServerWorker(int index, std::shared_ptr<const D2DServerSettings> settings,
                    std::shared_ptr<D2DFileCache> fileCache);
    ~D2DServerWorker() override;

    int index() const { return m_index; }
    // Serves a connection the server admitted for `peerAddress` (given back when it ends).
    void adopt(qintptr descriptor, quint64 id, const QHostAddress& peerAddress);
    void deliver(quint64 id, const std::optional<platform::HttpResponse>& answer);
    // Closes a connection whose slot a newcomer took.
    void evict(quint64 id);
    // Closes every connection (before the thread ends).
    void closeAll();
    D2DFileCache& fileCache() { return *m_fileCache; }

private:
    int m_index;
    std::shared_ptr<const D2DServerSettings> m_settings;
    QHash<quint64, QPointer<D2DConnection>> m_connections;
    QList<quint64> m_lingering;  // the oldest first
    std::shared_ptr<D2DFileCache> m_fileCache;
};
