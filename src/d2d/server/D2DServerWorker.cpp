/*
 * Creates a D2DConnection for each descriptor passed to adopt and keeps it by id, dropping the
 * entry when the connection signals closed. A connection that signals lingering joins the end of
 * m_lingering, and past kMaxLingering the oldest one is evicted. deliver and evict look the id up
 * and do nothing when it is absent or its QPointer has gone null. closeAll empties both lists,
 * then deletes from a copy, so the loop never walks a hash that the closed handler could change.
 */
#include "d2d/server/D2DServerWorker.h"

#include "d2d/server/D2DConnection.h"
#include "d2d/server/D2DServerSettings.h"

D2DServerWorker::D2DServerWorker(int index, std::shared_ptr<const D2DServerSettings> settings,
                                 std::shared_ptr<D2DFileCache> fileCache)
    : m_index(index), m_settings(std::move(settings)), m_fileCache(std::move(fileCache)) {}

D2DServerWorker::~D2DServerWorker() = default;

void D2DServerWorker::adopt(qintptr descriptor, quint64 id, const QHostAddress& peerAddress) {
    // The worker is the parent, so Qt deletes any connection still alive when the worker is
    // destroyed.
    auto* connection = new D2DConnection(descriptor, id, peerAddress, m_index, m_settings,
                                         m_fileCache.get(), this);
    m_connections.insert(id, connection);
    connect(connection, &D2DConnection::closed, this, [this](quint64 closedId) {
        m_connections.remove(closedId);
        m_lingering.removeOne(closedId);
    });
    connect(connection, &D2DConnection::lingering, this, [this](quint64 lingeringId) {
        m_lingering.append(lingeringId);
        // Example: the 33rd lingering id brings the size to 33, which is over 32, so the first id
        // is taken off and evicted; its later closed signal finds it already gone from the list.
        if (m_lingering.size() > kMaxLingering) {
            evict(m_lingering.takeFirst());
        }
    });
}

void D2DServerWorker::deliver(quint64 id, const std::optional<platform::HttpResponse>& answer) {
    // The QPointer is null once the connection was deleted, so an answer for a connection that
    // ended is dropped.
    if (const QPointer<D2DConnection> connection = m_connections.value(id)) {
        connection->deliver(answer);
    }
}

void D2DServerWorker::evict(quint64 id) {
    if (const QPointer<D2DConnection> connection = m_connections.value(id)) {
        connection->evict();
    }
}

void D2DServerWorker::closeAll() {
    const auto connections = m_connections;
    m_connections.clear();
    m_lingering.clear();
    for (const QPointer<D2DConnection>& connection : connections) {
        delete connection.data();
    }
}
