// What every connection of one server run shares, fixed when the server starts: the document
// root, the authenticator with this run's credential, the limits. Read from any thread.
#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

#include "platform/http/DigestAuthenticator.h"

class D2DServer;
class D2DUploadBudget;

struct D2DServerSettings {
    QPointer<D2DServer> server;  // only dereferenced on the main thread
    QString canonicalRoot;       // empty when the root does not exist: nothing is served
    QString uploadFolder;        // D2D_Files
    std::shared_ptr<D2DUploadBudget> uploadBudget;  // of the peers' pictures in uploadFolder/tmp
    std::unique_ptr<platform::DigestAuthenticator> authenticator;
    int idleTimeoutMs = 30000;
    qint64 maxBodyLength = 0;
    std::shared_ptr<std::atomic<int>> connections;
};
